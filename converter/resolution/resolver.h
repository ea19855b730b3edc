// Scope resolution: decides where every variable that a function uses without declaring
// it comes from, through the call tree, the publics, the externals and the fields.
//
// The call-tree walk (TreeResolve/WalkCalls) searches the callers of a using function,
// depth first in CalledBy order, for the function that holds the name as a parameter or
// private, and records in the model what pass 2 needs: added parameters along the chain
// (TREEARGS on) or a module static of the declaring module (TREEARGS off). The call stack
// of one walk is also its visited set; it holds at most kMaxCallStack - 1 names. With
// TREEARGS on, once that first chain is found, every other chain from the user up to a
// function that holds the name gets the added parameters too (PassOnChains, once every walk
// is done): each caller passes it.
//
// ResolveVars resolves all assignments of all modules, then all reads; ResolveLvals the
// GET and FOR variables. GetScope and PublicResolve are also used by pass 2.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/model.h"
#include "lexer/text.h"

namespace tarvx {

class Run;
struct FuncNode;
struct VarNode;

// The answers of GetScope, with their classic numbers.
enum class NameScope : int {
  None = 0,       // neither an external name nor a public
  SetGet = 1,     // an external name or a public owned by another module: a set/get variable
  OwnPublic = 8,  // a public owned by the module asked about
};

// ListType: the list of the using function an occurrence comes from, with the classic
// numbers. Only Lvalue changes the walk; the report names the other two.
enum class ListKind : int {
  Assigned = 0,  // an assignment target
  Used = 1,      // a read
  Lvalue = 4,    // used where a variable to store into is needed: a GET or FOR variable
};

class Resolver {
 public:
  explicit Resolver(Run& run);
  ~Resolver();

  // First pass: assignments of all modules, then reads; discards Assigns and Used.
  void ResolveVars();
  // Second pass: GET and FOR variables.
  void ResolveLvals();
  // Starts collecting the names every function declares as parameters or privates, on a
  // thread of its own, for the ResolveVars that follows. Until then nothing may change a
  // function's parameters or privates, nor the functions of a module (the call lists may
  // change).
  void PrepareDeclared();

  // SetGet when the name is an external name or a public owned by another module than
  // ModNo (that public is then marked used outside); OwnPublic for a public of module
  // ModNo; else None.
  NameScope GetScope(std::string_view name, int ModNo);
  // GetScope without the mark: `outside` gets the public of another module that GetScope
  // would mark (nullptr when none). Changes nothing.
  NameScope Scope(std::string_view name, int ModNo, VarNode** outside) const;
  // 1 when the occurrence is an external name, a kept public or a public of PublicList
  // (a use from another module marks both; the value type is recorded).
  int PublicResolve(VarNode* var) { return PublicResolve(var, VarList::Key(var->name)); }

  // After ResolveLvals: each macro whose text resolution could not see (KeepMacroTexts) gets a
  // report line when a variable its routine sees in S87 is no longer a memory variable.
  void ReportHiddenMacros();

  // One walk from the using function `func` of module `modn`; 1 when a caller declares it.
  int TreeResolve(ListKind ListType, int modn, FuncNode* func, VarNode* var) {
    return TreeResolve(ListType, modn, func, var, VarList::Key(var->name));
  }
  // Gives the functions on the walks' other chains their added parameters (ResolveLvals
  // does it at its end). Until then every walk sees the parameters of its first chains
  // only, so the parameters a function already had keep their order.
  void PassOnChains();

