#include "resolution/resolver.h"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "analysis/codes.h"
#include "analysis/words_util.h"
#include "core/fatal.h"
#include "core/model.h"
#include "core/run.h"
#include "lexer/text.h"

namespace tarvx {

namespace {

const char* ListWord(ListKind t) { return t == ListKind::Assigned ? "assigned" : "used"; }

constexpr const char* kLocalWord = "LOCAL";
constexpr const char* kStaticWord = "STATIC";
constexpr const char* kMemvarWord = "MEMVAR";

}  // namespace

Resolver::Resolver(Run& run) : run_(run) {}
Resolver::~Resolver() {
  if (prepare_.joinable()) prepare_.join();
}

// ---- caches of the walk ----

void Resolver::ResetCaches() {
  // A set being collected for this resolution is kept.
  const bool keep_declared = prepared_;
  prepared_ = false;
  if (keep_declared) TakePrepared();
  infos_.clear();
  caller_pool_.clear();
  info_of_.Release();
  numbered_ = false;
  last_fn_ = nullptr;
  last_info_ = -1;
  keys_.Release();
  static_keys_.clear();
  on_stack_.clear();
  seen_.clear();
  chain_seen_.clear();
  chain_pos_.clear();
  chain_stamp_ = 0;
  walk_ = 1;
  seen_stamp_ = 0;
  walk_memo_.Clear();
  walk_names_.Release();
  own_names_.Release();
  own_names_built_ = false;
  if (!keep_declared) ForgetDeclared();
}

void Resolver::ForgetDeclared() {
  declared_.clear();
  declared_index_.Clear();
  declared_built_ = false;
}

void Resolver::ReleaseCaches() {
  ResetCaches();
  decltype(infos_)().swap(infos_);
  decltype(static_keys_)().swap(static_keys_);
  decltype(caller_pool_)().swap(caller_pool_);
  decltype(declared_)().swap(declared_);
  decltype(on_stack_)().swap(on_stack_);
  decltype(seen_)().swap(seen_);
  decltype(frames_)().swap(frames_);
  decltype(expanded_)().swap(expanded_);
  decltype(chain_)().swap(chain_);
  decltype(chain_kind_)().swap(chain_kind_);
  decltype(chain_reach_)().swap(chain_reach_);
  decltype(chain_edges_)().swap(chain_edges_);
  decltype(chain_seen_)().swap(chain_seen_);
  decltype(chain_pos_)().swap(chain_pos_);
  decltype(chain_first_)().swap(chain_first_);
  decltype(chain_next_)().swap(chain_next_);
  decltype(chain_fill_)().swap(chain_fill_);
}

void Resolver::CollectDeclared(std::vector<const Name*>& later) {
  auto add = [&](const Name& n) {
    if (!n.interned()) {
      later.push_back(&n);
      return;
    }
    declared_.push_back(n.view());
    if (!declared_index_.Insert(static_cast<uint32_t>(declared_.size() - 1), [this](uint32_t p) { return declared_[p]; }))
      declared_.pop_back();
  };
  for (const ModuleType& m : run_.model.Modules)
    for (const FuncNode* f : m.FuncList) {
      for (const VarNode* v : f->Params) add(v->name);
      for (const VarNode* v : f->Privates) add(v->name);
    }
}

void Resolver::PrepareDeclared() {
  if (prepare_.joinable()) prepare_.join();
  ForgetDeclared();
  prepared_later_.clear();
  prepare_failed_ = false;
  try {
    prepare_ = std::thread([this] {
      try {
        CollectDeclared(prepared_later_);
      } catch (...) {
        prepare_failed_ = true;  // out of memory: made again on the run's thread
      }
    });
  } catch (const std::system_error&) {
    return;  // no thread to be had: the set is made when it is first needed
  }
  prepared_ = true;
}

void Resolver::TakePrepared() {
  prepare_.join();
  if (prepare_failed_) {
    ForgetDeclared();
    return;
  }
  for (const Name* n : prepared_later_) DeclaredAdd(*n);
  prepared_later_.clear();
  declared_built_ = true;
}

// `name` must outlive the keys: a function's name, or a text of static_keys_.
int Resolver::KeyOf(std::string_view name) {
  const uint32_t at = keys_.Find(VarList::Key(name));
  if (at != NameIndex::npos) return static_cast<int>(at);
  on_stack_.push_back(0);
  seen_.push_back(0);
  chain_seen_.push_back(0);
  chain_pos_.push_back(0);
  return static_cast<int>(keys_.Add(name));
}

size_t Resolver::InfoIndex::SlotOf(const FuncNode* fn) const {
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>((reinterpret_cast<uintptr_t>(fn) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (slots_[i].fn != nullptr && slots_[i].fn != fn) i = (i + 1) & mask;
  return i;
}

int Resolver::InfoIndex::Find(const FuncNode* fn) const {
  return slots_.empty() ? -1 : slots_[SlotOf(fn)].info;
}

void Resolver::InfoIndex::Add(const FuncNode* fn, int info) {
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(std::max<size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.fn) slots_[SlotOf(s.fn)] = s;
  }
  Slot& s = slots_[SlotOf(fn)];
  if (s.fn) return;
  s = Slot{fn, info};
  ++count_;
}

void Resolver::InfoIndex::Release() {
  decltype(slots_)().swap(slots_);
  count_ = 0;
}

int Resolver::Info(FuncNode* fn) {
  // The variables of one function are resolved one after the other.
  if (fn == last_fn_) return last_info_;
  last_info_ = InfoOf(fn);
  last_fn_ = fn;
  return last_info_;
}

int Resolver::FunctionKey(const FuncNode* fn) {
  // Static routines of one name in two modules are two routines: each its own key.
  if (fn->IsStatic) {
    static_keys_.push_back(std::to_string(fn->module) + ":" + fn->name);
    return KeyOf(static_keys_.back());
  }
  return KeyOf(fn->name);
}

// Every function of the call graph gets its info in one go, in model order, and its callers
// are the graph's own list wherever a look-up of each caller's name answers (FillCallers).
void Resolver::NumberFunctions() {
  numbered_ = true;
  const Model::CallerGraph& graph = run_.model.Callers;
  if (!infos_.empty() || graph.first.size() != graph.funcs.size() + 1) return;
  infos_.resize(graph.funcs.size());
  for (size_t o = 0; o < graph.funcs.size(); ++o) {
    infos_[o].fn = graph.funcs[o];
    infos_[o].key = FunctionKey(graph.funcs[o]);
  }
  caller_pool_.assign(graph.of.begin(), graph.of.end());
}

int Resolver::InfoOf(FuncNode* fn) {
  if (!numbered_) NumberFunctions();
  const size_t ordinal = static_cast<size_t>(fn->ordinal);
  if (fn->ordinal >= 0 && ordinal < infos_.size() && infos_[ordinal].fn == fn) return static_cast<int>(ordinal);
  if (const int known = info_of_.Find(fn); known >= 0) return known;
  int i = static_cast<int>(infos_.size());
  FuncInfo fi;
  fi.fn = fn;
  fi.key = FunctionKey(fn);
  infos_.push_back(std::move(fi));
  info_of_.Add(fn, i);
  return i;
}

void Resolver::FillCallers(int i) {
  // InfoOf adds infos but fills no list: the new list is the end of the pool. (It leaves
  // Info's memory of the walks' user alone.)
  std::vector<int>& callers = caller_pool_;
  const FuncNode* fn = infos_[i].fn;
  const Model& m = run_.model;
  // DoCalls found the callers that a name's look-up finds, as ordinals, which are their infos
  // (NumberFunctions): a list of such callers alone is the graph's, at the front of the pool.
  // The others are looked up here.
  const Model::CallerGraph& graph = m.Callers;
  const bool found = graph.Holds(fn) && static_cast<size_t>(i) < graph.funcs.size() && i == fn->ordinal &&
                     caller_pool_.size() >= graph.of.size();
  const size_t from = found ? graph.first[static_cast<size_t>(i)] : 0;
  const NameList& names = fn->CalledBy.names;
  if (found && std::none_of(graph.of.begin() + static_cast<std::ptrdiff_t>(from),
                            graph.of.begin() + static_cast<std::ptrdiff_t>(from + names.size()),
                            [](int32_t by) { return by < 0; })) {
    infos_[i].callers_first = static_cast<uint32_t>(from);
    infos_[i].callers_count = static_cast<int32_t>(names.size());
    return;
  }
  const size_t first = callers.size();
  for (size_t k = 0; k < names.size(); ++k) {
    const int32_t by = found ? graph.of[from + k] : Model::CallerGraph::kNamedByStatics;
    if (by >= 0) {
      callers.push_back(by);
      continue;
    }
    const Name& n = names[k];
    const std::vector<FuncNode*>* statics = m.StaticsNamed(n);
    if (!statics) {
      if (FuncNode* c = m.GetFunP(std::string_view(n))) callers.push_back(InfoOf(c));
      continue;
    }
    // A name that static routines hold: every routine of the name whose calls reach fn, in
    // module order.
    std::vector<FuncNode*> named;
    if (FuncNode* c = m.GetFunP(std::string_view(n)); c && m.Reaches(c, fn)) named.push_back(c);
    for (FuncNode* c : *statics)
      if (m.Reaches(c, fn)) named.push_back(c);
    std::stable_sort(named.begin(), named.end(), [](const FuncNode* a, const FuncNode* b) { return a->module < b->module; });
    for (FuncNode* c : named) callers.push_back(InfoOf(c));
  }
  infos_[i].callers_first = static_cast<uint32_t>(first);
  infos_[i].callers_count = static_cast<int32_t>(callers.size() - first);
}

// A walk that finds no declaring function enters every function it can reach through the
// callers, each once; it overflows when that set holds kMaxCallStack functions or more.
// A set found smaller holds only functions whose own sets are smaller still, and a caller
// whose set is too big makes this one too big. Both hold only when the start is the function
// that a look-up of its name finds: a second function of a duplicate name (D2 beside D1)
// blocks D1 by its name alone, so D2's set may lack D1's callers that a set reaching D1 has.
// Such a start is counted on its own and answers only for itself.
//
// Most starts need no count: what a function reaches is itself and what its callers reach,
// so 1 plus the sizes its callers are known to have at most (`reach`) bounds its own size.
// (A caller is always the function its name finds, or a static routine with a key of its
// own: its set is what its calls lead to, whatever blocks a start of a duplicate name.) A
// bound below kMaxCallStack answers as a count would.
bool Resolver::BigReach(int start) {
  if (infos_[start].big_reach >= 0) return infos_[start].big_reach == 1;
  EnsureCallers(start);
  int bound = 1;
  for (int ci : CallerList(start)) {
    const int r = infos_[ci].reach;
    if (r < 0 || (bound += r) >= kMaxCallStack) {
      bound = -1;
      break;
    }
  }
  if (bound > 0) {
    infos_[start].big_reach = 0;
    infos_[start].reach = bound;
    return false;
  }
  const bool shared = run_.model.GetFunP(std::string_view(infos_[start].fn->name)) == infos_[start].fn;
  if (++seen_stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    seen_stamp_ = 1;
  }
  std::vector<int>& expanded = expanded_;
  expanded.assign(1, start);
  seen_[infos_[start].key] = seen_stamp_;
  int count = 1;
  bool big = false;
  for (size_t q = 0; q < expanded.size() && !big; ++q) {
    int x = expanded[q];
    EnsureCallers(x);
    // Nothing below fills a list: the view stays good.
    const Callers callers = CallerList(x);
    for (size_t k = 0; k < callers.size(); ++k) {
      int ci = callers[k];
      if (seen_[infos_[ci].key] == seen_stamp_) continue;
      seen_[infos_[ci].key] = seen_stamp_;
      if ((shared && infos_[ci].big_reach == 1) || ++count >= kMaxCallStack) {
        big = true;
        break;
      }
      expanded.push_back(ci);
    }
  }
  if (big) {
    infos_[start].big_reach = 1;
  } else if (shared) {
    // Each function entered reaches part of what the start reaches.
    for (int x : expanded) {
      infos_[x].big_reach = 0;
      if (infos_[x].reach < 0 || infos_[x].reach > count) infos_[x].reach = count;
    }
  } else {
    infos_[start].big_reach = 0;
    infos_[start].reach = count;
  }
  return big;
}

bool Resolver::DeclaredHas(const VarList::Key& name) const {
  return declared_index_.built() &&
         declared_index_.Find(name.name, name.hash, [this](uint32_t p) { return declared_[p]; }) != NameIndex::npos;
}

void Resolver::DeclaredAdd(const Name& name) {
  // The model's interned copy lives as long as the model; a record's own text may not.
  const Name kept = name.interned() ? name : run_.model.Intern(name);
  declared_.push_back(kept.empty() ? std::string_view("", 0) : kept.view());
  if (!declared_index_.Insert(static_cast<uint32_t>(declared_.size() - 1), [this](uint32_t p) { return declared_[p]; }))
    declared_.pop_back();
}

bool Resolver::MaybeDeclared(const VarList::Key& name) {
  if (!declared_built_) {
    std::vector<const Name*> later;
    CollectDeclared(later);
    for (const Name* n : later) DeclaredAdd(*n);
    declared_built_ = true;
  }
  return DeclaredHas(name);
}

void Resolver::NoteDeclared(const Name& name) {
  if (declared_built_) DeclaredAdd(name);
}

// ---- the call stack ----

// The call stack is its count and the walk's stamps in on_stack_: nothing reads the names of
// the functions on it, so none is copied.
void Resolver::EmptyCallStack() {
  run_.model.CallStackp = 0;
  walk_keys_ = 0;
  if (++walk_ == 0) {
    std::fill(on_stack_.begin(), on_stack_.end(), 0);
    walk_ = 1;
  }
}

void Resolver::AddToCallStack(int key) {
  on_stack_[key] = walk_;
  walk_keys_ |= KeyBit(key);
  if (++run_.model.CallStackp >= kMaxCallStack) cfail(FailClass::Space, "Call stack overflow");
}

// ---- the call-tree walk ----

int Resolver::TreeResolve(ListKind ListType, int modn, FuncNode* func, VarNode* var, const VarList::Key& key) {
  EmptyCallStack();
  FuncNode* decl = nullptr;
  // A variable that stays a memory variable is seen at run time as in S87: the walk only
  // looks for the caller that declares it and changes nothing.
  // KeepsMemvar by the name's key.
  const bool memvar = run_.model.MacroMemvars.Find(key) != nullptr;
  if (MaybeDeclared(key)) {
    decl = WalkCalls(ListType, var, key, func, !memvar);
  } else if (BigReach(Info(func))) {
    // No function declares the name: the walk would visit everything it reaches and fail,
    // unless it overflows first.
    cfail(FailClass::Space, "Call stack overflow");
  }
  EmptyCallStack();
  if (!decl) return 0;
  run_.out.PutStd({"\nVar ", var->name.view(), " in ", func->name, "(", ModuleName(modn), ") resolved in func ",
                   decl->name});
  if (walk_hider_) {
    // Nothing is passed along the path: the user reads the declaring functions' memvars, or,
    // where one has it as a parameter (a local in the output), cannot reach it at all.
    if (walk_kept_) run_.model.AddToVList(var, func->KeptUses);
    if (walk_unreached_) {
      const std::string why = "not passed: " + HiddenBy(walk_hider_, var->name);
      run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", var->name.c_str(), func->name.c_str(), ModuleName(modn).c_str(),
                      var->lineNo, why.c_str());
    }
    return 1;
  }
  // A name a macro keeps a memvar is read as the declaring caller's memvar.
  if (memvar) run_.model.AddToVList(var, func->KeptUses);
  // The parameters added here and along the chain need no NoteDeclared: a walk runs only
  // for a name MaybeDeclared knows.
  if (run_.cfg.TreeArgs && !memvar) {
    run_.model.AddToVList(var, func->NewParams);
    run_.model.AddToVList(var, func->Params);
    ++func->amended;
  }
  return 1;
}

const char* Resolver::OwnVariable(const FuncNode* f, std::string_view name) const {
  return OwnVariable(f, VarList::Key(name));
}

const char* Resolver::OwnVariable(const FuncNode* f, const VarList::Key& name) const {
  if (f->Locals.Find(name)) return kLocalWord;
  if (f->Statics.Find(name)) return kStaticWord;
  const auto& mods = run_.model.Modules;
  if (f->module >= 0 && static_cast<size_t>(f->module) < mods.size()) {
    // A STATIC of the source has its line; a public of the module that a GET made a static
    // has none.
    const VarNode* s = mods[static_cast<size_t>(f->module)].Statics.Find(name);
    if (s && s->lineNo != 0) return kStaticWord;
  }
  if (f->DeclaresMemvar(name, mods)) return kMemvarWord;
  return nullptr;
}

std::string_view Resolver::Kept(const Name& name) {
  if (name.interned()) return name.view();
  const Name kept = run_.model.Intern(name);
  return kept.empty() ? std::string_view("", 0) : kept.view();
}

uint32_t Resolver::NameSet::Add(std::string_view kept) {
  names_.push_back(kept);
  if (index_.Insert(static_cast<uint32_t>(names_.size() - 1), [this](uint32_t p) { return names_[p]; }))
    return static_cast<uint32_t>(names_.size() - 1);
  names_.pop_back();
  return Find(VarList::Key(kept));
}

void Resolver::NameSet::Release() {
  decltype(names_)().swap(names_);
  index_.Clear();
}

bool Resolver::MayHide(const VarList::Key& name) {
  if (!own_names_built_) {
    auto add = [this](const VarList& l) {
      for (const VarNode* v : l) own_names_.Add(Kept(v->name));
    };
    for (const ModuleType& mod : run_.model.Modules) {
      add(mod.Statics);
      add(mod.Memvars);
      for (const FuncNode* f : mod.FuncList) {
        add(f->Locals);
        add(f->Statics);
        add(f->Memvars);
      }
    }
    own_names_built_ = true;
  }
  return own_names_.Find(name) != NameIndex::npos;
}

void Resolver::KeepParams(const VarNode* var, FuncNode* decl, const FuncNode* user) {
  Model& m = run_.model;
  if (Model::Contains(var->name, decl->KeptParams)) return;
  VarNode* param = Model::VListElem(var->name, decl->Params);
  m.AddToVList(param, decl->KeptParams);
  const std::string why = "stays PARAMETERS: used in " + user->name;
  run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", param->name.c_str(), decl->name.c_str(),
                  ModuleName(decl->module).c_str(), param->lineNo, why.c_str());
}

