#include "core/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>
#include <string>

namespace tarvx {
namespace {

TEST(ModelLists, AddToVarListKeepsOneRecordPerNameAndCountsBytes) {
  Model m;
  int32_t mem0 = m.TotMem;
  VarList list;
  VarNode* a = m.AddToVarList("TOTAL", list);
  EXPECT_EQ(m.TotVars, 1);
  EXPECT_EQ(m.TotMem - mem0, 5 + 38);  // name length plus 38
  EXPECT_EQ(a->used_outside, 1);
  EXPECT_EQ(a->lineNo, 0);
  EXPECT_EQ(m.AddToVarList("Total", list), a);  // same name without regard to case
  EXPECT_EQ(m.TotVars, 1);
  EXPECT_EQ(m.TotMem - mem0, 43);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->name, "TOTAL");
}

TEST(ModelLists, AddToVListCopiesTextsAndValues) {
  Model m;
  VarList src, dst;
  VarNode* v = m.AddToVarList("aArr", src);
  v->SetDimension("[5]");
  v->type = 1;
  v->Class = 3;
  v->module = 7;
  int32_t mem0 = m.TotMem;
  VarNode* c = m.AddToVList(v, dst);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(m.TotMem - mem0, 34 + (4 + 2) + (3 + 2));
  EXPECT_EQ(c->Dimension(), "[5]");
  c->SetDimension("[9]");
  EXPECT_EQ(v->Dimension(), "[5]");
  EXPECT_EQ(v->name, "aArr");
  EXPECT_EQ(c->type, 1);
  EXPECT_EQ(c->Class, 3);
  EXPECT_EQ(c->module, 7);
  EXPECT_EQ(m.AddToVList(v, dst), nullptr);  // already there
  EXPECT_EQ(m.AddToVList(nullptr, dst), nullptr);
  EXPECT_EQ(dst.size(), 1u);
}

TEST(ModelLists, LookupsGiveTheFirstMatchInOrderAlsoInLongLists) {
  Model m;
  VarList list;
  for (int i = 0; i < 50; ++i) m.AddToVarList("v" + std::to_string(i), list);
  EXPECT_EQ(Model::VListElem("V17", list), list[17]);
  EXPECT_TRUE(Model::Contains("v49", list));
  EXPECT_FALSE(Model::Contains("v50", list));
  Model::DeleteFromList(list[17], list);
  EXPECT_FALSE(Model::Contains("v17", list));
  EXPECT_EQ(Model::VListElem("v18", list), list[17]);
  m.AddToVarList("v17", list);
  EXPECT_EQ(Model::VListElem("V17", list), list[49]);
}

// The indexes of long lists answer as a walk from the front does, while the list grows
// past every index size, holds the same name twice in different cases, loses entries
// and (call lists) has entries overwritten.
TEST(ModelLists, IndexedLookupsAnswerAsAWalk) {
  Model m;
  VarList list;
  CallNodeList calls;
  std::deque<VarNode> records;
  const auto name = [](int i) {
    std::string n = (i % 3 == 0 ? "Var" : "VAR") + std::to_string(i / 2);
    if (i % 7 == 0) n += "\xe9";
    return n;
  };
  const auto walk = [&](std::string_view n) -> VarNode* {
    for (VarNode* v : list)
      if (EqualsNoCase(v->name, n)) return v;
    return nullptr;
  };
  const auto walk_calls = [&](std::string_view n) {
    for (const std::string c : calls.names)
      if (EqualsNoCase(c, n)) return true;
    return false;
  };
  for (int i = 0; i < 3000; ++i) {
    records.emplace_back();
    records.back().name = name(i);
    list.Append(&records.back());
    if (!calls.Contains(name(i))) calls.Push(name(i));
    if (i % 97 == 0) Model::DeleteFromList(list[static_cast<size_t>(i / 2)], list);
    if (i % 89 == 0) calls.Set(static_cast<size_t>(i) / 3, "*");
    for (int probe : {i, i / 2, i + 1, 7 * i / 5}) {
      const std::string n = name(probe);
      for (const std::string& q : {n, Upper(n)}) {
        ASSERT_EQ(list.Find(q), walk(q)) << "after " << i << " appends: " << q;
        ASSERT_EQ(calls.Contains(q), walk_calls(q)) << "after " << i << " pushes: " << q;
      }
    }
  }
  EXPECT_EQ(calls.Contains("*"), walk_calls("*"));
}

// Short lists keep one record in place and more on the heap: growing and shrinking across
// those sizes, copying and moving keep the order, the lookups and the records themselves.
TEST(ModelLists, ShortListsKeepOrderAcrossGrowthRemovalCopyAndMove) {
  std::deque<VarNode> records;
  for (const char* n : {"a", "Bb", "ccc", "A2", "e", "ff", "Gg", "h", "ii", "j"}) {
    records.emplace_back();
    records.back().name = n;
  }
  struct Step {
    bool append;
    int record;  // the record appended, or the record whose name is removed
  };
  const Step steps[] = {{true, 0}, {false, 0}, {true, 1}, {true, 2}, {false, 1}, {false, 2}, {true, 3},
                        {true, 4}, {true, 5}, {true, 6}, {true, 7}, {false, 3}, {false, 7}, {true, 8},
                        {true, 9}, {true, 0}, {false, 5}, {false, 6}, {false, 4}, {false, 8}, {false, 9}, {false, 0}};
  VarList list;
  std::vector<VarNode*> want;
  for (const Step& s : steps) {
    VarNode* r = &records[static_cast<size_t>(s.record)];
    if (s.append) {
      list.Append(r);
      want.push_back(r);
    } else {
      EXPECT_TRUE(list.Remove(Upper(r->name))) << r->name;
      want.erase(std::find(want.begin(), want.end(), r));
      EXPECT_FALSE(list.Remove(r->name)) << r->name;
    }
    const VarList copy(list);
    VarList moved{VarList(list)};
    VarList assigned;
    assigned = copy;
    for (const VarList* l : {static_cast<const VarList*>(&list), &copy, static_cast<const VarList*>(&moved),
                             static_cast<const VarList*>(&assigned)}) {
      ASSERT_EQ(l->items(), want);
      for (VarNode& rec : records) {
        const bool in = std::find(want.begin(), want.end(), &rec) != want.end();
        EXPECT_EQ(l->Find(Upper(rec.name)), in ? &rec : nullptr) << rec.name << " of " << want.size();
      }
    }
  }
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.Find(""), nullptr);
}