 private:
  // The same, `key` being var's name: one variable's look-ups share its hash.
  int PublicResolve(VarNode* var, const VarList::Key& key);
  int TreeResolve(ListKind ListType, int modn, FuncNode* func, VarNode* var, const VarList::Key& key);
  // What a walk needs to know of one function, computed once per resolution: the key of its
  // name (names equal without regard to case share a key) and its callers as GetFunP finds
  // them, in CalledBy order, unknown names left out.
  struct FuncInfo {
    FuncNode* fn = nullptr;
    int key = 0;
    // Its callers (indexes into infos_): caller_pool_[callers_first, + callers_count), the
    // count -1 until FillCallers.
    uint32_t callers_first = 0;
    int32_t callers_count = -1;
    int8_t big_reach = -1;     // -1 unknown, 1 when a walk from it enters kMaxCallStack or more
    int reach = -1;            // when known small: at least the number of functions it reaches
  };

  // `record` off (a name that stays a memory variable): the walk finds the declaring caller
  // and changes nothing.
  // `key` is var's name, hashed once for every look-up of the walk.
  FuncNode* WalkCalls(ListKind ListType, VarNode* var, const VarList::Key& key, FuncNode* func, bool record);
  // Names (case-insensitive, each once) by their position, as views of texts that live as
  // long as the model: one block of views and one of index slots, made and dropped in one go.
  class NameSet {
   public:
    // The position of the name, or NameIndex::npos.
    uint32_t Find(const VarList::Key& k) const {
      return index_.built() ? index_.Find(k.name, k.hash, [this](uint32_t p) { return names_[p]; }) : NameIndex::npos;
    }
    // The position of `kept` (which must outlive the set), added at the end when absent.
    uint32_t Add(std::string_view kept);
    size_t size() const { return names_.size(); }
    void Release();

   private:
    std::vector<std::string_view> names_;
    NameIndex index_;
  };
  // The text of a name as the model's interned copy, which outlives any record.
  std::string_view Kept(const Name& name);
  // The variables that macros keep memory variables: their publics stay PUBLIC, their privates
  // stay PRIVATE (KeptPrivates).
  void KeepMacroMemvars();
  // The names in the string constants that a macro's variable is assigned, kept memory
  // variables; the macros whose text is not all in such constants are left in hidden_.
  void KeepMacroTexts();
  void KeepTextName(std::string_view name, const FuncNode* f, const MacroUse& u);
  // f and every routine that calls it, at any distance (indexes into infos_); each is marked
  // with the stamp seen_stamp_ in seen_. With `stop`, the walk ends at the first routine for
  // which stop(routine) holds, and returns true. With `climb`, it goes on to the callers of a
  // routine other than f (an index into infos_) only where climb(index) holds.
  template <class Stop, class Climb>
  bool CallersOf(FuncNode* f, std::vector<int>& chain, Stop stop, Climb climb);
  template <class Stop>
  bool CallersOf(FuncNode* f, std::vector<int>& chain, Stop stop) {
    return CallersOf(f, chain, stop, [](int) { return true; });
  }
  // Whether a variable f declares is a LOCAL after the conversion: a private that does not
  // stay PRIVATE, a parameter of its header.
  bool ConvertsOwn(const FuncNode* f) const;
  struct HiddenMacro {
    FuncNode* f;
    MacroUse use;
  };
  std::vector<HiddenMacro> hidden_;
  // TREEARGS off: the names that one static cannot stand for stay memory variables, as if a
  // macro took their text (see the definition).
  void KeepShadowedMemvars();
  // A walk's frame: an entered function, the position of its next caller to try, and the
  // first function of the path up to it that has a variable of its own of the walk's name
  // (an index into infos_, -1 for none).
  struct Frame {
    int info;
    size_t pos;
    int hider;
    // The search from this function skipped a caller for being entered already in this walk:
    // what it found or failed to find holds for this walk only.
    bool partial = false;
  };
  // For a name that stays a memory variable, what the search from a function found, by its
  // infos_ index: the holder (-1 for none) and the next function of the path up to it (-1
  // when the holder is its caller). Such a walk records nothing, and the functions holding
  // such a name do not change while the variables are resolved: a later walk that meets the
  // function goes on from the holder, unless it has entered a function of that path already.
  // Deep call chains make this the walk's main cost: every read of a kept name in a routine
  // far below its PRIVATE would otherwise climb the whole chain again.
  // What a later walk checks along the path is kept with the step: the first function from
  // this one up that hides the name (its own variables do not change while the variables are
  // resolved), and a mask of the keys of the path's functions and its holder (KeyBit), so
  // that a walk that has entered none of them needs no climb.
  struct WalkStep {
    int found;
    int next;
    int hider;
    uint32_t keys;
  };
  static uint32_t KeyBit(int key) { return uint32_t{1} << (static_cast<unsigned>(key) & 31u); }
  // The steps by name (an id from walk_names_) and function: a small open-addressed table for
  // each name, so that the look-ups of one walk, all of one name, stay in a few cache lines.
  class WalkMemo {
   public:
    const WalkStep* Find(uint32_t name, int info) const;
    // An entry there already stays; returns the step kept.
    const WalkStep& Add(uint32_t name, int info, const WalkStep& step);
    void Clear();

