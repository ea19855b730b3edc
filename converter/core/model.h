// The symbol model: every module, function, variable, call and database schema of the
// application being converted. Pass 1 fills it, resolution rearranges it, pass 2 reads it.
//
// Records are owned by the Model (stable addresses in chunks) and lists hold pointers to
// them, so a record may sit in several lists at once (Externs joined into PublicList).
// The byte accounting of TotMem and TotVars is bookkeeping done by the primitives, in the
// sizes the report has always shown (a call node 20, a function node 104, a variable node
// 32 ...), independent of what the host really allocates.
//
// Lists that the classic layout ended with an empty end node (function lists, call lists,
// the fix list) are plain vectors here; creating the empty list and every append still
// count one end node in TotMem, as the totals expect: NewFNode, NewCNode and NewFixNode
// are that accounting.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/lists.h"

namespace tarvx {

struct ModuleType;

// A macro that evaluates the text a variable holds as an expression or a name: «? &cVar»,
// «SET FILTER TO &cCond», «&cVar = 5». `word` is the macro word as written; `joined` when
// other text stands in the word beside the macro («v&cSfx»), so that no variable's text
// alone makes the name.
struct MacroUse {
  Name word;
  int32_t line = 0;
  bool joined = false;
};

// A string constant assigned to a variable: «cCond = "nAmt > nLimit"» gives var cCond and
// text «"nAmt > nLimit"» (the word, quotes and all). An empty text stands for any other
// assignment of the variable (an expression, ACCEPT, GET, FOR ...).
struct TextAssign {
  Name var;
  Name text;
};

struct FuncNode {
  std::string name;
  // Its place in model order, given by DoCalls (-1 before): the index of Model::Callers.
  int32_t ordinal = -1;
  // The routine that a look-up of its name finds (GetFunP), itself unless an earlier routine
  // has the name; set by AppendFunc for a routine that is not static.
  FuncNode* found_as = nullptr;
  CallNodeList CallList;  // the functions it calls
  CallNodeList CalledBy;  // the functions that call it
  VarList Privates, Params, NewParams, Used, Assigns, Epons, ForVars, GetVars, MacroVars, Locals,
      Statics, Fields, Implicits;
  // The names it declares MEMVAR, and those of its Privates that stay PRIVATE: a callee
  // reaches them as memvars, past a routine that cannot pass them on as parameters.
  VarList Memvars, KeptPrivates;
  // Those of its Params that a callee inherits when no parameters are added (TREEARGS off):
  // the routine then receives all its parameters by PARAMETERS (Model::MemvarParams), which
  // declares privates in 5.x too, and its header takes no parameter list.
  VarList KeptParams;
  // The names it uses as memvars of a caller's private that stays PRIVATE (or of a caller's
  // variable that a macro keeps a memvar): written as they stand, never through the set/get
  // function of another module's public of the name, and declared MEMVAR in pass 2.
  VarList KeptUses;
  // With GETLISTS=PUBLIC: 1 when it holds a GET or a READ, which reach the runtime's public
  // GetList (pass 2 declares it MEMVAR there).
  int32_t PublicGetList = 0;
  // The names it passes as they stand to a callee that received them as added parameters,
  // where it has no variable of its own of the name but S87 sees a memvar there: a PUBLIC
  // (its module's static, or one that stays PUBLIC), or one an undeclared assignment of it
  // or of a routine above it made.
  VarList PassedMemvars;
  // The runtime calls it ("ACHOICE", "DBEDIT", "MEMOEDIT", "SET KEY"; nullptr for none) and
  // passes arguments of its own, so it can take no added parameters.
  const char* RuntimeCaller = nullptr;
  // Its macros that evaluate a variable's text, and what it assigns to its variables: for
  // each variable each string constant once, and once any other assignment, in
  // Model::Texts[texts_first, + texts_count). Read by resolution, which keeps the names of
  // the constants memory variables.
  std::vector<MacroUse> Macros;
  uint32_t texts_first = 0, texts_count = 0;
  // TextBit of every variable its texts assign: a routine whose bits meet none of a name's
  // assigns it nothing, and its texts need not be read.
  uint32_t texts_bits = 0;
  static uint32_t TextBit(std::string_view var) { return uint32_t{1} << (HashNoCase(var) >> 27); }
  // Declared MEMVAR by the routine itself or by its module.
  bool DeclaresMemvar(std::string_view name, const std::vector<ModuleType>& modules) const {
    return DeclaresMemvar(VarList::Key(name), modules);
  }
  bool DeclaresMemvar(const VarList::Key& name, const std::vector<ModuleType>& modules) const;
  int32_t module = 0;
  int32_t IsFunc = 0;
  int32_t amended = 0;
  int32_t NoParams = 0;
  // 1 for a STATIC FUNCTION or STATIC PROCEDURE: only its own module calls it, and it hides
  // a routine of the same name in other modules from that module.
  int32_t IsStatic = 0;
  // Of its parameters, those its header declares («FUNCTION Calc( a, b )»): the compiler
  // takes them for locals, as the 5.x output does.
  int32_t FormalParams = 0;
};

struct ModuleType {
  std::string name;
  std::vector<FuncNode*> FuncList;
  VarList TreeStatics;
  VarList Statics;
  VarList Memvars;  // declared MEMVAR before the module's first routine: for all its routines
  int32_t ModFuncFlag = 0;
  // The line of the last STATIC statement before the module's first statement (0 = none):
  // pass 2 writes the implicit routine's header after it, so that these statics stay
  // module statics.
  int32_t ModFuncAfter = 0;
  int32_t GetList = 0;
};

struct DataBase {
  std::string name;
  VarList Keys;
};

struct FixUpNode {
  int32_t Module = 0;
  std::string name;
  FuncNode* FuncP = nullptr;
};

inline constexpr int kMaxModules = 1000;
inline constexpr int kMaxDataBases = 300;
inline constexpr int kMaxCallStack = 5000;
inline constexpr size_t kFuncNameLen = 14;  // function names are significant to 14 characters

class Model {
 public:
  Model();

