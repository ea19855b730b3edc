// The call-tree walk and the resolution passes on models built by hand, the way pass 1 and
// the call-list builder leave them: occurrences in Assigns/Used/GetVars/ForVars, declarations
// in Privates/Params, callers in CalledBy.
#include "resolution/resolver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "analysis/codes.h"
#include "core/fatal.h"
#include "core/test_support.h"

namespace tarvx {
namespace {

std::string DbfHeader(const std::vector<std::string>& fields) {
  std::string h(32, '\0');
  h[0] = 3;
  for (const std::string& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.size(), f);
    d[11] = 'C';
    h += d;
  }
  h += '\r';
  return h;
}

// Everything a list holds, with the fields resolution sets, for comparisons and messages.
std::string Show(const VarList& l) {
  std::string s = "[";
  for (const VarNode* v : l)
    s += " " + v->name + "(m" + std::to_string(v->module) + " o" + std::to_string(v->used_outside) + " l" +
         std::to_string(v->lineNo) + " t" + std::to_string(v->VarType) + " c" + std::to_string(v->Class) + ")";
  return s + " ]";
}

std::string ShowModel(const Model& m) {
  std::string s = "PublicList " + Show(m.PublicList) + "\nRealPublics " + Show(m.RealPublics) + "\nFixes";
  for (const FixUpNode& f : m.Fixes) s += " " + f.name + "@" + std::to_string(f.Module);
  for (const ModuleType& mod : m.Modules) {
    s += "\nModule " + mod.name + " TreeStatics " + Show(mod.TreeStatics) + " Statics " + Show(mod.Statics);
    for (const FuncNode* f : mod.FuncList) {
      s += "\n  " + f->name + " amended " + std::to_string(f->amended) + "\n    Params " + Show(f->Params) +
           "\n    NewParams " + Show(f->NewParams) + "\n    Privates " + Show(f->Privates) + "\n    Epons " +
           Show(f->Epons) + "\n    Implicits " + Show(f->Implicits) + "\n    Assigns " + Show(f->Assigns) +
           "\n    Used " + Show(f->Used) + "\n    KeptParams " + Show(f->KeptParams);
    }
  }
  return s;
}

// A run on a temporary directory with its report file open, and a model built by hand.
class ResolverTest : public ::testing::Test {
 protected:
  ResolverTest() : run_(dir_.path(), Channel(&console_), Channel(&error_)) {
    run_.out.OpenLog(dir_ / "TARVX.REP");
  }

  Model& m() { return run_.model; }
  Resolver& res() { return *run_.resolver; }

  int Module(const std::string& name) {
    run_.RegisterModule(name);
    return m().modp - 1;
  }
  FuncNode* Func(int mod, const std::string& name) {
    FuncNode* f = m().MakeFunc();
    f->name = name;
    f->module = mod;
    m().AppendFunc(m().Modules[mod], f);
    return f;
  }
  // `caller` calls `callee`: callers are listed in the order of these calls.
  static void Calls(FuncNode* caller, FuncNode* callee) {
    caller->CallList.Push(callee->name);
    callee->CalledBy.Push(caller->name);
  }
  // An occurrence or declaration as pass 1 registers it.
  VarNode* Var(VarList& list, FuncNode* f, const std::string& name, int line = 1, uint8_t cls = 0,
               uint8_t vtype = 0) {
    VarNode* v = m().NewVNode();
    v->name = name;
    v->DeclareFlag = codes::kDeclaredVar;
    v->Class = cls;
    v->VarType = vtype;
    v->module = f->module;
    v->lineNo = line;
    list.Append(v);
    ++m().TotVars;
    return v;
  }
  VarNode* Public(int mod, const std::string& name) {
    VarNode* v = m().NewVNode();
    v->name = name;
    v->module = mod;
    m().PublicList.Append(v);
    return v;
  }
  std::string Report() {
    run_.out.CloseLog();
    return dir_.Read("TARVX.REP");
  }
  std::string All() { return "console:" + console_ + "\nreport:\n" + Report() + "\nmodel:\n" + ShowModel(m()); }