std::string Resolver::HiddenBy(const FuncNode* f, std::string_view name) const {
  if (const char* own = OwnVariable(f, name)) return std::string(own) + " in " + f->name;
  return std::string(f->RuntimeCaller ? f->RuntimeCaller : "") + " calls " + f->name;
}

bool Resolver::Hides(const FuncNode* f, const VarList::Key& name, bool may_hide) const {
  if (!run_.cfg.TreeArgs) return false;
  return f->RuntimeCaller || (may_hide && OwnVariable(f, name));
}

void Resolver::KeepPrivate(VarNode* var, FuncNode* decl) {
  Model& m = run_.model;
  if (Model::Contains(var->name, decl->KeptPrivates)) return;
  VarNode* priv = Model::VListElem(var->name, decl->Privates);
  m.AddToVList(priv, decl->KeptPrivates);
  const std::string why = "stays PRIVATE: " + HiddenBy(walk_hider_, var->name);
  run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", priv->name.c_str(), decl->name.c_str(),
                  ModuleName(decl->module).c_str(), priv->lineNo, why.c_str());
}

size_t Resolver::WalkMemo::SlotOf(const Table& t, int info) {
  const size_t mask = t.slots.size() - 1;
  size_t i = static_cast<size_t>((static_cast<uint32_t>(info) * 0x9E3779B1u) >> 8) & mask;
  while (t.slots[i].info >= 0 && t.slots[i].info != info) i = (i + 1) & mask;
  return i;
}