  // Allocation with the classic byte accounting.
  VarNode* NewVNode();
  void NewFNode() { CountMem(104); }
  // A function record; its bytes are those of the end node it fills (AppendFunc).
  FuncNode* MakeFunc();
  void NewString(size_t size) { CountMem(static_cast<int32_t>(size)); }
  void NewCNode() { CountMem(20); }
  void NewFixNode() { CountMem(24); }

  // The counts of a module written on another thread: while a thread has set its own
  // (DeferCounts), the primitives it calls count there instead of in TotMem and TotVars,
  // and the writer adds the module's counts to the totals when it takes the module in, in
  // module order. A module given up is never counted.
  struct Counts {
    int32_t mem = 0;
    int32_t vars = 0;
  };
  static void DeferCounts(Counts* c) { deferred_ = c; }
  void AddCounts(const Counts& c) {
    TotMem += c.mem;
    TotVars += c.vars;
  }
  // While on, the record pool and the name arena take a lock (modules written on several
  // threads at once); lookups need none once every long list has its index (BuildIndexes).
  void SetConcurrent(bool on) { concurrent_ = on; }
  // Builds the index of every list long enough to be searched through one, so that lookups
  // change nothing and may run on several threads at once.
  void BuildIndexes();
  // An empty call list: one end node.
  CallNodeList NewCallList() {
    NewCNode();
    return {};
  }

  // The shared copy of a name (every record of one name points at the same text).
  Name Intern(std::string_view s, std::string_view dim = {}) {
    if (!concurrent_) return names_.Intern(s, dim);
    std::lock_guard<std::mutex> lock(alloc_mutex_);
    return names_.Intern(s, dim);
  }

  // The shared copy of a string constant assigned to a variable (TextAssign::text). The
  // constants are kept apart from the names: they are many, only resolution reads them, and
  // among the names they would make every look-up of a name slower.
  Name InternText(std::string_view s) { return texts_.Intern(s); }