   private:
    struct Slot {
      int info = -1;  // -1: empty
      WalkStep step{};
    };
    struct Table {
      std::vector<Slot> slots;
      size_t count = 0;
    };
    static size_t SlotOf(const Table& t, int info);
    std::vector<Table> tables_;
  };
  WalkMemo walk_memo_;
  NameSet walk_names_;
  // What a walk that found its declaring function through a hider leaves for TreeResolve:
  // the hider, and whether the declaring function's variable stays PRIVATE (else it is a
  // parameter there, which nothing can reach).
  const FuncNode* walk_hider_ = nullptr;
  bool walk_kept_ = false;        // some declaring function's private stays PRIVATE
  bool walk_unreached_ = false;   // some declaring function has the name as a parameter
  // The word of the declaration by which f has a variable of its own of that name that it
  // cannot take as an added parameter ("LOCAL", "STATIC", "MEMVAR"), or nullptr.
  const char* OwnVariable(const FuncNode* f, std::string_view name) const;
  const char* OwnVariable(const FuncNode* f, const VarList::Key& name) const;
  // The declaring function's private stays PRIVATE: the walk's user reaches it as a memvar.
  void KeepPrivate(VarNode* var, FuncNode* decl);
  // TREEARGS off, the declaring function has the name as a parameter: its PARAMETERS stay,
  // and `user` reaches the parameter as a memvar.
  void KeepParams(const VarNode* var, FuncNode* decl, const FuncNode* user);
  // Set by a walk that found its declaring function's parameter with TREEARGS off.
  bool walk_param_ = false;
  // Whether f, between a user and a declaring function, cannot pass the name on as a
  // parameter: a variable of its own of the name (only looked for when `may_hide`), or the
  // runtime calls it. Only with TREEARGS on.
  bool Hides(const FuncNode* f, const VarList::Key& name, bool may_hide) const;
  // Why a hider passes nothing: "LOCAL in F" (STATIC, MEMVAR), or "SET KEY calls F".
  std::string HiddenBy(const FuncNode* f, std::string_view name) const;
  bool OneChain(const std::vector<Frame>& frames) const;
  // An added parameter of the name for f, once.
  void AddParam(const Name& name, FuncNode* f) { AddParam(name, VarList::Key(name), f); }
  void AddParam(const Name& name, const VarList::Key& key, FuncNode* f);  // key: of name
  // The chains of one walk (TREEARGS on): the functions above the user up to those that hold
  // the name, and the calls between them.
  enum : uint8_t { kChainPlain, kChainHolds, kChainHider };
  void FollowChains(const VarList::Key& name, int start, bool kept, bool may_hide);
  int SpreadChains();
  std::vector<int> chain_;                           // infos_ indexes; the user first
  std::vector<uint8_t> chain_kind_;                  // by position in chain_
  std::vector<uint8_t> chain_reach_;                 // by position: a holder's chain reaches it
  std::vector<std::pair<int, int>> chain_edges_;     // (caller, callee) positions
  std::vector<uint32_t> chain_seen_;                 // per key: stamp of the chains entered
  std::vector<int> chain_pos_;                       // per key: its position in chain_
  uint32_t chain_stamp_ = 0;
  std::vector<int> chain_first_, chain_next_, chain_fill_;  // SpreadChains's calls by caller
  std::vector<std::pair<FuncNode*, Name>> chain_pending_;       // for PassOnChains, in walk order
  bool OwnsLocal(const FuncNode* f, const VarList::Key& name) const;
  // Whether some function or module declares the name LOCAL, STATIC or MEMVAR: only then
  // can a walk for it meet a function with a variable of its own (OwnVariable).
  bool MayHide(const VarList::Key& name);
  NameSet own_names_;
  bool own_names_built_ = false;
  std::vector<Frame> frames_;  // WalkCalls's, kept for the next walk
  std::vector<int> expanded_;  // BigReach's, likewise
  // Whether a function of that name (by its key) is on the call stack of the current walk.
  bool InCallStack(int key) const { return on_stack_[static_cast<size_t>(key)] == walk_; }
  void AddToCallStack(int key);
  void EmptyCallStack();
  void MakeTreeStatic(ListKind ListType, VarNode* var, FuncNode* caller, FuncNode* user);
  // The routine whose private made each static of a walk (TREEARGS off), and the names of
  // those already reported as merged with another routine's variable of their name.
  std::unordered_map<std::string, const FuncNode*, NoCaseHash, NoCaseEqual> tree_owner_;
  std::unordered_set<std::string, NoCaseHash, NoCaseEqual> merge_reported_;
  void ResolveChain(ListKind t, int modn, FuncNode* f, VarNode* v);
  // IMPLICITLOCALS: an assignment that would become a local of f waits while a function
  // among f's callers (at any distance) still has the name to resolve as its own assignment,
  // so that the caller's local, made first, is found through the call tree whatever the order
  // of modules and routines.
  struct Waiting {
    int modn;
    FuncNode* f;
    VarNode* v;
  };
  std::vector<Waiting> waiting_;
  std::unordered_map<const FuncNode*, std::vector<const VarNode*>> waiting_of_;
  // Per name: how many functions still have it among their assignments to resolve.
  std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> pending_;
  bool deferring_ = false;
  void CountPending();
  void Resolved(std::string_view name);
  bool Pending(const FuncNode* g, std::string_view name) const;
  bool AssignedAbove(FuncNode* f, std::string_view name);
  void MakeImplicitLocal(int modn, FuncNode* f, VarNode* v);
  // After the assignments of every module: the waiting ones, resolved through the call tree
  // or, where no caller came to own the name (a cycle of calls), made locals and reported.
  void ResolveWaiting();
  void ReportUndeclared(const VarNode* v, const char* listword, const FuncNode* f, int modn);
  // TREEARGS on: per name, the functions that use it undeclared, unresolved, so that it stays a
  // memory variable there (PassMemvars).
  std::unordered_map<std::string, std::vector<const FuncNode*>, NoCaseHash, NoCaseEqual> memvar_uses_;
  // After every walk: where a caller has no variable of the name that it would pass to a
  // callee's added parameter, what S87 sees there, a PUBLIC or the memvar above (see the
  // definition).
  void PassMemvars();
  void KeepPublic(VarNode* pub);
  void KeepPublicsBesideMemvars();
  const std::string& ModuleName(int modn) const;
  bool IsField(const VarNode* v) const;