// Filtering keeps the kept records in order, answers lookups for them alone (short lists,
// an indexed long one, down to one record and to none) and lets the list grow again.
TEST(ModelLists, FilterKeepsTheRestInOrder) {
  std::deque<VarNode> records;
  for (int i = 0; i < 80; ++i) {
    records.emplace_back();
    records.back().name = "v" + std::to_string(i);
  }
  struct Case {
    int size;
    int keep_every;  // records i with i % keep_every == 0 stay; 0 keeps none
  } cases[] = {{1, 0}, {2, 2}, {3, 2}, {5, 3}, {8, 1}, {40, 7}, {80, 3}, {80, 80}, {80, 0}};
  for (const Case& c : cases) {
    VarList list;
    for (int i = 0; i < c.size; ++i) list.Append(&records[static_cast<size_t>(i)]);
    ASSERT_NE(list.Find("V0"), nullptr);  // a long list has its index now
    std::vector<VarNode*> want, seen;
    list.Filter([&](VarNode* v) {
      seen.push_back(v);
      const int i = std::stoi(std::string(v->name.view().substr(1)));
      return c.keep_every != 0 && i % c.keep_every == 0;
    });
    for (int i = 0; i < c.size; ++i) {
      EXPECT_EQ(seen[static_cast<size_t>(i)], &records[static_cast<size_t>(i)]);
      if (c.keep_every != 0 && i % c.keep_every == 0) want.push_back(&records[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(list.items(), want) << c.size << " " << c.keep_every;
    for (int i = 0; i < c.size; ++i) {
      const bool in = c.keep_every != 0 && i % c.keep_every == 0;
      EXPECT_EQ(list.Find("V" + std::to_string(i)), in ? &records[static_cast<size_t>(i)] : nullptr) << i;
    }
    for (int i = c.size; i < 80; ++i) list.Append(&records[static_cast<size_t>(i)]);
    EXPECT_EQ(list.size(), want.size() + static_cast<size_t>(80 - c.size));
    // v79 is appended again unless the list held it already (and no case keeps it).
    EXPECT_EQ(list.Find("v79"), c.size < 80 ? &records[79] : nullptr);
  }
}

// A record given back (ReleaseVar, DeleteList) may be made anew: it comes back clean.
TEST(ModelLists, ReleasedRecordsComeBackClean) {
  Model m;
  VarList list;
  VarNode* v = m.AddToVarList("aLong", list);
  v->SetDimension("[10]");
  v->type = 1;
  v->lineNo = 7;
  m.DeleteList(list);
  VarNode* again = m.NewVNode();
  EXPECT_TRUE(again->name.empty());
  EXPECT_TRUE(again->Dimension().empty());
  EXPECT_EQ(again->type, 0);
  EXPECT_EQ(again->lineNo, 0);
  EXPECT_EQ(again->used_outside, 0);
}

TEST(ModelLists, DeleteFromListLeavesCountersAndOtherListsAlone) {
  Model m;
  VarList list, empty;
  VarNode* a = m.AddToVarList("a", list);
  m.AddToVarList("b", list);
  int32_t vars = m.TotVars, mem = m.TotMem;
  Model::DeleteFromList(a, empty);
  VarNode other;
  other.name = "zz";
  Model::DeleteFromList(&other, list);
  EXPECT_EQ(list.size(), 2u);
  Model::DeleteFromList(a, list);
  EXPECT_EQ(a->name, "a");  // still valid for the caller
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->name, "b");
  EXPECT_EQ(m.TotVars, vars);
  EXPECT_EQ(m.TotMem, mem);
}

TEST(ModelLists, DeleteListCountsBackOnlyTheRecords) {
  Model m;
  VarList list;
  int32_t mem0 = m.TotMem;
  m.AddToVarList("abc", list);
  m.AddToVarList("de", list);
  m.DeleteList(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(m.TotVars, 0);
  EXPECT_EQ(m.TotMem - mem0, (3 + 38) + (2 + 38) - 2 * 32);
}

TEST(ModelLists, JoinListsSharesTheExternRecordsAndMarksThem) {
  Model m;
  m.AddToVarList("pub", m.PublicList);
  VarNode* e1 = m.AddToVarList("ext1", m.Externs);
  m.AddToVarList("ext2", m.Externs);
  e1->module = -99;
  m.JoinLists(m.PublicList, m.Externs);
  ASSERT_EQ(m.PublicList.size(), 3u);
  EXPECT_EQ(m.PublicList[1], e1);
  for (VarNode* v : m.Externs) EXPECT_EQ(v->module, 255);
  ASSERT_EQ(m.Externs.size(), 2u);
  EXPECT_EQ(m.Externs[0], e1);
}

TEST(ModelFunctions, LookupByFourteenCharactersAcrossModules) {
  Model m;
  m.Modules.resize(2);
  m.modp = 2;
  FuncNode* f = m.MakeFunc();
  f->name = "AVeryLongFunct";  // 14 characters, as registered
  f->module = 1;
  int32_t mem0 = m.TotMem;
  m.AppendFunc(m.Modules[1], f);
  EXPECT_EQ(m.TotMem - mem0, 104);  // the new end node
  std::string asked = "averylongfunction";  // 17 characters
  EXPECT_EQ(m.GetFunP(asked, -1), f);
  EXPECT_EQ(asked, "averylongfunct");
  std::string dup = "AVERYLONGFUNCTXYZ";
  EXPECT_TRUE(m.DupFunc(dup));
  EXPECT_EQ(dup.size(), 14u);
  std::string none = "Other";
  EXPECT_EQ(m.GetFunP(none), nullptr);
  EXPECT_FALSE(m.DupFunc(none));

  FuncNode* g = m.MakeFunc();  // a second function of the same name: the first one answers
  g->name = "AVeryLongFunct";
  m.AppendFunc(m.Modules[1], g);
  EXPECT_EQ(m.GetFunP(std::string_view("AVERYLONGFUNCT")), f);

  // Module 0 defines the routine too: asked for module 0 that one answers, for any other
  // module (or none) the first one.
  FuncNode* h = m.MakeFunc();
  h->name = "AVERYLONGFUNCT";
  h->module = 0;
  m.AppendFunc(m.Modules[0], h);
  for (const auto& [module, want] : {std::pair{0, h}, std::pair{1, f}, std::pair{-1, f}}) {
    std::string name = "averylongfunction";
    EXPECT_EQ(m.GetFunP(name, module), want) << "module " << module;
  }
}

TEST(ModelFunctions, RegisterFixTakesEachFunctionOnce) {
  Model m;
  FuncNode* f = m.MakeFunc();
  f->name = "GetCust";
  int32_t mem0 = m.TotMem;
  m.RegisterFix(3, f);
  m.RegisterFix(3, f);
  ASSERT_EQ(m.Fixes.size(), 1u);
  EXPECT_EQ(m.Fixes[0].Module, 3);
  EXPECT_EQ(m.Fixes[0].FuncP, f);
  EXPECT_EQ(m.TotMem - mem0, 24);
}

// Many entries: a name is refused whatever its case, wherever it stands in the list, also
// when the list was filled or emptied without RegisterFix.
TEST(ModelFunctions, RegisterFixRefusesKnownNamesInALongList) {
  Model m;
  std::vector<FuncNode*> fs;
  for (int k = 0; k < 200; ++k) {
    fs.push_back(m.MakeFunc());
    fs.back()->name = "Fn" + std::to_string(k);
  }
  int32_t mem0 = m.TotMem;
  for (FuncNode* f : fs) m.RegisterFix(1, f);
  FuncNode* upper = m.MakeFunc();
  upper->name = "FN137";
  m.RegisterFix(2, upper);
  m.RegisterFix(2, fs[0]);
  ASSERT_EQ(m.Fixes.size(), 200u);
  EXPECT_EQ(m.Fixes[137].FuncP, fs[137]);
  EXPECT_EQ(m.Fixes[199].name, "Fn199");
  EXPECT_EQ(m.TotMem - mem0, 200 * 24);

  FuncNode* outside = m.MakeFunc();
  outside->name = "Outside";
  m.Fixes.push_back({4, "OUTSIDE", outside});
  m.RegisterFix(4, outside);
  EXPECT_EQ(m.Fixes.size(), 201u);
  m.Fixes.clear();
  m.RegisterFix(1, fs[5]);
  ASSERT_EQ(m.Fixes.size(), 1u);
  EXPECT_EQ(m.Fixes[0].FuncP, fs[5]);
}

// A record given back without its count (a template copied into a list) leaves the
// totals alone and comes back clean from the next NewVNode.
TEST(ModelLists, RecycledRecordKeepsTheCountsAndComesBackClean) {
  Model m;
  VarNode* t = m.NewVNode();
  t->name = "aTemplateWithALongName";
  t->SetDimension(" [ 3 ]");
  t->lineNo = 9;
  ++m.TotVars;
  const int32_t mem = m.TotMem, vars = m.TotVars;
  m.RecycleVar(t);
  EXPECT_EQ(m.TotMem, mem);
  EXPECT_EQ(m.TotVars, vars);
  VarNode* again = m.NewVNode();
  EXPECT_EQ(again, t);
  EXPECT_TRUE(again->name.empty());
  EXPECT_TRUE(again->Dimension().empty());
  EXPECT_EQ(again->lineNo, 0);
}

}  // namespace
}  // namespace tarvx
