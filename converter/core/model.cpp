/*
 * Hands out variable and function records, fills the model's lists and finds functions by name.
 * Variable records circulate: NewVNode takes one from the free list or the pool, and ReleaseVar or
 * RecycleVar puts it back, under alloc_mutex_ only while concurrent_ is set. AppendFunc feeds two
 * name indexes, one for static functions and one for the rest, and the function lookups rest on
 * these.
 */
#include "core/model.h"

#include <algorithm>

namespace tarvx {

// ---- Model ----

Model::Model() {
  Modules.reserve(kMaxModules);
  // The end node of ReadFuncs; the fix list's end node is counted by the driver's start-up.
  NewCNode();
}

thread_local Model::Counts* Model::deferred_ = nullptr;

VarNode* Model::NewVNode() {
  std::unique_lock<std::mutex> lock(alloc_mutex_, std::defer_lock);
  if (concurrent_) lock.lock();
  VarNode* v;
  if (free_vars_.empty()) {
    v = vars_.New();
  } else {
    v = free_vars_.back();
    free_vars_.pop_back();
    *v = VarNode();
  }
  // Counts 32 for a record whose size is 16; ReleaseVar takes off the same 32, so the two must
  // change together.
  CountMem(32);
  NewString(2);  // the empty Dimension text
  return v;
}

FuncNode* Model::MakeFunc() {
  return funcs_.New();
}

VarNode* Model::AddToVarList(std::string_view name, VarList& list) { return AddNamed(name, Name(), list); }

VarNode* Model::AddToVarList(const Name& name, VarList& list) {
  // Only an interned name without a dimension is shared. For others an empty Name makes AddNamed
  // intern the bare text, so the new record does not inherit an array's dimension.
  return AddNamed(name.view(), name.interned() && name.dim().empty() ? name : Name(), list);
}

VarNode* Model::AddNamed(std::string_view name, const Name& interned, VarList& list) {
  if (VarNode* old = list.Find(name)) return old;
  VarNode* v = NewVNode();
  NewString(name.size() + 2);
  v->name = interned.empty() ? Intern(name) : interned;
  NewString(2);  // the record's own empty Dimension
  v->used_outside = 1;
  list.Append(v);
  CountVar(1);
  return v;
}

// Copies the fields into a new record, so later changes to either stay apart. Gives nullptr, not
// the record held, when the name is already in the list.
VarNode* Model::AddToVList(const VarNode* var, VarList& list) {
  if (!var || list.Find(var->name)) return nullptr;
  VarNode* v = NewVNode();
  NewString(var->name.size() + 2);
  NewString(var->Dimension().size() + 2);
  v->name = var->name;  // with its dimension
  v->lineNo = var->lineNo;
  v->used_outside = var->used_outside;
  v->type = var->type;
  v->DeclareFlag = var->DeclareFlag;
  v->Class = var->Class;
  v->VarType = var->VarType;
  v->module = var->module;
  list.Append(v);
  CountVar(1);
  return v;
}

void Model::DeleteFromList(const VarNode* var, VarList& list) {
  if (!var) return;
  const std::string name(var->name);  // var may be the record unlinked
  list.Remove(name);
}

void Model::DeleteList(VarList& list) {
  // The records go back for reuse, so no other list may still hold them. Their names are cleared
  // while they are still listed, which is harmless because Release reads no names.
  for (VarNode* v : list) ReleaseVar(v);
  list.Release();
}

void Model::ReleaseVar(VarNode* v) {
  CountMem(-32);
  CountVar(-1);
  if (!v) return;
  std::unique_lock<std::mutex> lock(alloc_mutex_, std::defer_lock);
  if (concurrent_) lock.lock();
  v->name.clear();
  free_vars_.push_back(v);
}

void Model::RecycleVar(VarNode* v) {
  if (!v) return;
  std::unique_lock<std::mutex> lock(alloc_mutex_, std::defer_lock);
  if (concurrent_) lock.lock();
  v->name.clear();
  free_vars_.push_back(v);
}

bool FuncNode::DeclaresMemvar(const VarList::Key& name, const std::vector<ModuleType>& modules) const {
  if (Memvars.Find(name)) return true;
  return module >= 0 && static_cast<size_t>(module) < modules.size() &&
         modules[static_cast<size_t>(module)].Memvars.Find(name);
}

// A long list builds its index in the first Find, even through a const list. Doing it ahead makes
// later lookups pure reads, as long as no list changes.
void Model::BuildIndexes() {
  PublicList.EnsureIndex();
  Externs.EnsureIndex();
  RealPublics.EnsureIndex();
  MacroMemvars.EnsureIndex();
  for (const ModuleType& mod : Modules) {
    mod.TreeStatics.EnsureIndex();
    mod.Statics.EnsureIndex();
    mod.Memvars.EnsureIndex();
    for (const FuncNode* f : mod.FuncList)
      for (const VarList* l : {&f->Privates, &f->Params, &f->NewParams, &f->Used, &f->Assigns, &f->Epons,
                               &f->ForVars, &f->GetVars, &f->MacroVars, &f->Locals, &f->Statics, &f->Fields,
                               &f->Implicits, &f->Memvars, &f->KeptPrivates, &f->KeptParams, &f->KeptUses,
                               &f->PassedMemvars})
        l->EnsureIndex();
  }
  for (const DataBase& db : DataBases) db.Keys.EnsureIndex();
}

void Model::FixExterns() {
  for (VarNode* v : Externs) v->module = 255;
}

void Model::JoinLists(VarList& list1, const VarList& list2) {
  FixExterns();
  // The record pointers are shared, without a check for duplicates. The two must be different
  // lists, as Append may free the block being walked.
  for (VarNode* v : list2) list1.Append(v);
}

FuncNode* Model::FindFunc(std::string_view key) const {
  if (!func_index_.built()) return nullptr;
  const uint32_t p = func_index_.Find(key, [this](uint32_t q) { return FuncKey(q); });
  return p == NameIndex::npos ? nullptr : indexed_funcs_[p];
}

bool Model::DupFunc(std::string& name) const {
  if (name.size() >= kFuncNameLen) name.resize(kFuncNameLen);
  return FindFunc(name) != nullptr;
}

// Prefers the module's own static, then the function in the index, unless that one belongs to
// another module and this module defines the name too. If F was appended first from module 1,
// module 3 with its own F gets that one, while module -1 gets module 1's. An overlong name is cut
// in the caller's string.
FuncNode* Model::GetFunP(std::string& name, int module) const {
  if (name.size() >= kFuncNameLen) name.resize(kFuncNameLen);
  if (module >= 0)
    if (FuncNode* s = StaticFunc(name, module)) return s;
  FuncNode* f = FindFunc(name);
  // A routine that another module defines too: the module's own one.
  if (f && module >= 0 && f->module != module && static_cast<size_t>(module) < Modules.size())
    for (FuncNode* own : Modules[static_cast<size_t>(module)].FuncList)
      if (EqualsNoCase(own->name, name)) return own;
  return f;
}

FuncNode* Model::GetFunP(std::string_view name) const { return FindFunc(name.substr(0, kFuncNameLen)); }

// Unlike GetFunP with a module, this gives the module's static or else the first function of the
// name, without looking for the module's own non-static one.
FuncNode* Model::CalledFunc(std::string& name, int module) const {
  FuncNode* f = GetFunP(name, -1);
  if (FuncNode* s = StaticFunc(name, module)) return s;
  return f;
}

const std::vector<FuncNode*>* Model::StaticsNamed(std::string_view name) const {
  if (!static_index_.built()) return nullptr;
  const uint32_t p = static_index_.Find(name.substr(0, kFuncNameLen), [this](uint32_t q) { return StaticKey(q); });
  return p == NameIndex::npos ? nullptr : &static_groups_[p];
}

FuncNode* Model::StaticFunc(std::string_view name, int module) const {
  if (const std::vector<FuncNode*>* group = StaticsNamed(name))
    for (FuncNode* f : *group)
      if (f->module == module) return f;
  return nullptr;
}

bool Model::Reaches(const FuncNode* caller, const FuncNode* callee) const {
  if (!caller->CallList.Contains(std::string_view(callee->name).substr(0, kFuncNameLen))) return false;
  // A static of the caller's module hides the other functions of the name. Without one, a
  // non-static function of that name counts as reached from whatever module, and a static of
  // another module does not.
  const FuncNode* s = StaticFunc(callee->name, caller->module);
  return s ? s == callee : callee->IsStatic == 0;
}

void Model::AppendFunc(ModuleType& mod, FuncNode* fn) {
  mod.FuncList.push_back(fn);
  NewFNode();  // the new end node behind the filled one
  if (fn->IsStatic) {
    // Keyed by its module and its name: one group for every name.
    const auto at = [this](uint32_t q) { return StaticKey(q); };
    const std::string_view key = std::string_view(fn->name).substr(0, kFuncNameLen);
    const uint32_t p = static_index_.built() ? static_index_.Find(key, at) : NameIndex::npos;
    if (p != NameIndex::npos) {
      static_groups_[p].push_back(fn);
    } else {
      static_groups_.push_back({fn});
      static_index_.Insert(static_cast<uint32_t>(static_groups_.size() - 1), at);
    }
    return;
  }
  // The first function of a name answers; the others join its group.
  const uint32_t pos = static_cast<uint32_t>(indexed_funcs_.size());
  // Added provisionally so that Place can read the name at pos, and taken off again below when the
  // name is already held. func_group_ grows only for entries that stay, so the two vectors run in
  // parallel.
  indexed_funcs_.push_back(fn);
  const uint32_t held = func_index_.Place(pos, [this](uint32_t q) { return FuncKey(q); });
  if (held == pos) {
    func_group_.push_back(-1);
    fn->found_as = fn;
    return;
  }
  indexed_funcs_.pop_back();
  FuncNode* first = indexed_funcs_[held];
  fn->found_as = first;
  int32_t& group = func_group_[held];
  // -1 stands for a name with a single function. The second F opens a group of the first and
  // itself; a third only joins it.
  if (group < 0) {
    group = static_cast<int32_t>(func_groups_.size());
    func_groups_.push_back({first});
  }
  func_groups_[static_cast<size_t>(group)].push_back(fn);
}

std::span<FuncNode* const> Model::FuncsNamed(std::string_view name) const {
  if (!func_index_.built()) return {};
  const uint32_t p = func_index_.Find(name.substr(0, kFuncNameLen), [this](uint32_t q) { return FuncKey(q); });
  if (p == NameIndex::npos) return {};
  // A lone function is served as a span of one over indexed_funcs_. Either span may dangle after
  // the next AppendFunc.
  if (func_group_[p] < 0) return std::span<FuncNode* const>(&indexed_funcs_[p], 1);
  return func_groups_[static_cast<size_t>(func_group_[p])];
}

void Model::RegisterFix(int module, FuncNode* fp) {
  const auto at = [this](uint32_t p) { return std::string_view(Fixes[p].name); };
  // Entries added to or taken from Fixes elsewhere are noticed by the size alone; a change that
  // keeps the size leaves the old index in use.
  if (fix_indexed_ != Fixes.size() || !fix_index_.built()) {
    fix_index_.Build(Fixes.size(), at);
    fix_indexed_ = Fixes.size();
  }
  if (fix_index_.Find(fp->name, at) != NameIndex::npos) return;
  // A fix entry keeps the whole (at most 14-character) name rather than cutting it to 11:
  // the dump then names the function the user has to look at.
  Fixes.push_back({module, fp->name, fp});
  NewFixNode();
  fix_index_.Insert(static_cast<uint32_t>(Fixes.size() - 1), at);
  fix_indexed_ = Fixes.size();
}

}  // namespace tarvx