  // Caches of the walk; the call lists and function lists do not change during resolution.
  void ResetCaches();
  // ResetCaches, and the memory of the caches given back.
  void ReleaseCaches();
  // Empties the declared names.
  void ForgetDeclared();
  int Info(FuncNode* fn);  // remembers the last function asked for
  int InfoOf(FuncNode* fn);
  // Called for every function a walk enters: the test inline, the filling out of line.
  void EnsureCallers(int i) {
    if (infos_[static_cast<size_t>(i)].callers_count < 0) FillCallers(i);
  }
  void FillCallers(int i);
  // The callers of info i as a view of caller_pool_ (none before EnsureCallers), good until
  // the next FillCallers: the call graph's lists at the front (NumberFunctions), then those
  // FillCallers makes, in one block made and dropped in one go.
  struct Callers {
    const int* first;
    size_t n;
    const int* begin() const { return first; }
    const int* end() const { return first + n; }
    size_t size() const { return n; }
    int operator[](size_t k) const { return first[k]; }
  };
  Callers CallerList(int i) const {
    const FuncInfo& fi = infos_[static_cast<size_t>(i)];
    return fi.callers_count < 0 ? Callers{nullptr, 0}
                                : Callers{caller_pool_.data() + fi.callers_first, static_cast<size_t>(fi.callers_count)};
  }
  std::vector<int> caller_pool_;
  int KeyOf(std::string_view name);
  // Whether a walk from info i, finding nothing, would overflow the call stack.
  bool BigReach(int i);
  // Whether some function may hold the name as a parameter or private: names never so
  // declared cannot be found by a walk. Grows as resolution adds parameters or locals.
  bool MaybeDeclared(std::string_view name) { return MaybeDeclared(VarList::Key(name)); }
  bool MaybeDeclared(const VarList::Key& name);
  void NoteDeclared(const Name& name);