const Resolver::WalkStep* Resolver::WalkMemo::Find(uint32_t name, int info) const {
  if (name >= tables_.size()) return nullptr;
  const Table& t = tables_[name];
  if (t.slots.empty()) return nullptr;
  const Slot& s = t.slots[SlotOf(t, info)];
  return s.info >= 0 ? &s.step : nullptr;
}

const Resolver::WalkStep& Resolver::WalkMemo::Add(uint32_t name, int info, const WalkStep& step) {
  if (name >= tables_.size()) tables_.resize(name + 1);
  Table& t = tables_[name];
  if ((t.count + 1) * 4 > t.slots.size() * 3) {
    std::vector<Slot> old(std::max<size_t>(8, t.slots.size() * 2));
    old.swap(t.slots);
    for (const Slot& s : old)
      if (s.info >= 0) t.slots[SlotOf(t, s.info)] = s;
  }
  Slot& s = t.slots[SlotOf(t, info)];
  if (s.info < 0) {
    s = Slot{info, step};
    ++t.count;
  }
  return s.step;
}

void Resolver::WalkMemo::Clear() { decltype(tables_)().swap(tables_); }

// Depth first over the callers in CalledBy order, every function entered once per walk.
// A frame stands for one entered function and the position of the next caller to try; the
// frames above the first are the functions between the using one and the declaring one.
//
// A function on the path that cannot take the declaring function's variable as an added
// parameter hides it: one with a variable of its own of that name (LOCAL, STATIC, or with
// TREEARGS on also MEMVAR; the user itself when it declares the name MEMVAR), and, with
// TREEARGS on, one that the runtime calls (a user function of ACHOICE, the procedure of a
// SET KEY), for the runtime passes it arguments of its own. In F( ) with «LOCAL x», a
// parameter x would be declared twice, and F's x is not the one its callee reads. Past such a
// hider the walk still finds the declaring function, whose private then stays PRIVATE, and
// passes nothing: the user reads it as a memvar. A parameter that an earlier walk added to a
// function past the hider is only a way to the declaring function, and the walk goes on.
//
// With TREEARGS off nothing is passed at all. A private found becomes a static of its module
// (MakeTreeStatic); a parameter of a PARAMETERS statement stays what the source made it, a
// private that the user reads as a memvar (KeepParams), its user's MEMVAR no hindrance then.
//
// With TREEARGS on the first chain found is not the only one: every chain from the user up
// to a function that holds the name passes it on (FollowChains). A walk that records nothing
// (`record` off, for a name that stays a memory variable) follows the first chain only.
FuncNode* Resolver::WalkCalls(ListKind ListType, VarNode* var, const VarList::Key& key, FuncNode* func, bool record) {
  walk_hider_ = nullptr;
  walk_kept_ = false;
  walk_param_ = false;
  walk_unreached_ = false;
  int start = Info(func);
  AddToCallStack(infos_[start].key);
  std::vector<Frame>& frames = frames_;
  const bool may_hide = MayHide(key);
  const bool start_hides =
      (may_hide && func->DeclaresMemvar(key, run_.model.Modules)) || (run_.cfg.TreeArgs && func->RuntimeCaller);
  frames.assign(1, Frame{start, 0, start_hides ? start : -1});
  // The memo of a name that stays a memvar (by its id), or none.
  const bool memo = !record;
  uint32_t memo_name = 0;
  if (memo) {
    memo_name = walk_names_.Find(key);
    if (memo_name == NameIndex::npos) memo_name = walk_names_.Add(Kept(var->name));
  }
  FuncNode* found = nullptr;
  int found_info = -1;
  int hider = -1;
  int reused = -1;  // the function whose earlier path the walk took, if any
  // Whether the caller at infos_ index ci holds the name, for a path whose first hider is h:
  // then it is the declaring function, and what finding it implies is done.
  auto holds = [&](int ci, int h) {
    FuncNode* caller = infos_[ci].fn;
    if (caller->Params.Find(key) && !(h >= 0 && caller->NewParams.Find(key))) {
      // A parameter of the routine's header is a local to the compiler already.
      walk_param_ = record && !run_.cfg.TreeArgs && caller->FormalParams == 0 && !caller->NewParams.Find(key);
    } else if (caller->Privates.Find(key)) {
      if (h >= 0) {
        walk_kept_ = true;
      } else if (!run_.cfg.TreeArgs && !caller->KeptPrivates.Find(key)) {
        MakeTreeStatic(ListType, var, caller, func);
      }
    } else {
      return false;
    }
    found = caller;
    found_info = ci;
    return true;
  };
  // The path that an earlier walk found from ci, when none of its functions is entered yet.
  auto reuse = [&](int ci, int h) {
    const WalkStep* at = walk_memo_.Find(memo_name, ci);
    if (!at) return false;
    const int holder = at->found;
    if (holder < 0) return true;  // nothing to find there
    // None of the path's functions entered by this walk: the mask rules most out at once.
    if (at->keys & walk_keys_) {
      size_t steps = 0;
      for (int x = ci; x >= 0; x = walk_memo_.Find(memo_name, x)->next) {
        // (A path visits each function once; the bound only guards the loop.)
        if (InCallStack(infos_[x].key) || ++steps > infos_.size()) return false;
      }
      if (InCallStack(infos_[holder].key)) return false;
    }
    const int first = h >= 0 ? h : at->hider;
    if (!holds(holder, first)) return false;
    hider = first;
    reused = ci;
    return true;
  };
  while (!frames.empty() && !found) {
    Frame& fr = frames.back();
    EnsureCallers(fr.info);
    const FuncInfo& here = infos_[fr.info];
    const Callers callers = CallerList(fr.info);  // nothing below fills a list
    if (fr.pos >= callers.size()) {
      const bool partial = fr.partial;
      if (memo && !partial && frames.size() > 1) walk_memo_.Add(memo_name, fr.info, WalkStep{-1, -1, -1, 0});
      frames.pop_back();
      if (partial && !frames.empty()) frames.back().partial = true;
      continue;
    }
    int ci = callers[fr.pos++];
    FuncNode* caller = infos_[ci].fn;
    if (caller == here.fn) continue;
    if (InCallStack(infos_[ci].key)) {
      fr.partial = true;
      continue;
    }
    hider = fr.hider;
    if (holds(ci, hider)) break;
    // A parameter passed over for the hider on the path would hold the name on another.
    if (hider >= 0 && caller->Params.Find(key)) fr.partial = true;
    if (memo && reuse(ci, hider)) {
      if (found) break;
      continue;  // a function from which nothing is found
    }
    AddToCallStack(infos_[ci].key);
    const int h = hider >= 0 ? hider : (Hides(caller, key, may_hide) ? ci : -1);
    frames.push_back({ci, 0, h});
  }
  if (memo && found) {
    // Each function of the path whose search above it met no entered function.
    int next = reused;
    // A step's mask holds its own holder's key as well: a step kept from an earlier walk may
    // lead on to a path with another holder.
    const uint32_t holder_bit = KeyBit(infos_[found_info].key);
    const WalkStep* above = reused >= 0 ? walk_memo_.Find(memo_name, reused) : nullptr;
    int path_hider = above ? above->hider : -1;
    uint32_t keys = above ? above->keys : 0;
    for (size_t k = frames.size(); k-- > 1;) {
      if (frames[k].partial) break;
      const int x = frames[k].info;
      if (Hides(infos_[x].fn, key, may_hide)) path_hider = x;
      const WalkStep& kept =
          walk_memo_.Add(memo_name, x, WalkStep{found_info, next, path_hider, keys | holder_bit | KeyBit(infos_[x].key)});
      path_hider = kept.hider;
      keys = kept.keys;
      next = x;
    }
  }
  if (walk_param_) {
    KeepParams(var, found, func);
    return found;
  }
  if (!found) return nullptr;
  if (!run_.cfg.TreeArgs || !record) {
    if (hider >= 0) {
      walk_hider_ = infos_[hider].fn;
      walk_unreached_ = !walk_kept_;
      if (walk_kept_) KeepPrivate(var, found);
    }
    return found;
  }
  if (hider < 0 && OneChain(frames)) {
    for (size_t k = frames.size(); k-- > 1;) AddParam(var->name, key, infos_[frames[k].info].fn);
    return found;
  }
  if (hider < 0) {
    // The first chain passes the name on; so does every other one, unless one of them
    // meets a hider: then nothing is passed anywhere.
    FollowChains(key, start, false, may_hide);
    const int h = SpreadChains();
    if (h < 0) {
      for (size_t k = frames.size(); k-- > 1;) AddParam(var->name, key, infos_[frames[k].info].fn);
      for (size_t p = 1; p < chain_.size(); ++p) {
        FuncNode* f = infos_[chain_[p]].fn;
        if (chain_reach_[p] && chain_kind_[p] == kChainPlain && !f->Params.Find(key))
          chain_pending_.push_back({f, var->name});
      }
      return found;
    }
    hider = chain_[static_cast<size_t>(h)];
  }
  // Every function above the user that holds the name keeps it a memvar: a private stays
  // PRIVATE, a parameter cannot be reached.
  walk_hider_ = infos_[hider].fn;
  FollowChains(key, start, true, may_hide);
  if (found->Privates.Find(key)) {
    walk_kept_ = true;
    KeepPrivate(var, found);
  }
  for (size_t p = 1; p < chain_.size(); ++p) {
    if (chain_kind_[p] != kChainHolds) continue;
    FuncNode* holder = infos_[chain_[p]].fn;
    if (holder->Privates.Find(key)) {
      walk_kept_ = true;
      KeepPrivate(var, holder);
    } else {
      walk_unreached_ = true;
    }
  }
  return found;
}