  // List primitives.
  VarNode* AddToVarList(std::string_view name, VarList& list);
  // The same for a name of this model's records: an interned name without a dimension is
  // the block interning its text gives, so it is taken as it is.
  VarNode* AddToVarList(const Name& name, VarList& list);
  VarNode* AddToVList(const VarNode* var, VarList& list);
  static VarNode* VListElem(std::string_view name, const VarList& list) { return list.Find(name); }
  static bool Contains(std::string_view name, const VarList& list) { return list.Find(name) != nullptr; }
  static void DeleteFromList(const VarNode* var, VarList& list);
  // Empties the list and frees its records, which must sit in no other list (the
  // per-function working lists Assigns, Used, MacroVars); counts them back.
  void DeleteList(VarList& list);
  void JoinLists(VarList& list1, const VarList& list2);
  void FixExterns();
  // Both cut the name to 14 characters in the caller's string. A routine is found by its
  // name among the routines that are not static. GetFunP with a module (0 or more) gives that
  // module's static routine of the name, else, where two modules define one, the module's own.
  bool DupFunc(std::string& name) const;
  FuncNode* GetFunP(std::string& name, int module = -1) const;
  FuncNode* GetFunP(std::string_view name) const;
  // The routine that a call written in `module` reaches: the module's static routine of the
  // name, else the first routine of the name. Cuts the name like GetFunP.
  FuncNode* CalledFunc(std::string& name, int module) const;
  // The static routine of that name (14 characters significant) in that module, or none.
  FuncNode* StaticFunc(std::string_view name, int module) const;
  // Every routine of that name (14 characters significant) that is not static, in the order
  // of registration (GetFunP finds the first); empty when there is none.
  std::span<FuncNode* const> FuncsNamed(std::string_view name) const;
  // Every static routine of that name, in the order of registration; nullptr when there is
  // none.
  const std::vector<FuncNode*>* StaticsNamed(std::string_view name) const;
  // Whether a call in `caller` by the name of `callee` reaches `callee`: the caller names it,
  // and a static routine of that name in the caller's module is the callee itself.
  bool Reaches(const FuncNode* caller, const FuncNode* callee) const;
  void RegisterFix(int module, FuncNode* fp);
  // Appends an entry to a module's function list, with its end node, and indexes it.
  void AppendFunc(ModuleType& mod, FuncNode* fn);
  // Releases a record taken out of every list (LocalResolve): counts it back; the record
  // may be made anew by the next NewVNode.
  void ReleaseVar(VarNode* v);
  // Gives back a record that was counted but never put in a list (a template copied into
  // a list by AddToVList): its room is reused, its count stays, as the totals expect.
  void RecycleVar(VarNode* v);

  std::vector<ModuleType> Modules;  // index = module number; size() == modp
  std::vector<DataBase> DataBases;  // registered databases; size() == DataBasep
  VarList PublicList, Externs, RealPublics;
  // Variables that stay memory variables because a macro takes their text (a macro in a
  // string, one joined to other text, one in a code-block clause; found by pass 1): each
  // PRIVATE of such a name stays PRIVATE, each parameter a PARAMETERS parameter, each PUBLIC
  // PUBLIC; none becomes an implicit local, an added parameter or a static. One record for
  // each name, that of its first such macro (module and line).
  VarList MacroMemvars;
  // The assignments of every routine (FuncNode::texts_first), routine after routine in one
  // block: resolution reads them all in one sweep and then lets them go.
  std::vector<TextAssign> Texts;
  bool KeepsMemvar(std::string_view name) const { return MacroMemvars.Find(name) != nullptr; }
  // True when a parameter of f stays a memory variable (a macro takes its text, or a callee
  // inherits it with TREEARGS off: KeptParams): all of f's parameters, added ones included,
  // are then declared by a PARAMETERS statement instead of its header.
  bool MemvarParams(const FuncNode* f) const {
    if (!f) return false;
    if (!f->KeptParams.empty()) return true;
    if (MacroMemvars.empty()) return false;
    for (const VarNode* v : f->Params)
      if (KeepsMemvar(v->name)) return true;
    return false;
  }
  std::vector<FixUpNode> Fixes;
  CallNodeList ReadFuncs;
  // The routines named to the runtime (a user function of ACHOICE, DBEDIT or MEMOEDIT, the
  // procedure of SET KEY ... TO), with the naming module and the runtime word, in order;
  // DoCalls marks them.
  struct RuntimeCall {
    Name name;
    int32_t module;
    const char* by;
  };
  std::vector<RuntimeCall> RuntimeCalls;
  // The call graph as DoCalls leaves it, by FuncNode::ordinal: `funcs` every function in
  // model order; the callers of function o are of[first[o] .. first[o + 1]), in its
  // CalledBy order, each the ordinal of the function that a look-up of the caller's name
  // finds (GetFunP), or kNamedByStatics where static routines hold that name and the caller
  // depends on the callee.
  struct CallerGraph {
    static constexpr int32_t kNamedByStatics = -1;
    std::vector<FuncNode*> funcs;
    std::vector<uint32_t> first;
    std::vector<int32_t> of;
    // Whether the callers of f are those its CalledBy list names (a list made otherwise, or a
    // function DoCalls has not seen, is not).
    bool Holds(const FuncNode* f) const {
      const size_t o = static_cast<size_t>(f->ordinal);
      return f->ordinal >= 0 && o < funcs.size() && first.size() == funcs.size() + 1 && funcs[o] == f &&
             first[o + 1] - first[o] == f->CalledBy.names.size();
    }
  };
  CallerGraph Callers;