  // The infos_ index of each function, open-addressed: one block, dropped in one go.
  class InfoIndex {
   public:
    int Find(const FuncNode* fn) const;  // -1 for none
    void Add(const FuncNode* fn, int info);
    void Release();

   private:
    struct Slot {
      const FuncNode* fn = nullptr;  // nullptr: empty
      int info = -1;
    };
    size_t SlotOf(const FuncNode* fn) const;
    std::vector<Slot> slots_;
    size_t count_ = 0;
  };

  Run& run_;
  std::vector<FuncInfo> infos_;
  InfoIndex info_of_;
  // Whether infos_ begins with every function DoCalls numbered, info o being the function of
  // ordinal o (made on the first InfoOf after ResetCaches); info_of_ holds the others.
  bool numbered_ = false;
  void NumberFunctions();
  // The key of a new info's function.
  int FunctionKey(const FuncNode* fn);
  const FuncNode* last_fn_ = nullptr;  // the function Info was last asked for, and its answer
  int last_info_ = -1;
  // The keys by name: a key is its name's position. The names are those of the functions
  // and, for static routines, "module:name" texts kept in static_keys_.
  NameSet keys_;
  std::deque<std::string> static_keys_;
  std::vector<uint32_t> on_stack_;             // per key: walk number when it was pushed
  uint32_t walk_ = 0;
  uint32_t walk_keys_ = 0;  // KeyBit of every key pushed in this walk
  std::vector<uint32_t> seen_;  // per key: stamp of the reach count
  uint32_t seen_stamp_ = 0;
  // The names of every parameter and private (case-insensitive), as views of the model's
  // interned copies, each once.
  std::vector<std::string_view> declared_;
  NameIndex declared_index_;  // over declared_
  bool DeclaredHas(const VarList::Key& name) const;
  void DeclaredAdd(const Name& name);
  bool declared_built_ = false;
  // The names of every parameter and private, added to the declared set; those whose text
  // is not interned are left in `later` (the arena is the run's thread's).
  void CollectDeclared(std::vector<const Name*>& later);
  void TakePrepared();
  std::thread prepare_;
  std::vector<const Name*> prepared_later_;
  bool prepared_ = false;        // a collection was started and is kept by the next reset
  bool prepare_failed_ = false;  // it ended by an error: the set is made again when needed
  bool caches_from_vars_ = false;  // ResolveVars ran last and left its caches
};

}  // namespace tarvx