// Whether the user and every function of the path have no caller but the next one up: then
// the path is the only chain, and no other needs looking for.
bool Resolver::OneChain(const std::vector<Frame>& frames) const {
  for (const Frame& fr : frames) {
    const FuncInfo& here = infos_[static_cast<size_t>(fr.info)];
    size_t others = 0;
    for (int ci : CallerList(fr.info))
      if (infos_[static_cast<size_t>(ci)].fn != here.fn && ++others > 1) return false;
  }
  return true;
}

void Resolver::AddParam(const Name& name, const VarList::Key& key, FuncNode* f) {
  if (f->Params.Find(key) || f->Privates.Find(key)) return;
  run_.model.AddToVarList(name, f->NewParams);
  run_.model.AddToVarList(name, f->Params);
  ++f->amended;
}

void Resolver::PassOnChains() {
  for (auto& [f, name] : chain_pending_) AddParam(name, f);
  decltype(chain_pending_)().swap(chain_pending_);
}

// Every function above the user, breadth first over the callers, each once (by name, as the
// call stack counts them), up to the functions that hold the name: a parameter or a private
// (`kept`: a parameter that no earlier walk added), which end their chain. The others are
// entered; with `kept` off those that would hide the name are marked. chain_ lists them, the
// user first; chain_edges_ holds each call between two of them.
void Resolver::FollowChains(const VarList::Key& name, int start, bool kept, bool may_hide) {
  if (++chain_stamp_ == 0) {
    std::fill(chain_seen_.begin(), chain_seen_.end(), 0);
    chain_stamp_ = 1;
  }
  chain_.assign(1, start);
  chain_kind_.assign(1, kChainPlain);
  chain_edges_.clear();
  chain_seen_[static_cast<size_t>(infos_[start].key)] = chain_stamp_;
  chain_pos_[static_cast<size_t>(infos_[start].key)] = 0;
  for (size_t q = 0; q < chain_.size(); ++q) {
    if (chain_kind_[q] == kChainHolds) continue;
    const int x = chain_[q];
    EnsureCallers(x);
    const Callers callers = CallerList(x);
    for (size_t k = 0; k < callers.size(); ++k) {
      const int ci = callers[k];
      FuncNode* c = infos_[ci].fn;
      if (c == infos_[x].fn) continue;
      const size_t key = static_cast<size_t>(infos_[ci].key);
      if (chain_seen_[key] != chain_stamp_) {
        chain_seen_[key] = chain_stamp_;
        chain_pos_[key] = static_cast<int>(chain_.size());
        chain_.push_back(ci);
        uint8_t kind = kChainPlain;
        if (c->Privates.Find(name) ||
            (c->Params.Find(name) && !(kept && c->NewParams.Find(name))))
          kind = kChainHolds;
        else if (!kept && Hides(c, name, may_hide))
          kind = kChainHider;
        chain_kind_.push_back(kind);
      }
      chain_edges_.push_back({chain_pos_[key], static_cast<int>(q)});
    }
  }
}

// Marks in chain_reach_ the functions of chain_ that a chain from a holder reaches, through
// functions that pass the name on (a hider passes nothing). The position of the first hider
// so reached, or -1.
int Resolver::SpreadChains() {
  const size_t n = chain_.size();
  // The calls by calling function: chain_next_ [chain_first_[p], chain_first_[p + 1]).
  chain_first_.assign(n + 1, 0);
  for (const auto& e : chain_edges_) ++chain_first_[static_cast<size_t>(e.first) + 1];
  for (size_t p = 0; p < n; ++p) chain_first_[p + 1] += chain_first_[p];
  chain_next_.resize(chain_edges_.size());
  chain_fill_.assign(chain_first_.begin(), chain_first_.end() - 1);
  for (const auto& e : chain_edges_) chain_next_[static_cast<size_t>(chain_fill_[static_cast<size_t>(e.first)]++)] = e.second;
  chain_reach_.assign(n, 0);
  std::vector<int>& queue = chain_fill_;
  queue.clear();
  for (size_t p = 0; p < n; ++p)
    if (chain_kind_[p] == kChainHolds) {
      chain_reach_[p] = 1;
      queue.push_back(static_cast<int>(p));
    }
  for (size_t q = 0; q < queue.size(); ++q) {
    const size_t p = static_cast<size_t>(queue[q]);
    if (chain_kind_[p] == kChainHider) return static_cast<int>(p);
    for (int e = chain_first_[p]; e < chain_first_[p + 1]; ++e) {
      const size_t t = static_cast<size_t>(chain_next_[static_cast<size_t>(e)]);
      if (chain_reach_[t]) continue;
      chain_reach_[t] = 1;
      queue.push_back(static_cast<int>(t));
    }
  }
  return -1;
}

// TREEARGS off: the private of the declaring function becomes a static of its module,
// reached through PublicList (with a set/get function when used from another module).
//
// A static has one value, where each PRIVATE of a name is a variable of its own: when the
// name already stands for a static (another routine's private, or a PUBLIC), the two are
// one variable now, and both declarations are reported. Main's «PRIVATE x» read by Show and
// Edit's «PRIVATE x» read by Form give one static x, which Edit's assignments change for
// Main too.
//
// The declaring routine uses a static of its own module as it stands, a FOR counter or GET
// variable included: a cover local there would hide the static from the routines it calls.
// It needs one only when the static belongs to another module. A user in another module
// needs one for its GET or FOR.
void Resolver::MakeTreeStatic(ListKind ListType, VarNode* var, FuncNode* caller, FuncNode* user) {
  Model& m = run_.model;
  VarNode* priv = Model::VListElem(var->name, caller->Privates);
  if (const VarNode* before = Model::VListElem(var->name, m.PublicList)) {
    auto owner = tree_owner_.find(var->name.view());
    const FuncNode* other = owner == tree_owner_.end() ? nullptr : owner->second;
    if (other != caller) {
      const std::string with =
          other ? "merged: PRIVATE in " + other->name : "merged: PUBLIC of " + ModuleName(before->module);
      if (other && merge_reported_.emplace(var->name.view()).second) {
        const std::string back = "merged: PRIVATE in " + caller->name;
        run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", before->name.c_str(), other->name.c_str(),
                        ModuleName(before->module).c_str(), before->lineNo, back.c_str());
      }
      run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", priv->name.c_str(), caller->name.c_str(),
                      ModuleName(caller->module).c_str(), priv->lineNo, with.c_str());
    }
  } else {
    tree_owner_.emplace(var->name.view(), caller);
  }
  m.AddToVList(priv, m.PublicList);
  VarNode* pub = Model::VListElem(var->name, m.PublicList);
  bool outside = pub && pub->module != var->module;
  if (outside) pub->used_outside = 1;
  if (caller->module >= 0 && static_cast<size_t>(caller->module) < m.Modules.size())
    m.AddToVList(var, m.Modules[caller->module].TreeStatics);
  if (pub && pub->module != caller->module &&
      (Model::Contains(var->name, caller->ForVars) || Model::Contains(var->name, caller->GetVars)))
    m.AddToVList(var, caller->Epons);
  if (outside && ListType == ListKind::Lvalue) m.AddToVList(var, user->Epons);
  Model::DeleteFromList(priv, caller->Privates);
}

// ---- publics and externals ----

int Resolver::PublicResolve(VarNode* var, const VarList::Key& key) {
  Model& m = run_.model;
  if (m.Externs.Find(key) || m.RealPublics.Find(key)) return 1;
  VarNode* pub = m.PublicList.Find(key);
  if (!pub) return 0;
  if (pub->module != var->module) {
    pub->used_outside = 1;
    var->used_outside = 1;
  }
  pub->VarType = var->VarType;
  return 1;
}

NameScope Resolver::Scope(std::string_view name, int ModNo, VarNode** outside) const {
  const Model& m = run_.model;
  *outside = nullptr;
  if (Model::Contains(name, m.Externs)) return NameScope::SetGet;
  VarNode* pub = Model::VListElem(name, m.PublicList);
  if (!pub) return NameScope::None;
  if (pub->module == ModNo) return NameScope::OwnPublic;
  *outside = pub;
  return NameScope::SetGet;
}

NameScope Resolver::GetScope(std::string_view name, int ModNo) {
  VarNode* pub;
  const NameScope scope = Scope(name, ModNo, &pub);
  if (pub && !pub->used_outside) pub->used_outside = 1;
  return scope;
}

// ---- the resolution passes ----

const std::string& Resolver::ModuleName(int modn) const {
  static const std::string none;
  const auto& mods = run_.model.Modules;
  return modn >= 0 && static_cast<size_t>(modn) < mods.size() ? mods[modn].name : none;
}

bool Resolver::IsField(const VarNode* v) const {
  return v->Class != codes::kClassMemvar && run_.schemas.DBResolve(v->module, v->name) == DBName::Field;
}

void Resolver::ReportUndeclared(const VarNode* v, const char* listword, const FuncNode* f, int modn) {
  const std::string& mod = ModuleName(modn);
  run_.out.outstd("\nVar '%s' %s in function %s(%s line %d ) undeclared", v->name.c_str(), listword,
                  f->name.c_str(), mod.c_str(), v->lineNo);
  run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", v->name.c_str(), f->name.c_str(), mod.c_str(), v->lineNo,
                  "Variable undeclared");
}

void Resolver::MakeImplicitLocal(int modn, FuncNode* f, VarNode* v) {
  Model& m = run_.model;
  m.AddToVList(v, f->Privates);
  m.AddToVList(v, f->Implicits);
  NoteDeclared(v->name);
  // In a routine that calls itself an inner level's assignment is to the outer level's
  // variable: the assignment stays one of a memvar (a private of the routine that is no
  // LOCAL), which the routines it calls still receive as an added parameter. (With TREEARGS
  // off the name stays a memvar everywhere: KeepShadowedMemvars.)
  if (run_.cfg.TreeArgs && m.Reaches(f, f) && !Model::Contains(v->name, f->KeptPrivates)) {
    m.AddToVList(v, f->KeptPrivates);
    run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", v->name.c_str(), f->name.c_str(), ModuleName(modn).c_str(),
                    v->lineNo, "stays memvar: recursion");
  }
  run_.out.outstd("\nVar '%s' %s in function %s(%s line %d ) now local", v->name.c_str(), ListWord(ListKind::Assigned),
                  f->name.c_str(), ModuleName(modn).c_str(), v->lineNo);
}