  testing::TempDir dir_;
  std::string console_, error_;
  tarvx::Run run_;
};

// ---- the walk ----

TEST_F(ResolverTest, RecursionAndMutualCallsEndAndLeaveTheCallStackEmpty) {
  int a = Module("A.PRG");
  FuncNode* fa = Func(a, "FA");
  FuncNode* fb = Func(a, "FB");
  FuncNode* fc = Func(a, "FC");
  Calls(fa, fa);
  Calls(fb, fa);
  Calls(fa, fb);
  Calls(fb, fb);
  Calls(fa, fc);
  Calls(fc, fc);
  Var(fa->Privates, fa, "other");  // the walk must really run: some function declares a name
  VarNode* x = Var(fc->Used, fc, "x");
  VarNode* o = Var(fc->Used, fc, "OTHER");
  EXPECT_EQ(res().TreeResolve(ListKind::Used, a, fc, x), 0);
  EXPECT_EQ(m().CallStackp, 0);
  EXPECT_EQ(res().TreeResolve(ListKind::Used, a, fc, o), 1) << All();
  EXPECT_EQ(m().CallStackp, 0);
  EXPECT_EQ(console_, "\nVar OTHER in FC(A.PRG) resolved in func FA") << All();
}

// The first branch that reaches a declaration decides, depth first in CalledBy order, and a
// parameter ends the search even when a function further up declares the name PRIVATE.
TEST_F(ResolverTest, WalkOrderAndWhatStopsIt) {
  struct Case {
    const char* what;
    bool top_private, d_private, b_param;
    const char* expect;  // declaring function, "" for none
  } cases[] = {
      {"depth first through B reaches A before D", true, true, false, "A"},
      {"only D declares", false, true, false, "D"},
      {"B's parameter stops the walk before A", true, true, true, "B"},
      {"nothing declares", false, false, false, ""},
  };
  for (const Case& c : cases) {
    tarvx::Run run(dir_.path(), Channel(&console_), Channel(&error_));
    console_.clear();
    run.cfg.TreeArgs = 0;
    run.RegisterModule("M.PRG");
    auto fn = [&](const char* name) {
      FuncNode* f = run.model.MakeFunc();
      f->name = name;
      run.model.AppendFunc(run.model.Modules[0], f);
      return f;
    };
    FuncNode *fa = fn("A"), *fb = fn("B"), *fd = fn("D"), *fu = fn("U");
    Calls(fb, fu);  // U's callers: B, then D
    Calls(fd, fu);
    Calls(fa, fb);
    auto decl = [&](VarList& l) { run.model.AddToVarList("X", l)->used_outside = 0; };
    if (c.top_private) decl(fa->Privates);
    if (c.d_private) decl(fd->Privates);
    if (c.b_param) decl(fb->Params);
    run.model.AddToVarList("unrelated", fa->Params);
    VarNode* x = run.model.AddToVarList("x", fu->Used);
    int r = run.resolver->TreeResolve(ListKind::Used, 0, fu, x);
    std::string msg = std::string(c.what) + "\n" + console_ + "\n" + ShowModel(run.model);
    EXPECT_EQ(r, *c.expect ? 1 : 0) << msg;
    if (*c.expect)
      EXPECT_EQ(console_, std::string("\nVar x in U(M.PRG) resolved in func ") + c.expect) << msg;
    else
      EXPECT_EQ(console_, "") << msg;
    // TREEARGS off: a parameter records nothing, a private moves into PublicList.
    bool moved = *c.expect && std::string(c.expect) != "B";
    EXPECT_EQ(run.model.PublicList.size(), moved ? 1u : 0u) << msg;
    EXPECT_EQ(Model::Contains("X", fa->Privates), c.top_private && std::string(c.expect) != "A") << msg;
  }
}

// A declares X PRIVATE, A calls B, B calls C, C uses X.
TEST_F(ResolverTest, ChainOfThreeInBothTreeArgsModes) {
  struct Case {
    int treeargs;
    bool c_elsewhere;  // C in a module of its own
    int listtype;
  } cases[] = {{1, false, 1}, {1, true, 1}, {0, false, 1}, {0, true, 1}, {0, true, 4}, {0, false, 4}};
  for (const Case& c : cases) {
    tarvx::Run run(dir_.path(), Channel(&console_), Channel(&error_));
    console_.clear();
    run.cfg.TreeArgs = c.treeargs;
    run.RegisterModule("MAIN.PRG");
    run.RegisterModule("LIB.PRG");
    auto fn = [&](int mod, const char* name) {
      FuncNode* f = run.model.MakeFunc();
      f->name = name;
      f->module = mod;
      run.model.AppendFunc(run.model.Modules[mod], f);
      return f;
    };
    FuncNode* a = fn(0, "A");
    FuncNode* b = fn(0, "B");
    FuncNode* cf = fn(c.c_elsewhere ? 1 : 0, "C");
    Calls(a, b);
    Calls(b, cf);
    VarNode* priv = run.model.NewVNode();
    priv->name = "X";
    priv->lineNo = 3;
    priv->VarType = 2;
    a->Privates.Append(priv);
    VarNode* occ = run.model.NewVNode();
    occ->name = "x";
    occ->module = cf->module;
    occ->lineNo = 9;
    occ->VarType = 3;
    VarList& from = c.listtype == 4 ? cf->GetVars : cf->Used;
    from.Append(occ);
    std::string msg;
    ASSERT_EQ(run.resolver->TreeResolve(static_cast<ListKind>(c.listtype), cf->module, cf, occ), 1);
    msg = "treeargs " + std::to_string(c.treeargs) + " elsewhere " + std::to_string(c.c_elsewhere) + " list " +
          std::to_string(c.listtype) + "\n" + console_ + "\n" + ShowModel(run.model);
    EXPECT_EQ(console_, std::string("\nVar x in C(") + (c.c_elsewhere ? "LIB.PRG" : "MAIN.PRG") +
                            ") resolved in func A")
        << msg;
    if (c.treeargs) {
      // C gets copies of its occurrence, B entries that carry only the name.
      EXPECT_EQ(Show(cf->Params), Show(cf->NewParams)) << msg;
      EXPECT_EQ(Show(cf->Params), "[ x(m" + std::to_string(cf->module) + " o0 l9 t3 c0) ]") << msg;
      EXPECT_EQ(Show(b->Params), "[ x(m0 o1 l0 t0 c0) ]") << msg;
      EXPECT_EQ(Show(b->NewParams), Show(b->Params)) << msg;
      EXPECT_EQ(b->amended, 1) << msg;
      EXPECT_EQ(cf->amended, 1) << msg;
      EXPECT_EQ(a->amended, 0) << msg;
      EXPECT_EQ(Show(a->Privates), "[ X(m0 o0 l3 t2 c0) ]") << msg;
      EXPECT_TRUE(run.model.PublicList.empty()) << msg;
      EXPECT_TRUE(run.model.Modules[0].TreeStatics.empty()) << msg;
    } else {
      EXPECT_TRUE(a->Privates.empty()) << msg;
      EXPECT_EQ(Show(run.model.PublicList), std::string("[ X(m0 o") + (c.c_elsewhere ? "1" : "0") + " l3 t2 c0) ]")
          << msg;
      EXPECT_EQ(Show(run.model.Modules[0].TreeStatics),
                "[ x(m" + std::to_string(cf->module) + " o0 l9 t3 c0) ]")
          << msg;
      // C's GET of A's static through a set/get function needs a cover local in C; A uses
      // its own static as it stands.
      bool cover = c.c_elsewhere && c.listtype == 4;
      EXPECT_EQ(Show(cf->Epons), cover ? Show(run.model.Modules[0].TreeStatics) : "[ ]") << msg;
      EXPECT_EQ(Show(a->Epons), "[ ]") << msg;
      for (FuncNode* f : {a, b, cf}) {
        EXPECT_TRUE(f->Params.empty() && f->NewParams.empty()) << msg;
        EXPECT_EQ(f->amended, 0) << msg;
      }
    }
  }
}

// A private that the declaring function also GETs or uses in FOR runs on the static of its
// own module, which its callees read: no cover local. Only when the name already stands for
// a public of another module (one static for both, reported) does it need one.
TEST_F(ResolverTest, TreeStaticOfADeclaringFunctionThatGetsTheName) {
  for (bool public_elsewhere : {false, true}) {
    tarvx::Run run(dir_.path(), Channel(&console_), Channel(&error_));
    run.out.OpenLog(dir_ / "R.REP");
    run.cfg.TreeArgs = 0;
    run.RegisterModule("MAIN.PRG");
    run.RegisterModule("LIB.PRG");
    auto fn = [&](const char* name) {
      FuncNode* f = run.model.MakeFunc();
      f->name = name;
      run.model.AppendFunc(run.model.Modules[0], f);
      return f;
    };
    FuncNode* a = fn("A");
    FuncNode* c = fn("C");
    Calls(a, c);
    auto var = [&](VarList& l, const char* name, int line) {
      VarNode* v = run.model.AddToVarList(name, l);
      v->used_outside = 0;
      v->lineNo = line;
      return v;
    };
    var(a->Privates, "nQty", 2);
    var(a->ForVars, "NQTY", 3);
    if (public_elsewhere) var(run.model.PublicList, "NQTY", 4)->module = 1;
    VarNode* occ = var(c->Used, "nqty", 7);
    ASSERT_EQ(run.resolver->TreeResolve(ListKind::Used, 0, c, occ), 1);
    run.out.CloseLog();
    const std::string msg = "public elsewhere " + std::to_string(public_elsewhere) + "\n" + ShowModel(run.model);
    EXPECT_EQ(Show(a->Epons), public_elsewhere ? "[ nqty(m0 o0 l7 t0 c0) ]" : "[ ]") << msg;
    EXPECT_EQ(Show(run.model.PublicList), public_elsewhere ? "[ NQTY(m1 o1 l4 t0 c0) ]" : "[ nQty(m0 o0 l2 t0 c0) ]")
        << msg;
    EXPECT_EQ(dir_.Read("R.REP"),
              public_elsewhere ? "nQty             A              MAIN.PRG            2 merged: PUBLIC of LIB.PRG\n"
                               : "")
        << msg;
  }
}

// With TREEARGS on, a later walk for the same name stops at the first function that received
// it as an added parameter; with it off, a later walk no longer finds the moved private.
TEST_F(ResolverTest, LaterWalksSeeEarlierChanges) {
  int mm = Module("MAIN.PRG");
  FuncNode* a = Func(mm, "A");
  FuncNode* b = Func(mm, "B");
  FuncNode* c = Func(mm, "C");
  FuncNode* d = Func(mm, "D");
  Calls(a, b);
  Calls(b, c);
  Calls(b, d);
  Var(a->Privates, a, "X");
  VarNode* xc = Var(c->Used, c, "X");
  VarNode* xd = Var(d->Used, d, "X");
  ASSERT_EQ(res().TreeResolve(ListKind::Used, mm, c, xc), 1);
  ASSERT_EQ(res().TreeResolve(ListKind::Used, mm, d, xd), 1);
  EXPECT_EQ(console_, "\nVar X in C(MAIN.PRG) resolved in func A\nVar X in D(MAIN.PRG) resolved in func B")
      << All();
  EXPECT_EQ(b->amended, 1) << All();
  EXPECT_EQ(d->amended, 1) << All();
}

// TREEARGS on: every chain from the user up to a declaring function passes the name on; a
// chain through a function that cannot pass it (its own LOCAL, or the runtime calls it) keeps
// the private PRIVATE for all of them. Main declares x PRIVATE (or P has it as a parameter), S
// uses it; "A>B" means A calls B.
TEST_F(ResolverTest, EveryChainPassesTheNameOrNone) {
  struct Case {
    const char* what;
    std::vector<const char*> calls;
    const char* hider;    // has LOCAL x
    const char* runtime;  // called by the runtime (SET KEY)
    const char* param;    // has x as a parameter
    const char* params;   // the functions that get x as an added parameter
    const char* kept;     // the functions whose private x stays PRIVATE
    const char* report;   // its report comment
  } cases[] = {
      {"two branches", {"Main>L", "Main>R", "L>S", "R>S"}, "", "", "", "L R S", "", ""},
      {"a caller no declaration reaches", {"Main>L", "L>S", "Lone>S"}, "", "", "", "L S", "", ""},
      {"a caller reached through the user", {"Main>L", "L>S", "S>C", "C>S"}, "", "", "", "C L S", "", ""},
      {"a hider on the second branch", {"Main>L", "Main>H", "L>S", "H>S"}, "H", "", "", "", "Main",
       "stays PRIVATE: LOCAL in H"},
      {"the runtime calls the user", {"Main>S"}, "", "S", "", "", "Main", "stays PRIVATE: SET KEY calls S"},
      {"the runtime calls one between", {"Main>K", "K>S"}, "", "K", "", "", "Main",
       "stays PRIVATE: SET KEY calls K"},
      {"the runtime calls one with the parameter", {"Main>K", "K>S"}, "", "K", "K", "S", "", ""},
      {"a parameter past a hider", {"Main>H", "H>S", "P>L", "L>S"}, "H", "", "P", "", "Main",
       "not passed: LOCAL in H"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::string console, error;
    tarvx::Run run(dir.path(), Channel(&console), Channel(&error));
    run.out.OpenLog(dir / "TARVX.REP");
    run.RegisterModule("M.PRG");
    std::map<std::string, FuncNode*> fs;
    auto fn = [&](const std::string& name) {
      FuncNode*& f = fs[name];
      if (!f) {
        f = run.model.MakeFunc();
        f->name = name;
        run.model.AppendFunc(run.model.Modules[0], f);
      }
      return f;
    };
    fn("Main");
    for (const std::string call : c.calls) {
      const size_t gt = call.find('>');
      Calls(fn(call.substr(0, gt)), fn(call.substr(gt + 1)));
    }
    run.model.AddToVarList("x", fs["Main"]->Privates)->lineNo = 2;
    if (*c.hider) run.model.AddToVarList("x", fs[c.hider]->Locals);
    if (*c.runtime) fs[c.runtime]->RuntimeCaller = "SET KEY";
    if (*c.param) run.model.AddToVarList("x", fs[c.param]->Params);
    VarNode* occ = run.model.AddToVarList("x", fs["S"]->Used);
    occ->lineNo = 5;
    ASSERT_EQ(run.resolver->TreeResolve(ListKind::Used, 0, fs["S"], occ), 1) << c.what;
    run.resolver->PassOnChains();
    std::string params, kept;
    for (const auto& [name, f] : fs) {
      if (Model::Contains("x", f->NewParams)) params += (params.empty() ? "" : " ") + name;
      if (Model::Contains("x", f->KeptPrivates)) kept += (kept.empty() ? "" : " ") + name;
    }
    run.out.CloseLog();
    const std::string report = dir.Read("TARVX.REP");
    const std::string msg = std::string(c.what) + "\n" + report + ShowModel(run.model);
    EXPECT_EQ(params, c.params) << msg;
    EXPECT_EQ(kept, c.kept) << msg;
    EXPECT_EQ(Model::Contains("x", fs["S"]->KeptUses) == 1, *c.kept != 0) << msg;
    if (*c.report) {
      // At the private's declaration, or at the user's line when nothing can reach it.
      const bool at_user = std::string(c.report).rfind("not passed", 0) == 0;
      char line[128];
      std::snprintf(line, sizeof line, "%-17s%-15s%-15s%6d %-25s\n", "x", at_user ? "S" : "Main", "M.PRG",
                    at_user ? 5 : 2, c.report);
      EXPECT_NE(report.find(line), std::string::npos) << line << msg;
    } else {
      EXPECT_EQ(report.find("PRIVATE"), std::string::npos) << msg;
      EXPECT_EQ(report.find("not passed"), std::string::npos) << msg;
    }
  }
}

// ---- the call-stack limit ----

// A chain f0 <- f1 <- ... : f0 uses the name, each function is called by the next.
TEST_F(ResolverTest, CallStackOverflowAtTheFiveThousandthFunction) {
  struct Case {
    int length;
    bool top_declares;    // the last function of the chain holds the name PRIVATE
    bool elsewhere;       // a function outside the chain declares it (the walk must run)
    bool expect_overflow;
  } cases[] = {
      {4999, false, false, false}, {5000, false, false, true}, {4999, false, true, false},
      {5000, false, true, true},   {5000, true, false, false}, {5001, true, false, true},
      {6000, false, false, true},
  };
  for (const Case& c : cases) {
    tarvx::Run run(dir_.path(), Channel(&console_), Channel(&error_));
    run.RegisterModule("BIG.PRG");
    std::vector<FuncNode*> chain;
    for (int k = 0; k < c.length + 1; ++k) {
      FuncNode* f = run.model.MakeFunc();
      f->name = "F" + std::to_string(k);
      run.model.AppendFunc(run.model.Modules[0], f);
      chain.push_back(f);
    }
    FuncNode* outside = chain.back();  // calls nobody's chain member, calls no one
    chain.pop_back();
    for (size_t k = 1; k < chain.size(); ++k) Calls(chain[k], chain[k - 1]);
    if (c.top_declares) run.model.AddToVarList("X", chain.back()->Privates);
    if (c.elsewhere) run.model.AddToVarList("X", outside->Privates);
    VarNode* x = run.model.AddToVarList("x", chain[0]->Used);
    std::string what = "length " + std::to_string(c.length) + " top " + std::to_string(c.top_declares) +
                       " elsewhere " + std::to_string(c.elsewhere);
    try {
      int r = run.resolver->TreeResolve(ListKind::Used, 0, chain[0], x);
      EXPECT_FALSE(c.expect_overflow) << what;
      EXPECT_EQ(r, c.top_declares ? 1 : 0) << what;
      EXPECT_EQ(run.model.CallStackp, 0) << what;
      if (c.top_declares) {
        EXPECT_EQ(chain[c.length - 2]->amended, 1) << what;
      }
    } catch (const FatalError& e) {
      EXPECT_TRUE(c.expect_overflow) << what;
      EXPECT_EQ(e.errnum, FailClass::Space) << what;
      EXPECT_EQ(e.text, "Call stack overflow") << what;
      // Nothing of a failed or interrupted walk is recorded.
      for (FuncNode* f : chain) EXPECT_TRUE(f->Params.empty()) << what << " " << f->name;
    }
  }
}

// Two functions named DUP: D1 (registered first, the one every look-up by name finds) and D2.
// D2's caller X is called by "DUP", which is D1, whose callers form a long chain. A walk from
// D2 meets DUP again at X and skips it (its name is on the stack): two functions. A walk from X
// enters D1 and the whole chain. Each answer must not be taken from the other.
TEST_F(ResolverTest, OverflowOfWalksThatMeetADuplicateName) {
  for (bool d2_first : {true, false}) {
    tarvx::Run run(dir_.path(), Channel(&console_), Channel(&error_));
    run.RegisterModule("A.PRG");
    run.RegisterModule("B.PRG");
    auto fn = [&](int mod, const std::string& name) {
      FuncNode* f = run.model.MakeFunc();
      f->name = name;
      f->module = mod;
      run.model.AppendFunc(run.model.Modules[mod], f);
      return f;
    };
    FuncNode* d1 = fn(0, "DUP");
    std::vector<FuncNode*> chain{d1};
    for (int k = 1; k <= 5000; ++k) {
      chain.push_back(fn(0, "C" + std::to_string(k)));
      Calls(chain[k], chain[k - 1]);
    }
    FuncNode* d2 = fn(1, "DUP");
    FuncNode* x = fn(1, "X");
    Calls(x, d2);
    x->CalledBy.Push("DUP");
    auto walk = [&](FuncNode* f) {
      VarNode* v = run.model.AddToVarList("nowhere", f->Used);
      try {
        return run.resolver->TreeResolve(ListKind::Used, f->module, f, v) == 0 ? std::string("none") : std::string("found");
      } catch (const FatalError& e) {
        return std::string("fatal ") + e.text;
      }
    };
    std::string what = d2_first ? "D2 first" : "X first";
    if (d2_first) {
      EXPECT_EQ(walk(d2), "none") << what;
      EXPECT_EQ(walk(x), "fatal Call stack overflow") << what;
    } else {
      EXPECT_EQ(walk(x), "fatal Call stack overflow") << what;
      EXPECT_EQ(walk(d2), "none") << what;
    }
  }
}

// ---- the resolution passes ----

TEST_F(ResolverTest, ImplicitLocalsAndTheReadsOfTheSecondSweep) {
  // F assigns T and later reads it; G (called by F, in another module) reads T and U.
  for (int implicit : {1, 0}) {
    tarvx::Run run(dir_.path(), Channel(&console_), Channel(&error_));
    console_.clear();
    ASSERT_TRUE(run.out.OpenLog(dir_ / "R.REP"));
    run.cfg.ImplicitLocals = implicit;
    run.RegisterModule("F.PRG");
    run.RegisterModule("G.PRG");
    FuncNode* f = run.model.MakeFunc();
    f->name = "F";
    run.model.AppendFunc(run.model.Modules[0], f);
    FuncNode* g = run.model.MakeFunc();
    g->name = "G";
    g->module = 1;
    run.model.AppendFunc(run.model.Modules[1], g);
    Calls(f, g);
    auto occ = [&](VarList& l, FuncNode* fn, const char* name, int line) {
      VarNode* v = run.model.AddToVarList(name, l);
      v->module = fn->module;
      v->lineNo = line;
      v->used_outside = 0;
      v->VarType = 2;
    };
    // Pass 1 files assignment targets with the reads while IMPLICITLOCALS is off.
    occ(implicit ? f->Assigns : f->Used, f, "T", 4);
    if (implicit) occ(f->Used, f, "t", 2);  // read before the assignment
    occ(g->Used, g, "T", 8);
    occ(g->Used, g, "U", 9);
    int vars0 = run.model.TotVars;
    run.resolver->ResolveVars();
    run.out.CloseLog();
    std::string report = dir_.Read("R.REP");
    std::string msg = "implicit " + std::to_string(implicit) + "\n" + console_ + "\n" + report + "\n" +
                      ShowModel(run.model);
    std::string expect;
    if (implicit) {
      expect =
          "\nModule : F.PRG\n    Function: F\nVar 'T' assigned in function F(F.PRG line 4 ) now local"
          "\nModule : G.PRG\n    Function: G"
          "\nModule : F.PRG\n    Function: F"
          "\nModule : G.PRG\n    Function: G\nVar T in G(G.PRG) resolved in func F"
          "\nVar 'U' used in function G(G.PRG line 9 ) undeclared";
      EXPECT_EQ(Show(f->Privates), "[ T(m0 o0 l4 t2 c0) ]") << msg;
      EXPECT_EQ(Show(f->Implicits), Show(f->Privates)) << msg;
      EXPECT_EQ(Show(g->Params), "[ T(m1 o0 l8 t2 c0) ]") << msg;
      EXPECT_EQ(report, "U                G              G.PRG               9 Variable undeclared      \n") << msg;
    } else {
      expect =
          "\nModule : F.PRG\n    Function: F\nModule : G.PRG\n    Function: G"
          "\nModule : F.PRG\n    Function: F\nVar 'T' used in function F(F.PRG line 4 ) undeclared"
          "\nModule : G.PRG\n    Function: G\nVar 'T' used in function G(G.PRG line 8 ) undeclared"
          "\nVar 'U' used in function G(G.PRG line 9 ) undeclared";
      EXPECT_TRUE(f->Privates.empty()) << msg;
      EXPECT_EQ(report,
                "T                F              F.PRG               4 Variable undeclared      \n"
                "T                G              G.PRG               8 Variable undeclared      \n"
                "U                G              G.PRG               9 Variable undeclared      \n")
          << msg;
    }
    EXPECT_EQ(console_, expect) << msg;
    // The working lists are released and counted back; copies made count in.
    for (FuncNode* fn : {f, g}) EXPECT_TRUE(fn->Used.empty() && fn->Assigns.empty()) << msg;
    EXPECT_EQ(run.model.TotVars, vars0 - (implicit ? 4 : 3) + (implicit ? 4 : 0)) << msg;
  }
}

TEST_F(ResolverTest, FieldsPublicsAndExternals) {
  run_.schemas.RegisterDBase(DbfHeader({"NAME", "CITY"}), "CUST.DBF");
  console_.clear();
  int a = Module("A.PRG");
  int b = Module("B.PRG");
  FuncNode* fa = Func(a, "FA");
  FuncNode* fb = Func(b, "FB");
  VarNode* pub = Public(a, "nCount");
  run_.model.AddToVarList("EXTVAR", run_.model.Externs);
  Var(fa->Used, fa, "name", 2);                      // a field
  Var(fa->Used, fa, "City", 3, codes::kClassMemvar);  // M->City is never the field
  Var(fa->Used, fa, "ncount", 4, 0, 3);              // own module's public
  Var(fb->Used, fb, "NCOUNT", 5, 0, 5);              // another module's public
  Var(fb->Used, fb, "extvar", 6);
  Var(fb->Fields, fb, "CITY", 7);
  Var(fb->Fields, fb, "ZIP", 8);  // a FIELD name of no database
  res().ResolveVars();
  EXPECT_EQ(console_,
            "\nModule : A.PRG\n    Function: FA\nModule : B.PRG\n    Function: FB"
            "\nVar 'ZIP' used in function FB(B.PRG line 8 ) undeclared"
            "\nModule : A.PRG\n    Function: FA\nVar 'City' used in function FA(A.PRG line 3 ) undeclared"
            "\nModule : B.PRG\n    Function: FB")
      << All();
  EXPECT_EQ(Report(),
            "ZIP              FB             B.PRG               8 Variable undeclared      \n"
            "City             FA             A.PRG               3 Variable undeclared      \n")
      << All();
  EXPECT_EQ(pub->used_outside, 1) << All();
  EXPECT_EQ(pub->VarType, 5) << All();  // the last occurrence's type
  EXPECT_EQ(Show(fb->Fields), "[ CITY(m1 o0 l7 t0 c0) ZIP(m1 o0 l8 t0 c0) ]") << All();
}

TEST_F(ResolverTest, GetScopeAndPublicResolve) {
  int a = Module("A.PRG");
  int b = Module("B.PRG");
  FuncNode* fb = Func(b, "FB");
  VarNode* pub = Public(a, "P");
  m().AddToVarList("EXT", m().Externs);
  m().AddToVarList("KEPT", m().RealPublics);
  EXPECT_EQ(res().GetScope("p", a), NameScope::OwnPublic);
  EXPECT_EQ(pub->used_outside, 0);
  EXPECT_EQ(res().GetScope("ext", a), NameScope::SetGet);
  EXPECT_EQ(res().GetScope("kept", a), NameScope::None);
  EXPECT_EQ(res().GetScope("none", a), NameScope::None);
  EXPECT_EQ(res().GetScope("P", b), NameScope::SetGet);
  EXPECT_EQ(pub->used_outside, 1);
  pub->used_outside = 0;
  VarNode* own = Var(fb->Used, fb, "p", 1, 0, 3);
  own->module = a;
  EXPECT_EQ(res().PublicResolve(own), 1);
  EXPECT_EQ(pub->used_outside, 0);
  EXPECT_EQ(own->used_outside, 0);
  EXPECT_EQ(pub->VarType, 3);
  VarNode* other = Var(fb->Used, fb, "P");
  EXPECT_EQ(res().PublicResolve(other), 1);
  EXPECT_EQ(pub->used_outside, 1);
  EXPECT_EQ(other->used_outside, 1);
  EXPECT_EQ(pub->VarType, 0);
  EXPECT_EQ(res().PublicResolve(Var(fb->Used, fb, "Kept")), 1);
  EXPECT_EQ(res().PublicResolve(Var(fb->Used, fb, "ext")), 1);
  EXPECT_EQ(res().PublicResolve(Var(fb->Used, fb, "zz")), 0);
}

// GETs on a public of the same module, of another module (both PUBLICGETS modes), on an
// external name, on a kept public and on nothing at all.
TEST_F(ResolverTest, GetsOnPublics) {
  for (int mode : {1, 2}) {
    tarvx::Run run(dir_.path(), Channel(&console_), Channel(&error_));
    console_.clear();
    ASSERT_TRUE(run.out.OpenLog(dir_ / "R.REP"));
    run.cfg.PublicGets = mode;
    run.RegisterModule("A.PRG");
    run.RegisterModule("B.PRG");
    auto fn = [&](int mod, const char* name) {
      FuncNode* f = run.model.MakeFunc();
      f->name = name;
      f->module = mod;
      run.model.AppendFunc(run.model.Modules[mod], f);
      return f;
    };
    FuncNode* fa = fn(0, "FA");
    FuncNode* fb = fn(1, "FB");
    FuncNode* fc = fn(1, "FC");
    auto occ = [&](VarList& l, FuncNode* f, const char* name, int line) {
      VarNode* v = run.model.AddToVarList(name, l);
      v->module = f->module;
      v->lineNo = line;
      v->used_outside = 0;
      return v;
    };
    VarNode* pa = occ(run.model.PublicList, fa, "PA", 1);
    occ(run.model.Externs, fa, "EXT", 0);
    occ(run.model.RealPublics, fa, "KEPT", 0);
    occ(fa->GetVars, fa, "pa", 3);   // same module: a static of A
    occ(fb->GetVars, fb, "pa", 5);   // another module
    occ(fb->GetVars, fb, "ext", 6);  // an external name
    occ(fb->GetVars, fb, "kept", 7);
    occ(fb->GetVars, fb, "lost", 8);
    occ(fc->GetVars, fc, "PA", 9);  // a second function of B
    occ(fc->ForVars, fc, "Ext", 10);
    run.resolver->ResolveLvals();
    run.out.CloseLog();
    std::string report = dir_.Read("R.REP");
    std::string msg = "mode " + std::to_string(mode) + "\n" + console_ + "\n" + report + "\n" + ShowModel(run.model);
    EXPECT_EQ(Show(run.model.Modules[0].Statics), "[ pa(m0 o1 l0 t0 c0) ]") << msg;
    if (mode == 1) {
      EXPECT_EQ(console_,
                "\nModule : A.PRG\n    Function: FA\nModule : B.PRG\n    Function: FB"
                "\nPUBLIC GET Var. 'pa'. Function FB line 5\nPUBLIC GET Var. 'ext'. Function FB line 6"
                "\nPUBLIC GET Var. 'lost'. Function FB line 8"
                "\n    Function: FC\nPUBLIC GET Var. 'PA'. Function FC line 9")
          << msg;
      EXPECT_EQ(report,
                ">PUBLIC GET    : FB             B.PRG               5 pa                       \n"
                ">PUBLIC GET    : FB             B.PRG               6 ext                      \n"
                "lost             FB             B.PRG               8 GET var unresolved       \n"
                ">PUBLIC GET    : FC             B.PRG               9 PA                       \n")
          << msg;
      EXPECT_EQ(Show(fb->Epons), "[ pa(m0 o1 l0 t0 c0) ext(m0 o1 l0 t0 c0) ]") << msg;
      EXPECT_EQ(Show(fc->Epons), "[ PA(m0 o1 l0 t0 c0) Ext(m0 o1 l0 t0 c0) ]") << msg;
      ASSERT_EQ(run.model.Fixes.size(), 2u) << msg;
      EXPECT_EQ(run.model.Fixes[0].FuncP, fb) << msg;
      EXPECT_EQ(run.model.Fixes[1].FuncP, fc) << msg;
      EXPECT_EQ(pa->used_outside, 1) << msg;
      EXPECT_EQ(run.model.PublicList.size(), 1u) << msg;
    } else {
      // The public stays PUBLIC: out of PublicList, into RealPublics; the later GET of it in
      // FC is then a GET on a kept public and no finding.
      EXPECT_EQ(console_,
                "\nModule : A.PRG\n    Function: FA\nModule : B.PRG\n    Function: FB"
                "\nPUBLIC GET Var. 'lost'. Function FB line 8\n    Function: FC")
          << msg;
      EXPECT_EQ(report, "lost             FB             B.PRG               8 GET var unresolved       \n") << msg;
      EXPECT_TRUE(run.model.PublicList.empty()) << msg;
      EXPECT_EQ(Show(run.model.RealPublics), "[ KEPT(m0 o0 l0 t0 c0) pa(m1 o1 l5 t0 c0) ext(m1 o0 l6 t0 c0) ]")
          << msg;
      EXPECT_TRUE(fb->Epons.empty()) << msg;
      EXPECT_EQ(Show(fc->Epons), "[ Ext(m0 o1 l0 t0 c0) ]") << msg;
      EXPECT_TRUE(run.model.Fixes.empty()) << msg;
    }
  }
}

// FOR variables: declared ones are skipped; one inherited from a module static made of another
// module's private gets a cover local (TREEARGS off), as does a public of another module.
TEST_F(ResolverTest, ForVariables) {
  run_.cfg.TreeArgs = 0;
  int a = Module("A.PRG");
  int b = Module("B.PRG");
  FuncNode* fa = Func(a, "FA");
  FuncNode* fb = Func(b, "FB");
  Calls(fa, fb);
  Var(fa->Privates, fa, "i");
  Var(fa->ForVars, fa, "I");  // its own private
  Public(a, "PUB");
  Var(fb->ForVars, fb, "i", 4);
  Var(fb->ForVars, fb, "pub", 5);
  Var(fb->ForVars, fb, "loose", 6);
  res().ResolveLvals();
  EXPECT_EQ(Show(fb->Epons), "[ i(m1 o0 l4 t0 c0) pub(m0 o1 l0 t0 c0) ]") << All();
  EXPECT_TRUE(fa->Epons.empty()) << All();  // the declaring function counts on its own static
  EXPECT_EQ(console_,
            "\nModule : A.PRG\n    Function: FA\nModule : B.PRG\n    Function: FB"
            "\nVar i in FB(B.PRG) resolved in func FA")
      << All();
}

// ---- the fast paths give the same answers as the plain walk ----

// The walk exactly as the rules describe it: linear lookups, recursion, a name list as the
// call stack.
struct PlainWalk {
  Model& m;
  int treeargs;
  std::vector<std::string> stack;
  bool record = true;  // off for a name that stays a memvar: the walk only finds

  FuncNode* Find(const std::string& n) {
    for (ModuleType& mod : m.Modules)
      for (FuncNode* f : mod.FuncList)
        if (EqualsNoCase(f->name.substr(0, 14), n.substr(0, 14))) return f;
    return nullptr;
  }
  bool OnStack(const std::string& n) {
    for (const std::string& s : stack)
      if (EqualsNoCase(s, n)) return true;
    return false;
  }
  FuncNode* Walk(int lt, VarNode* var, FuncNode* func, FuncNode* user) {
    stack.push_back(func->name);
    if (stack.size() >= 5000) throw FatalError(FailClass::Space, "Call stack overflow");
    for (const std::string n : func->CalledBy.names) {
      FuncNode* c = Find(n);
      if (!c || c == func || OnStack(c->name)) continue;
      if (Model::Contains(var->name, c->Params)) {
        // TREEARGS off: a declared parameter stays a PARAMETERS private.
        if (record && !treeargs && c->FormalParams == 0 && !Model::Contains(var->name, c->NewParams))
          m.AddToVList(Model::VListElem(var->name, c->Params), c->KeptParams);
        return c;
      }
      if (Model::Contains(var->name, c->Privates)) {
        if (!treeargs && !Model::Contains(var->name, c->KeptPrivates)) {
          m.AddToVList(Model::VListElem(var->name, c->Privates), m.PublicList);
          VarNode* pub = Model::VListElem(var->name, m.PublicList);
          if (pub->module != var->module) pub->used_outside = 1;
          m.AddToVList(var, m.Modules[c->module].TreeStatics);
          // A cover local where the static belongs to another module than the routine's.
          if (pub->module != c->module &&
              (Model::Contains(var->name, c->ForVars) || Model::Contains(var->name, c->GetVars)))
            m.AddToVList(var, c->Epons);
          if (pub->module != var->module && lt == 4) m.AddToVList(var, user->Epons);
          Model::DeleteFromList(var, c->Privates);
        }
        return c;
      }
      if (FuncNode* d = Walk(lt, var, c, user)) {
        if (treeargs && record) {
          m.AddToVarList(var->name, c->NewParams);
          m.AddToVarList(var->name, c->Params);
          ++c->amended;
        }
        return d;
      }
    }
    return nullptr;
  }
  // TREEARGS on: every function above the user (each name once), up to those that hold the
  // name; those from which a holder's chain reaches the user pass it on, whichever chain the
  // walk took. Worked out before the walk adds anything.
  std::vector<FuncNode*> OtherChains(VarNode* var, FuncNode* user) {
    auto holds = [&](const FuncNode* f) {
      return Model::Contains(var->name, f->Params) || Model::Contains(var->name, f->Privates);
    };
    std::vector<FuncNode*> set{user};
    auto index = [&](const FuncNode* f) {
      for (size_t k = 0; k < set.size(); ++k)
        if (EqualsNoCase(set[k]->name, f->name)) return static_cast<int>(k);
      return -1;
    };
    for (size_t q = 0; q < set.size(); ++q) {
      if (q > 0 && holds(set[q])) continue;
      for (const Name& n : set[q]->CalledBy.names) {
        FuncNode* c = Find(std::string(n));
        if (c && c != set[q] && index(c) < 0) set.push_back(c);
      }
    }
    std::vector<bool> reach(set.size());
    for (size_t q = 1; q < set.size(); ++q) reach[q] = holds(set[q]);
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t q = 0; q < set.size(); ++q) {
        if (reach[q]) continue;
        for (const Name& n : set[q]->CalledBy.names) {
          FuncNode* c = Find(std::string(n));
          const int k = c && c != set[q] ? index(c) : -1;
          if (k >= 0 && reach[static_cast<size_t>(k)]) {
            reach[q] = changed = true;
            break;
          }
        }
      }
    }
    std::vector<FuncNode*> pass;
    for (size_t q = 1; q < set.size(); ++q)
      if (reach[q] && !holds(set[q])) pass.push_back(set[q]);
    return pass;
  }
  // The other chains' parameters, given once every walk is done.
  std::vector<std::pair<FuncNode*, std::string>> later;
  void PassOn() {
    for (auto& [f, name] : later) {
      if (Model::Contains(name, f->Params) || Model::Contains(name, f->Privates)) continue;
      m.AddToVarList(name, f->NewParams);
      m.AddToVarList(name, f->Params);
      ++f->amended;
    }
  }
  std::string console;  // the lines a successful walk writes
  int Resolve(int lt, FuncNode* func, VarNode* var) {
    record = !m.KeepsMemvar(var->name);
    std::vector<FuncNode*> pass;
    if (treeargs && record) pass = OtherChains(var, func);
    stack.clear();
    FuncNode* d = Walk(lt, var, func, func);
    stack.clear();
    if (!d) return 0;
    for (FuncNode* f : pass) later.push_back({f, var->name});
    console += "\nVar " + var->name + " in " + func->name + "(" + m.Modules[func->module].name + ") resolved in func " +
               d->name;
    // A name that stays a memvar is read as the declaring caller's.
    if (!record) m.AddToVList(var, func->KeptUses);
    if (treeargs && record) {
      m.AddToVList(var, func->NewParams);
      m.AddToVList(var, func->Params);
      ++func->amended;
    }
    return 1;
  }
};