  int32_t modp = 0;
  int32_t DataBasep = 0;
  int32_t CallStackp = 0;
  int32_t TotVars = 0;
  int32_t TotFuncs = 0;
  int32_t TotMem = 0;

 private:
  // AddToVarList: `interned` (if not empty) is the interned block of `name`.
  VarNode* AddNamed(std::string_view name, const Name& interned, VarList& list);
  void CountMem(int32_t n) {
    if (deferred_)
      deferred_->mem += n;
    else
      TotMem += n;
  }
  void CountVar(int32_t n) {
    if (deferred_)
      deferred_->vars += n;
    else
      TotVars += n;
  }
  static thread_local Counts* deferred_;
  bool concurrent_ = false;
  std::mutex alloc_mutex_;
  // Records are made in large chunks (stable addresses, few allocations, neighbours close
  // in memory); a variable record given back by ReleaseVar or DeleteList is made anew for
  // the next NewVNode.
  template <class T, size_t kChunk>
  class Pool {
   public:
    T* New() {
      if (used_ == kChunk || chunks_.empty()) {
        chunks_.push_back(std::make_unique<T[]>(kChunk));
        used_ = 0;
      }
      return &chunks_.back()[used_++];
    }

   private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t used_ = 0;
  };
  NameArena names_;
  NameArena texts_;  // InternText
  Pool<VarNode, 2048> vars_;
  Pool<FuncNode, 128> funcs_;
  std::vector<VarNode*> free_vars_;
  // The first function of each name (its first 14 characters, compared without regard to
  // case), indexed by the records' own names (a name changes only in letter case once its
  // function is appended).
  std::vector<FuncNode*> indexed_funcs_;  // the first function of each name, in order
  NameIndex func_index_;                  // over indexed_funcs_
  // By indexed_funcs_ position: -1, or the group of func_groups_ of a name that several
  // functions have (all of them, the first too, in order).
  std::vector<int32_t> func_group_;
  std::vector<std::vector<FuncNode*>> func_groups_;
  std::string_view FuncKey(uint32_t p) const {
    return std::string_view(indexed_funcs_[p]->name).substr(0, kFuncNameLen);
  }
  FuncNode* FindFunc(std::string_view key) const;
  // The static routines, grouped by name (14 characters, without regard to case); a routine
  // of a module is keyed by the module and its name.
  std::vector<std::vector<FuncNode*>> static_groups_;
  NameIndex static_index_;  // over static_groups_, by the name of each group's first
  std::string_view StaticKey(uint32_t p) const {
    return std::string_view(static_groups_[p].front()->name).substr(0, kFuncNameLen);
  }
  // The entries of Fixes by name; rebuilt when Fixes was changed from outside RegisterFix.
  NameIndex fix_index_;
  size_t fix_indexed_ = 0;
};

}  // namespace tarvx