void Resolver::ResolveChain(ListKind t, int modn, FuncNode* f, VarNode* v) {
  // A read of an implicit local that an assignment of f made is of f's own variable: a
  // caller's variable found for it would be f's parameter as well (TREEARGS on).
  const VarList::Key key(v->name);  // for every look-up of the name below
  const bool own = run_.cfg.TreeArgs && t == ListKind::Used && f->Privates.Find(key);
  if (!own && TreeResolve(t, modn, f, v, key)) return;
  if (PublicResolve(v, key)) return;
  if (IsField(v)) return;
  if (run_.cfg.ImplicitLocals) {
    // A name declared MEMVAR, or kept a memvar by a macro, stays a memvar.
    if (t == ListKind::Assigned && !f->Params.Find(key) && !f->DeclaresMemvar(key, run_.model.Modules) &&
        !run_.model.MacroMemvars.Find(key)) {
      if (deferring_ && AssignedAbove(f, v->name)) {
        waiting_.push_back({modn, f, v});
        waiting_of_[f].push_back(v);
        return;
      }
      MakeImplicitLocal(modn, f, v);
      return;
    }
    // An implicit local made from an assignment of the same function is no finding.
    if (Model::Contains(v->name, f->Privates)) return;
  }
  if (run_.cfg.TreeArgs) {
    std::vector<const FuncNode*>& users = memvar_uses_[std::string(v->name.view())];
    if (users.empty() || users.back() != f) users.push_back(f);
  }
  ReportUndeclared(v, ListWord(t), f, modn);
}

// ---- assignments that wait for their callers ----

void Resolver::CountPending() {
  pending_.clear();
  for (const ModuleType& mod : run_.model.Modules)
    for (const FuncNode* f : mod.FuncList)
      for (const VarNode* v : f->Assigns) ++pending_[std::string(v->name.view())];
}

void Resolver::Resolved(std::string_view name) {
  auto it = pending_.find(name);
  if (it != pending_.end() && it->second > 0) --it->second;
}

// A function whose assignments are still to be resolved holds them in Assigns; one whose
// assignment waits holds it in waiting_of_.
bool Resolver::Pending(const FuncNode* g, std::string_view name) const {
  if (g->Assigns.Find(name)) return true;
  auto it = waiting_of_.find(g);
  if (it == waiting_of_.end()) return false;
  for (const VarNode* v : it->second)
    if (EqualsNoCase(v->name, name)) return true;
  return false;
}

// Inner, defined before Outer, assigns nHold; Outer assigns nHold and calls Inner. Inner's
// assignment is reached first and no caller declares nHold yet: it waits, Outer's becomes a
// local, and Inner's then resolves to it through the call tree, as it does when Outer comes
// first. A name that no other function has still to resolve needs no walk.
bool Resolver::AssignedAbove(FuncNode* f, std::string_view name) {
  auto it = pending_.find(name);
  if (it == pending_.end() || it->second <= 1) return false;
  const int start = Info(f);
  if (++seen_stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    seen_stamp_ = 1;
  }
  seen_[infos_[start].key] = seen_stamp_;
  std::vector<int>& queue = expanded_;
  queue.assign(1, start);
  for (size_t q = 0; q < queue.size(); ++q) {
    EnsureCallers(queue[q]);
    const Callers callers = CallerList(queue[q]);
    for (size_t k = 0; k < callers.size(); ++k) {
      const int ci = callers[k];
      if (seen_[infos_[ci].key] == seen_stamp_) continue;
      seen_[infos_[ci].key] = seen_stamp_;
      if (Pending(infos_[ci].fn, name)) return true;
      queue.push_back(ci);
    }
  }
  return false;
}

// Every waiting assignment is first resolved as far as the call tree, the publics and the
// fields go; only then do the rest become locals, all of them, so that which of two routines
// that call each other owns the name does not depend on which came first. Those locals keep
// what they are assigned to themselves, where S87 shares it with the calling routine: each
// gets a report line.
void Resolver::ResolveWaiting() {
  deferring_ = false;
  std::vector<Waiting> left;
  for (const Waiting& w : waiting_) {
    const VarList::Key key(w.v->name);
    if (TreeResolve(ListKind::Assigned, w.modn, w.f, w.v, key) || PublicResolve(w.v, key) || IsField(w.v)) continue;
    left.push_back(w);
  }
  for (const Waiting& w : left) {
    MakeImplicitLocal(w.modn, w.f, w.v);
    run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", w.v->name.c_str(), w.f->name.c_str(), ModuleName(w.modn).c_str(),
                    w.v->lineNo, "local, callers assign too");
  }
  for (const Waiting& w : waiting_) run_.model.ReleaseVar(w.v);
  waiting_.clear();
  waiting_of_.clear();
  pending_.clear();
}

// A public that a macro keeps a memory variable stays PUBLIC, as if the publics file named
// it: it leaves PublicList (no static, no set/get function) for RealPublics. A private of such
// a name stays PRIVATE in every routine that declares it (its KeptPrivates): it becomes no
// LOCAL and no inherited static, and callees reach it as a memvar.
void Resolver::KeepMacroMemvars() {
  Model& m = run_.model;
  KeepMacroTexts();
  if (m.MacroMemvars.empty()) return;
  // The publics move in one go: a removal drops the list's index, so that removing each one
  // where it is found would rebuild the index of every public for the next look-up. The kept
  // names are distinct, so each finds the record it would find after the earlier removals,
  // and the records left in PublicList keep their order.
  std::vector<const VarNode*> moved;
  for (const VarNode* k : m.MacroMemvars) {
    VarNode* pub = Model::VListElem(k->name, m.PublicList);
    if (!pub) continue;
    moved.push_back(pub);
    m.AddToVList(pub, m.RealPublics);
  }
  if (!moved.empty()) {
    std::sort(moved.begin(), moved.end(), std::less<const VarNode*>());
    m.PublicList.Filter([&](const VarNode* v) {
      return !std::binary_search(moved.begin(), moved.end(), v, std::less<const VarNode*>());
    });
  }
  // A routine whose privates' mask bits meet none of the kept names' holds none of them.
  const uint32_t kept_bits = m.MacroMemvars.bits();
  for (ModuleType& mod : m.Modules)
    for (FuncNode* f : mod.FuncList)
      if (f->Privates.bits() & kept_bits)
        for (VarNode* p : f->Privates)
          if (m.KeepsMemvar(p->name)) m.AddToVList(p, f->KeptPrivates);
}

template <class Stop, class Climb>
bool Resolver::CallersOf(FuncNode* f, std::vector<int>& chain, Stop stop, Climb climb) {
  const int start = Info(f);
  if (++seen_stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    seen_stamp_ = 1;
  }
  seen_[infos_[start].key] = seen_stamp_;
  chain.assign(1, start);
  for (size_t q = 0; q < chain.size(); ++q) {
    if (stop(infos_[chain[q]].fn)) return true;
    if (q > 0 && !climb(chain[q])) continue;
    EnsureCallers(chain[q]);
    const Callers callers = CallerList(chain[q]);
    for (size_t k = 0; k < callers.size(); ++k) {
      const int ci = callers[k];
      if (seen_[infos_[ci].key] == seen_stamp_) continue;
      seen_[infos_[ci].key] = seen_stamp_;
      chain.push_back(ci);
    }
  }
  return false;
}