// Random applications: many functions with random callers (cycles included), some privates
// and parameters, and uses of declared and undeclared names; every occurrence is walked by
// both the resolver and the plain walk on two copies of the same model. With `kept`, two of
// the names stay memvars (as a macro keeps them): their walks only find, and the resolver
// takes over the paths of earlier walks of the name.
TEST(ResolverEquivalence, RandomModelsGiveTheSameModel) {
  for (bool kept : {false, true})
  for (int treeargs : {1, 0}) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
      std::string c1, c2, e;
      tarvx::Run r1("", Channel(&c1), Channel(&e));
      tarvx::Run r2("", Channel(&c2), Channel(&e));
      r1.cfg.TreeArgs = treeargs;
      std::vector<std::pair<FuncNode*, VarNode*>> occ1, occ2;
      for (tarvx::Run* r : {&r1, &r2}) {
        std::mt19937 rnd(seed);
        auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
        int nmod = 1 + pick(4), nfun = 5 + pick(40);
        for (int k = 0; k < nmod; ++k) r->RegisterModule("M" + std::to_string(k) + ".PRG");
        std::vector<FuncNode*> fs;
        for (int k = 0; k < nfun; ++k) {
          FuncNode* f = r->model.MakeFunc();
          f->name = (k % 7 == 3 ? "f" : "F") + std::to_string(k % 37);  // a few duplicate names
          f->module = pick(nmod);
          fs.push_back(f);
        }
        // Registered module by module, as pass 1 does.
        for (int mod = 0; mod < nmod; ++mod)
          for (FuncNode* f : fs)
            if (f->module == mod) r->model.AppendFunc(r->model.Modules[mod], f);
        for (FuncNode* f : fs) {
          int ncallers = pick(4);
          for (int k = 0; k < ncallers; ++k) {
            std::string n = fs[pick(nfun)]->name;
            if (pick(10) == 0) n = "NOSUCH";
            if (!f->CalledBy.Contains(n)) f->CalledBy.Push(n);
          }
          const char* names[] = {"a", "B", "c", "D", "e"};
          for (int k = 0; k < 2; ++k) {
            int w = pick(12);
            if (w < 5) {
              VarNode* v = r->model.AddToVarList(names[pick(5)], w < 2 ? f->Params : f->Privates);
              v->module = f->module;
              v->used_outside = 0;
            }
          }
          // Some declare their parameters in the header.
          if (pick(3) == 0) f->FormalParams = static_cast<int32_t>(f->Params.size());
          if (pick(3) == 0) r->model.AddToVarList(names[pick(5)], f->ForVars)->module = f->module;
          for (int k = 0; k < 3; ++k) {
            std::string n = pick(5) == 0 ? "undeclared" : names[pick(5)];
            if (Model::Contains(n, f->Params) || Model::Contains(n, f->Privates)) continue;
            VarNode* v = r->model.AddToVarList(n, f->Used);
            v->module = f->module;
            v->used_outside = 0;
            v->lineNo = k + 1;
          }
        }
      }
      // As KeepMacroMemvars leaves them: the names' privates stay PRIVATE.
      for (tarvx::Run* r : {&r1, &r2}) {
        if (!kept) break;
        for (const char* n : {"a", "c"}) r->model.AddToVarList(n, r->model.MacroMemvars);
        for (ModuleType& mod : r->model.Modules)
          for (FuncNode* f : mod.FuncList)
            for (VarNode* p : f->Privates)
              if (r->model.KeepsMemvar(p->name)) r->model.AddToVList(p, f->KeptPrivates);
      }
      for (ModuleType& mod : r1.model.Modules)
        for (FuncNode* f : mod.FuncList)
          for (VarNode* v : f->Used) occ1.push_back({f, v});
      for (ModuleType& mod : r2.model.Modules)
        for (FuncNode* f : mod.FuncList)
          for (VarNode* v : f->Used) occ2.push_back({f, v});
      ASSERT_EQ(occ1.size(), occ2.size());
      PlainWalk plain{r2.model, treeargs, {}, true, {}, {}};
      std::string results1, results2;
      for (size_t k = 0; k < occ1.size(); ++k) {
        int lt = k % 3 == 0 ? 4 : 1;
        results1 += std::to_string(r1.resolver->TreeResolve(static_cast<ListKind>(lt), occ1[k].first->module, occ1[k].first, occ1[k].second));
        results2 += std::to_string(plain.Resolve(lt, occ2[k].first, occ2[k].second));
      }
      r1.resolver->PassOnChains();
      plain.PassOn();
      std::string what = "treeargs " + std::to_string(treeargs) + " seed " + std::to_string(seed) + (kept ? " kept" : "");
      EXPECT_EQ(results1, results2) << what;
      // The declaring function found, also where nothing else records it (a parameter, TREEARGS off).
      EXPECT_EQ(c1, plain.console) << what;
      EXPECT_EQ(ShowModel(r1.model), ShowModel(r2.model)) << what;
      EXPECT_EQ(r1.model.TotVars, r2.model.TotVars) << what;
      EXPECT_EQ(r1.model.TotMem, r2.model.TotMem) << what;
    }
  }
}

}  // namespace
}  // namespace tarvx