// A macro that evaluates a variable's text («SET FILTER TO &cCond») reaches the variables
// that text names only as memory variables. Where the text is in sight, in the string
// constants assigned to the macro's variable in the macro's routine or in the routines that
// call it (at any distance), each name there that the routine sees in S87 (a private,
// parameter or, IMPLICITLOCALS=YES, undeclared assignment of one of those routines, or a
// PUBLIC) stays a memory variable:
//   Main:  PRIVATE nAmt, nLimit, cCond     Show:  SET FILTER TO &cCond
//          cCond = "nAmt > nLimit"
//          DO Show
// keeps nAmt and nLimit PRIVATE in Main. A macro whose variable is also assigned anything
// else there, or is a parameter there, or is assigned no constant, or a macro joined to other
// text («v&cSfx»), is left for ReportHiddenMacros.
//
// What a macro finds depends only on the texts assigned in its routine and its callers. Once
// a macro of a variable has been looked at in a routine and every text found there keeps all
// its names already, the routine's finding (some text, some other assignment) is noted for
// that variable: a later macro of it in a routine that routine calls takes the note instead of
// walking on through the routine's callers, whose texts could keep nothing more.
void Resolver::KeepMacroTexts() {
  Model& m = run_.model;
  hidden_.clear();
  // The macros' variables, each with the assignments of every routine in model order: the
  // routine's key (KeyOf) and the text, empty for any other assignment. `by_key` orders them
  // by key when a macro's callers are fewer than the assignments and are looked up instead;
  // those of key k are by_key[key_first[k] .. key_first[k + 1]). `done` marks a text whose
  // names all stay memvars already or are seen by no routine: no macro can make it keep more.
  struct Assigned {
    int key;
    Name text;
  };
  // A routine's note for a variable (by key, in Texts::seen): every text its macros reach
  // keeps all its names (kSettled), and whether they reach a text, another assignment.
  enum : uint8_t { kSettled = 1, kSeesText = 2, kSeesOther = 4 };
  struct Texts {
    std::vector<Assigned> all;
    std::vector<uint32_t> by_key;
    std::vector<uint32_t> key_first;
    std::vector<uint8_t> done;
    std::vector<uint8_t> seen;  // the routines' notes, by key
    int only_key = -1;  // the key of every assignment when one routine holds them all, else -2
    uint8_t note(int key) const { return static_cast<size_t>(key) < seen.size() ? seen[static_cast<size_t>(key)] : 0; }
  };
  std::unordered_map<std::string_view, Texts, NoCaseHash, NoCaseEqual> of;
  // Applications have few macro variables and many assignments and parameters: a routine
  // whose texts' bits (FuncNode::TextBit) meet none of theirs, a name whose length no macro
  // variable has, or a parameter list whose mask bits none has, is passed over without a
  // look-up.
  uint64_t of_lengths = 0;
  uint32_t of_bits = 0;
  uint32_t of_text_bits = 0;
  auto length_bit = [](std::string_view n) { return uint64_t{1} << std::min<size_t>(n.size(), 63); };
  for (const ModuleType& mod : m.Modules)
    for (const FuncNode* f : mod.FuncList)
      for (const MacroUse& u : f->Macros)
        if (!u.joined)
          ForEachMacroName(u.word, [&](std::string_view n) {
            if (!of.try_emplace(n).second) return;
            of_lengths |= length_bit(n);
            of_bits |= VarList::Key(n).bit;
            of_text_bits |= FuncNode::TextBit(n);
          });
  for (const ModuleType& mod : m.Modules)
    for (FuncNode* f : mod.FuncList) {
      if (!of.empty()) {
        int key = -1;
        auto add = [&](std::string_view var, Name&& text) {
          if ((of_lengths & length_bit(var)) == 0) return;
          auto it = of.find(var);
          if (it == of.end()) return;
          if (key < 0) key = infos_[Info(f)].key;
          Texts& ts = it->second;
          ts.only_key = ts.all.empty() || ts.only_key == key ? key : -2;
          ts.all.push_back({key, std::move(text)});
        };
        // The texts move: the list goes right after.
        if ((f->texts_bits & of_text_bits) && static_cast<size_t>(f->texts_first) + f->texts_count <= m.Texts.size())
          for (uint32_t k = 0; k < f->texts_count; ++k) {
            TextAssign& t = m.Texts[f->texts_first + k];
            add(t.var, std::move(t.text));
          }
        // A parameter's text comes from the caller's argument.
        if (f->Params.bits() & of_bits)
          for (const VarNode* p : f->Params) add(p->name, Name());
      }
      f->texts_count = 0;
    }
  std::vector<TextAssign>().swap(m.Texts);
  std::vector<int> chain;       // f and the callers a macro's texts are sought in
  std::vector<int> full_chain;  // f and all its callers, for the names its macros reach
  std::vector<uint32_t> found;
  // The names a routine's macros were found to reach or not, for the routine's chain.
  std::unordered_map<std::string_view, bool, NoCaseHash, NoCaseEqual> reach;
  for (const ModuleType& mod : m.Modules)
    for (FuncNode* f : mod.FuncList) {
      if (f->Macros.empty()) continue;
      // The callers are walked only when a macro needs them: most macros take the text their
      // own routine assigns, of a name their routine declares.
      const int own = infos_[Info(f)].key;
      bool walked = false;
      auto walk = [&] {
        if (!walked) CallersOf(f, full_chain, [](const FuncNode*) { return false; });
        walked = true;
      };
      reach.clear();
      auto reaches = [&](std::string_view n, const VarList::Key& k) {
        auto [it, added] = reach.try_emplace(n, false);
        if (!added) return it->second;
        auto declares = [&](const FuncNode* h) { return h->Privates.Find(k) || h->Params.Find(k) || h->Assigns.Find(k); };
        bool seen = m.PublicList.Find(k) != nullptr || declares(f);
        if (!seen && (MaybeDeclared(k) || run_.cfg.ImplicitLocals)) {
          walk();
          for (int x : full_chain)
            if (declares(infos_[x].fn)) {
              seen = true;
              break;
            }
        }
        return it->second = seen;
      };
      // A name that no routine declares and that is no PUBLIC is seen by no macro's routine
      // (IMPLICITLOCALS=YES: unless some routine assigns it): a text of such names is as good
      // as kept.
      auto never_seen = [&](const VarList::Key& k) {
        return !run_.cfg.ImplicitLocals && !m.PublicList.Find(k) && !MaybeDeclared(k);
      };
      for (const MacroUse& u : f->Macros) {
        bool text = false;
        bool other = u.joined;
        if (!u.joined) {
          std::string_view var;
          ForEachMacroName(u.word, [&](std::string_view n) { var = n; });
          Texts& ts = of[var];
          const uint8_t mine = ts.note(own);
          if (mine & kSettled) {
            if ((mine & kSeesOther) || !(mine & kSeesText)) hidden_.push_back({f, u});
            continue;
          }
          // The assignments of f and its callers, in model order: each assignment is looked at,
          // or, when the callers are far fewer, each caller's are looked up. The walk stops at
          // a caller with a note: its texts and its callers' keep nothing more.
          found.clear();
          uint8_t noted = 0;
          if (ts.only_key == own) {
            for (uint32_t k = 0; k < ts.all.size(); ++k) found.push_back(k);
          } else if (!ts.all.empty()) {
            CallersOf(f, chain, [](const FuncNode*) { return false; }, [&](int x) {
              const uint8_t n = ts.note(infos_[x].key);
              if (!(n & kSettled)) return true;
              noted |= n;
              return false;
            });
            if (chain.size() * 4 >= ts.all.size()) {
              for (uint32_t k = 0; k < ts.all.size(); ++k)
                if (seen_[ts.all[k].key] == seen_stamp_) found.push_back(k);
            } else {
              if (ts.by_key.empty()) {
                int top = 0;
                for (uint32_t k = 0; k < ts.all.size(); ++k) {
                  ts.by_key.push_back(k);
                  top = std::max(top, ts.all[k].key);
                }
                std::stable_sort(ts.by_key.begin(), ts.by_key.end(),
                                 [&](uint32_t a, uint32_t b) { return ts.all[a].key < ts.all[b].key; });
                ts.key_first.assign(static_cast<size_t>(top) + 2, 0);
                for (const Assigned& a : ts.all) ++ts.key_first[static_cast<size_t>(a.key) + 1];
                for (size_t k = 1; k < ts.key_first.size(); ++k) ts.key_first[k] += ts.key_first[k - 1];
              }
              for (int x : chain) {
                // A routine entered after the assignments were gathered has a key beyond them.
                const size_t key = static_cast<size_t>(infos_[x].key);
                if (key + 1 >= ts.key_first.size()) continue;
                for (uint32_t p = ts.key_first[key]; p < ts.key_first[key + 1]; ++p) found.push_back(ts.by_key[p]);
              }
              std::sort(found.begin(), found.end());
            }
          }
          if (ts.done.size() < ts.all.size()) ts.done.resize(ts.all.size());
          bool settled = true;
          for (uint32_t k : found) {
            const Name& t = ts.all[k].text;
            if (t.empty()) {
              other = true;
              continue;
            }
            text = true;
            if (ts.done[k]) continue;
            bool all_kept = true;
            ForEachTextName(t.view(), [&](std::string_view n) {
              const VarList::Key k(n);  // KeepsMemvar by the key, before and after
              if (m.MacroMemvars.Find(k)) return;
              if (reaches(n, k)) KeepTextName(n, f, u);
              all_kept = all_kept && (m.MacroMemvars.Find(k) || never_seen(k));
            });
            ts.done[k] = all_kept;
            settled = settled && all_kept;
          }
          other = other || (noted & kSeesOther);
          text = text || (noted & kSeesText);
          if (settled) {
            if (ts.seen.size() <= static_cast<size_t>(own)) ts.seen.resize(seen_.size());
            ts.seen[static_cast<size_t>(own)] = kSettled | (text ? kSeesText : 0) | (other ? kSeesOther : 0);
          }
        }
        if (other || !text) hidden_.push_back({f, u});
      }
    }
}

void Resolver::KeepTextName(std::string_view name, const FuncNode* f, const MacroUse& u) {
  Model& m = run_.model;
  VarNode* v = m.AddToVarList(m.Intern(name), m.MacroMemvars);
  if (!v) return;
  v->module = static_cast<int16_t>(f->module);
  v->lineNo = u.line;
  const std::string n(name);
  const std::string& mod = ModuleName(f->module);
  run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", n.c_str(), f->name.c_str(), mod.c_str(), u.line,
                  "Macro keeps memvar");
  run_.out.outstd("\nVar '%s' in function %s(%s line %d ) named by a macro: stays a memvar", n.c_str(),
                  f->name.c_str(), mod.c_str(), u.line);
}

bool Resolver::ConvertsOwn(const FuncNode* f) const {
  for (const VarNode* p : f->Privates)
    if (!EqualsNoCase(p->name, "GetList") && !f->KeptPrivates.Find(p->name)) return true;
  if (run_.model.MemvarParams(f)) return false;
  for (const VarNode* p : f->Params)
    if (!f->NewParams.Find(p->name)) return true;
  return false;
}

// A macro whose text resolution could not see may name any variable its routine sees in
// S87. When one of them is no memory variable after the conversion (a LOCAL of the routine
// or of a routine that calls it, a PUBLIC made a static), the macro is reported, "Macro may
// name LOCAL": the conversion may change what it does.
void Resolver::ReportHiddenMacros() {
  if (hidden_.empty()) return;
  ResetCaches();
  Model& m = run_.model;
  bool statics = false;  // a PUBLIC, or with TREEARGS=NO a private, that became a static
  for (const VarNode* p : m.PublicList)
    if (!m.Externs.Find(p->name)) statics = true;
  std::vector<int> chain;
  const FuncNode* last = nullptr;
  bool converted = false;
  for (const HiddenMacro& h : hidden_) {
    if (h.f != last) {
      last = h.f;
      converted = statics || CallersOf(h.f, chain, [this](const FuncNode* g) { return ConvertsOwn(g); });
    }
    if (!converted) continue;
    const std::string w(h.use.word.view());
    const std::string& mod = ModuleName(h.f->module);
    run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", w.c_str(), h.f->name.c_str(), mod.c_str(), h.use.line,
                    "Macro may name LOCAL");
    run_.out.outstd("\nMacro '%s' in function %s(%s line %d ) may name a variable that is no memvar now", w.c_str(),
                    h.f->name.c_str(), mod.c_str(), h.use.line);
  }
  hidden_.clear();
  ReleaseCaches();
}

// TREEARGS off, a private that a callee uses becomes one static of its module. A static has
// one value where S87 has a variable for each PRIVATE statement run, so that conversion
// changes what the program does when
//   * two routines declare the name (PRIVATE or PARAMETERS), or one does and a PUBLIC (one
//     the publics file keeps PUBLIC too) or an undeclared assignment of a routine that
//     nothing calls has it: Main's «PRIVATE x» read by Show and Edit's «PRIVATE x» read by
//     Form would be one static, so that Edit's «x = 1» changed Main's x as well;
//   * a routine that calls itself declares it: an inner level's value would outlive its
//     return;
//   * with IMPLICITLOCALS on, a routine that calls itself assigns it undeclared: each level's
//     implicit local would be new, where S87's inner level assigns the outer level's variable.
// Such a name stays a memory variable everywhere (MacroMemvars): its privates stay PRIVATE,
// its parameters PARAMETERS, its PUBLIC PUBLIC, and every use reads it as S87 does. Only a
// name that some routine uses without declaring it is affected: a private no callee sees
// still becomes a LOCAL. The record of each name is its first declaration, reported there.
void Resolver::KeepShadowedMemvars() {
  // With TREEARGS on a callee receives each caller's private as a parameter of its own
  // (MakeImplicitLocal keeps a recursive routine's implicit locals memvars there).
  if (run_.cfg.TreeArgs) return;
  const bool tree = false;
  Model& m = run_.model;
  struct Seen {
    int binds = 0;            // PRIVATE and PARAMETERS statements, a PUBLIC, a root assignment
    bool inherited = false;   // used by a routine that does not declare it
    bool recursive = false;   // declared, or assigned undeclared, by a routine calling itself
    const VarNode* first = nullptr;
    const FuncNode* owner = nullptr;
    const VarNode* root = nullptr;  // an undeclared use in a routine that nothing calls
    const FuncNode* root_owner = nullptr;
    const VarNode* assigned = nullptr;  // an implicit local of a routine calling itself
    const FuncNode* assigner = nullptr;
  };
  std::unordered_map<std::string_view, Seen, NoCaseHash, NoCaseEqual> seen;
  // Undeclared assignments of routines that something calls (IMPLICITLOCALS on).
  std::vector<std::pair<const VarNode*, FuncNode*>> below;
  auto bind = [&](const VarNode* v, const FuncNode* f) -> Seen& {
    Seen& s = seen[v->name.view()];
    ++s.binds;
    if (!s.first) {
      s.first = v;
      s.owner = f;
    }
    return s;
  };
  for (const ModuleType& mod : m.Modules)
    for (FuncNode* f : mod.FuncList) {
      const bool self = m.Reaches(f, f);
      for (const VarNode* v : f->Privates) bind(v, f).recursive |= self;
      for (const VarNode* v : f->Params) bind(v, f).recursive |= self;
      const bool root = f->CalledBy.names.empty();
      for (const VarList* l : {&f->Used, &f->Assigns})
        for (const VarNode* v : *l) {
          if (f->Privates.Find(v->name) || f->Params.Find(v->name)) continue;
          // An undeclared assignment of a routine that nothing calls makes a private of it
          // (with IMPLICITLOCALS off Used holds the assignments too): one binding for the
          // routine, unless a PUBLIC of the name is what it assigns.
          Seen& s = seen[v->name.view()];
          s.inherited = true;
          if (root && !s.root) {
            s.root = v;
            s.root_owner = f;
          }
          if (self && l == &f->Assigns && run_.cfg.ImplicitLocals && !s.assigned) {
            s.assigned = v;
            s.assigner = f;
          }
          if (!root && l == &f->Assigns) below.push_back({v, f});
        }
    }
  for (const VarList* l : {&m.PublicList, &m.RealPublics})
    for (const VarNode* v : *l) bind(v, nullptr);
  // With IMPLICITLOCALS on, an undeclared assignment of a called routine makes a private of
  // its own as well when no routine above it (at any distance) declares or assigns the name:
  // R2's «nU30 = 1» beside R4's «PRIVATE nU30», both called from Main, are two variables.
  // One that a caller has is that caller's variable, no binding. Once a name has two
  // bindings the rest need no walk.
  std::vector<int> chain;
  for (const auto& [v, f] : below) {
    const std::string_view n = v->name.view();
    Seen& s = seen[n];
    if (s.binds >= 2 || m.PublicList.Find(n) || m.RealPublics.Find(n)) continue;
    const FuncNode* self = f;
    if (CallersOf(f, chain, [&](const FuncNode* g) {
          return g != self && (g->Privates.Find(n) || g->Params.Find(n) || g->Assigns.Find(n));
        }))
      continue;
    ++s.binds;
    if (!s.first) {
      s.first = v;
      s.owner = f;
    }
  }
  // A PUBLIC is what an undeclared assignment of its name assigns.
  for (auto& [name, s] : seen) {
    if (m.PublicList.Find(name) || m.RealPublics.Find(name)) continue;
    if (s.root) {
      ++s.binds;
      if (!s.first) {
        s.first = s.root;
        s.owner = s.root_owner;
      }
    }
    if (s.assigned) {
      s.recursive = true;
      if (tree || !s.first) {
        s.first = s.assigned;
        s.owner = s.assigner;
      }
    }
  }
  std::vector<std::pair<const VarNode*, const Seen*>> kept;
  for (const auto& [name, s] : seen)
    if (tree ? s.assigned && s.recursive : s.inherited && s.first && (s.binds >= 2 || s.recursive))
      if (!m.KeepsMemvar(name)) kept.push_back({s.first, &s});
  // In the order of the sources, so that the report does not depend on the hashing.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    const std::string_view an = a.first->name.view(), bn = b.first->name.view();
    return std::tie(a.first->module, a.first->lineNo, an) < std::tie(b.first->module, b.first->lineNo, bn);
  });
  for (const auto& [v, s] : kept) {
    VarNode* rec = m.AddToVarList(v->name, m.MacroMemvars);
    if (!rec) continue;
    rec->module = v->module;
    rec->lineNo = v->lineNo;
    const char* why = s->recursive ? "stays memvar: recursion" : "stays memvar: declared twice";
    run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", v->name.c_str(), s->owner ? s->owner->name.c_str() : "PUBLIC",
                    ModuleName(v->module).c_str(), v->lineNo, why);
  }
}

void Resolver::ResolveVars() {
  ResetCaches();
  tree_owner_.clear();
  merge_reported_.clear();
  memvar_uses_.clear();
  Model& m = run_.model;
  deferring_ = run_.cfg.ImplicitLocals != 0;
  if (deferring_) CountPending();
  KeepShadowedMemvars();
  KeepMacroMemvars();
  // First every assignment of every module, so that implicit locals exist before the reads
  // are walked: a called function that reads one resolves it to the assigning caller.
  std::vector<VarNode*> vars;  // a copy of the list being resolved, one block for all
  for (size_t i = 0; i < m.Modules.size(); ++i) {
    run_.out.PutStd({"\nModule : ", m.Modules[i].name});
    for (FuncNode* f : m.Modules[i].FuncList) {
      run_.out.PutStd({"\n    Function: ", f->name});
      vars.assign(f->Assigns.begin(), f->Assigns.end());
      for (VarNode* v : vars) {
        const size_t waited = waiting_.size();
        ResolveChain(ListKind::Assigned, static_cast<int>(i), f, v);
        if (waiting_.size() > waited)
          f->Assigns.Remove(v->name);  // kept by waiting_ until it is resolved
        else if (deferring_)
          Resolved(v->name);
      }
      m.DeleteList(f->Assigns);
      for (const VarNode* v : f->Fields)
        if (run_.schemas.DBResolve(static_cast<int>(i), v->name) != DBName::Field)
          ReportUndeclared(v, ListWord(ListKind::Used), f, static_cast<int>(i));
    }
  }
  ResolveWaiting();
  for (size_t i = 0; i < m.Modules.size(); ++i) {
    run_.out.PutStd({"\nModule : ", m.Modules[i].name});
    for (FuncNode* f : m.Modules[i].FuncList) {
      run_.out.PutStd({"\n    Function: ", f->name});
      vars.assign(f->Used.begin(), f->Used.end());
      for (VarNode* v : vars) ResolveChain(ListKind::Used, static_cast<int>(i), f, v);
      m.DeleteList(f->Used);
      m.DeleteList(f->MacroVars);
    }
  }
  caches_from_vars_ = true;
}

// TREEARGS on, a routine that receives a caller's private as an added parameter is passed
// it by every caller that holds it. A caller that holds none passed NIL, where S87 reads
// whatever memvar of the name that caller sees: a PUBLIC, or the private an undeclared
// assignment made in it or in a routine above it. Main's «PUBLIC gcA» and Edit's
// «PRIVATE gcA» both call Show, which reads gcA: Show( gcA ) is called with Edit's local
// and, from Main, with the public, which Main's module holds as its static gcA. Such a
// caller passes the name as it stands (PassedMemvars). A caller in another module than the
// public's cannot name the static: the public stays PUBLIC, reported at its declaration,
// "stays PUBLIC: passed by Main". The memvar of an undeclared assignment is passed only
// where such a use stands at or above the caller; a caller under no such use still
// passes NIL, for it may have no memvar to pass.
void Resolver::PassMemvars() {
  if (!run_.cfg.TreeArgs) return;
  Model& m = run_.model;
  std::vector<int> chain;
  std::vector<VarNode*> kept;
  std::vector<const VarNode*> candidates;
  // The names that can be passed as memvars: the publics, and the names with memvar uses
  // that are no EXTERNAL. KeepPublic below moves a public from one list to the other, which
  // leaves that so.
  uint32_t name_bits = m.RealPublics.bits() | m.PublicList.bits();
  for (const auto& entry : memvar_uses_)
    if (!m.Externs.Find(entry.first)) name_bits |= VarList::BitOf(entry.first);
  if (name_bits == 0) return;
  auto passable = [&](const VarList::Key& key) {
    if (m.RealPublics.Find(key) || m.PublicList.Find(key)) return true;
    return !m.Externs.Find(key) && memvar_uses_.count(key.name) != 0;
  };
  // Looked up, not walked: the users of a name in address order, sorted when first needed.
  std::unordered_set<const std::vector<const FuncNode*>*> sorted;
  for (const ModuleType& mod : m.Modules)
    for (FuncNode* f : mod.FuncList) {
      if ((f->NewParams.bits() & name_bits) == 0) continue;
      // Only a name that is a public or has memvar uses can be passed as a memvar (moving a
      // public between the lists below leaves that so): the others need no look at the callers.
      // A name whose mask bit none of them has is none of them: most are passed over by it,
      // without a look-up.
      candidates.clear();
      for (const VarNode* p : f->NewParams)
        if ((VarList::BitOf(p->name) & name_bits) && passable(VarList::Key(p->name))) candidates.push_back(p);
      if (candidates.empty()) continue;
      const int fi = Info(f);
      EnsureCallers(fi);
      // CallersOf below fills lists: the view is taken again for each caller.
      for (size_t k = 0; k < CallerList(fi).size(); ++k) {
        FuncNode* c = infos_[static_cast<size_t>(CallerList(fi)[k])].fn;
        if (c == f) continue;
        for (const VarNode* p : candidates) {
          const VarList::Key key(p->name);
          if (c->Privates.Find(key) || c->Params.Find(key) || c->PassedMemvars.Find(key) || OwnsLocal(c, key))
            continue;
          bool memvar = m.RealPublics.Find(key) != nullptr;
          if (VarNode* pub = m.PublicList.Find(key)) {
            memvar = true;
            if (pub->module != c->module) {
              run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", pub->name.c_str(), "PUBLIC",
                              ModuleName(pub->module).c_str(), pub->lineNo, ("stays PUBLIC: passed by " + c->name).c_str());
              KeepPublic(pub);
            }
          } else if (!memvar && !m.Externs.Find(key)) {
            auto it = memvar_uses_.find(p->name.view());
            if (it != memvar_uses_.end()) {
              std::vector<const FuncNode*>& users = it->second;
              if (sorted.insert(&users).second) std::sort(users.begin(), users.end(), std::less<const FuncNode*>());
              memvar = CallersOf(c, chain, [&](const FuncNode* g) {
                return std::binary_search(users.begin(), users.end(), g, std::less<const FuncNode*>());
              });
            }
          }
          if (memvar) m.AddToVarList(p->name, c->PassedMemvars);
        }
      }
    }
}

// A public becomes a static of its module, and in that module's routines the static hides a
// memvar of its name from the compiler: in Show, which receives all its parameters by
// PARAMETERS (a macro keeps one of them a memvar) and gnA among them as an added one, gnA
// would still be the module's static, not what the caller passed. The same holds for a
// private of the name that stays PRIVATE. Such a public stays PUBLIC, reported at its
// declaration: "stays PUBLIC: PARAMETERS in Show" (or PRIVATE in ...).
void Resolver::KeepPublicsBesideMemvars() {
  Model& m = run_.model;
  if (m.PublicList.empty()) return;
  // The publics that a look-up of their name finds, by module: a routine that has none of
  // its module's among its parameters and kept privates is passed over (KeepPublic only
  // takes publics out of the list, so the set only shrinks while the loop runs).
  std::vector<std::vector<const VarNode*>> own(m.Modules.size());
  for (const VarNode* pub : m.PublicList)
    if (pub->module >= 0 && static_cast<size_t>(pub->module) < own.size() && m.PublicList.Find(pub->name) == pub)
      own[static_cast<size_t>(pub->module)].push_back(pub);
  for (const ModuleType& mod : m.Modules)
    for (const FuncNode* f : mod.FuncList) {
      if (f->module < 0 || static_cast<size_t>(f->module) >= own.size()) continue;
      bool any = false;
      for (const VarNode* pub : own[static_cast<size_t>(f->module)]) {
        const VarList::Key key(pub->name);
        if (f->Params.Find(key) || f->KeptPrivates.Find(key)) {
          any = true;
          break;
        }
      }
      if (!any) continue;
      const bool params = m.MemvarParams(f);
      if (!params && f->KeptPrivates.empty()) continue;
      for (const VarList* l : {&f->Params, &f->KeptPrivates}) {
        if (l == &f->Params && !params) continue;
        for (const VarNode* v : *l) {
          VarNode* pub = m.PublicList.Find(v->name);
          if (!pub || pub->module != f->module) continue;
          const std::string why = std::string(l == &f->Params ? "stays PUBLIC: PARAMETERS in " : "stays PUBLIC: PRIVATE in ") + f->name;
          run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", pub->name.c_str(), "PUBLIC", ModuleName(pub->module).c_str(),
                          pub->lineNo, why.c_str());
          KeepPublic(pub);
        }
      }
    }
}

// A public that stays PUBLIC after the walks: a GET or FOR on it needs no cover local (a
// GET on a public of its own module made no static either).
void Resolver::KeepPublic(VarNode* pub) {
  Model& m = run_.model;
  const VarList::Key key(pub->name);
  for (ModuleType& mod : m.Modules)
    for (FuncNode* f : mod.FuncList)
      if (const VarNode* e = f->Epons.Find(key)) Model::DeleteFromList(e, f->Epons);
  if (pub->module >= 0 && static_cast<size_t>(pub->module) < m.Modules.size()) {
    VarList& statics = m.Modules[static_cast<size_t>(pub->module)].Statics;
    const VarNode* s = statics.Find(key);
    if (s && s->lineNo == 0) Model::DeleteFromList(s, statics);
  }
  Model::DeleteFromList(pub, m.PublicList);
  m.AddToVList(pub, m.RealPublics);
}

// A GET or FOR variable that f declares LOCAL or STATIC (or its module STATIC) is f's own:
// no caller, public or cover local has a part in it.
bool Resolver::OwnsLocal(const FuncNode* f, const VarList::Key& name) const {
  const char* own = OwnVariable(f, name);
  return own && own != kMemvarWord;
}

void Resolver::ResolveLvals() {
  // Right after ResolveVars the call graph is the one its caches describe, and the
  // declared names are a superset of those a fresh count would find (a private made a
  // static leaves its name behind): a name no function declares is then walked in vain
  // instead of being counted out, with the same outcome (BigReach).
  if (!caches_from_vars_) ResetCaches();
  caches_from_vars_ = false;
  Model& m = run_.model;
  std::vector<VarNode*> vars;  // a copy of the list being resolved, one block for all
  for (size_t mi = 0; mi < m.Modules.size(); ++mi) {
    int i = static_cast<int>(mi);
    run_.out.PutStd({"\nModule : ", m.Modules[mi].name});
    for (FuncNode* f : m.Modules[mi].FuncList) {
      run_.out.PutStd({"\n    Function: ", f->name});
      vars.assign(f->GetVars.begin(), f->GetVars.end());
      for (VarNode* v : vars) {
        const VarList::Key key(v->name);  // for the look-ups of the name up to the walk's
        if (OwnsLocal(f, key)) continue;
        PublicResolve(v, key);
        if (f->Privates.Find(key) || f->Params.Find(key)) continue;
        if (TreeResolve(ListKind::Lvalue, i, f, v, key)) continue;
        // A public kept PUBLIC (publics file, or an earlier GET) needs nothing in a GET.
        if (m.RealPublics.Find(key)) continue;
        switch (GetScope(v->name, i)) {
          case NameScope::SetGet:
            if (run_.cfg.PublicGets == 1) {
              m.RegisterFix(i, f);
              m.AddToVarList(v->name, f->Epons);
              run_.out.outlog(">PUBLIC GET    : %-15s%-15s%6d %-25s\n", f->name.c_str(), m.Modules[mi].name.c_str(),
                              v->lineNo, v->name.c_str());
              run_.out.outstd("\nPUBLIC GET Var. '%s'. Function %s line %d", v->name.c_str(), f->name.c_str(),
                              v->lineNo);
            } else {
              Model::DeleteFromList(v, m.PublicList);
              m.AddToVList(v, m.RealPublics);
            }
            break;
          case NameScope::OwnPublic:
            m.AddToVarList(v->name, m.Modules[mi].Statics);
            break;
          default:
            run_.out.outstd("\nPUBLIC GET Var. '%s'. Function %s line %d", v->name.c_str(), f->name.c_str(),
                            v->lineNo);
            run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", v->name.c_str(), f->name.c_str(),
                            m.Modules[mi].name.c_str(), v->lineNo, "GET var unresolved");
            break;
        }
      }
      vars.assign(f->ForVars.begin(), f->ForVars.end());
      for (VarNode* v : vars) {
        const VarList::Key key(v->name);
        if (OwnsLocal(f, key)) continue;
        PublicResolve(v, key);
        if (f->Privates.Find(key) || f->Params.Find(key)) continue;
        if (TreeResolve(ListKind::Lvalue, i, f, v, key)) {
          if (!run_.cfg.TreeArgs) {
            const VarNode* pub = Model::VListElem(v->name, m.PublicList);
            if (pub && pub->module != v->module) m.AddToVList(v, f->Epons);
          }
          continue;
        }
        if (GetScope(v->name, i) == NameScope::SetGet) m.AddToVarList(v->name, f->Epons);
      }
    }
  }
  PassOnChains();
  PassMemvars();
  KeepPublicsBesideMemvars();
  // Pass 2 needs none of the caches: their memory goes back before it starts.
  ReleaseCaches();
}

}  // namespace tarvx
