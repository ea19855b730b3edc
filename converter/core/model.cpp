#include "core/model.h"

namespace tarvx {

// ---- VarList ----

VarNode* VarList::Find(std::string_view name) const {
  if (items_.size() < kIndexFrom) {
    for (VarNode* v : items_)
      if (EqualsNoCase(v->name, name)) return v;
    return nullptr;
  }
  const auto at = [this](uint32_t p) { return std::string_view(items_[p]->name); };
  if (!index_.built()) index_.Build(items_.size(), at);
  const uint32_t p = index_.Find(name, at);
  return p == NameIndex::npos ? nullptr : items_[p];
}

void VarList::Append(VarNode* v) {
  items_.push_back(v);
  if (index_.built())
    index_.Insert(static_cast<uint32_t>(items_.size() - 1),
                  [this](uint32_t p) { return std::string_view(items_[p]->name); });
}

bool VarList::Remove(std::string_view name) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (EqualsNoCase(items_[i]->name, name)) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      index_.Clear();
      return true;
    }
  }
  return false;
}

void VarList::Clear() {
  items_.clear();
  index_.Clear();
}

// ---- CallNodeList ----

bool CallNodeList::Contains(std::string_view name) const {
  if (names.size() < 8) {
    for (const auto& n : names)
      if (EqualsNoCase(n, name)) return true;
    return false;
  }
  const auto at = [this](uint32_t p) { return std::string_view(names[p]); };
  if (!index.built()) index.Build(names.size(), at);
  return index.Find(name, at) != NameIndex::npos;
}

void CallNodeList::Push(std::string name) {
  names.push_back(std::move(name));
  if (index.built())
    index.Insert(static_cast<uint32_t>(names.size() - 1), [this](uint32_t p) { return std::string_view(names[p]); });
}

void CallNodeList::Set(size_t i, std::string name) {
  names[i] = std::move(name);
  index.Clear();
}

// ---- Model ----

Model::Model() {
  Modules.reserve(kMaxModules);
  // The end node of ReadFuncs; the fix list's end node is counted by the driver's start-up.
  NewCNode();
}

VarNode* Model::NewVNode() {
  vars_.emplace_back();
  TotMem += 32;
  NewString(2);  // the empty Dimension text
  return &vars_.back();
}

FuncNode* Model::MakeFunc() {
  funcs_.emplace_back();
  return &funcs_.back();
}

VarNode* Model::AddToVarList(std::string_view name, VarList& list) {
  if (VarNode* old = list.Find(name)) return old;
  VarNode* v = NewVNode();
  NewString(name.size() + 2);
  v->name = std::string(name);
  NewString(2);  // the record's own empty Dimension
  v->used_outside = 1;
  list.Append(v);
  ++TotVars;
  return v;
}

VarNode* Model::AddToVList(const VarNode* var, VarList& list) {
  if (!var || list.Find(var->name)) return nullptr;
  VarNode* v = NewVNode();
  NewString(var->name.size() + 2);
  NewString(var->Dimension.size() + 2);
  v->name = var->name;
  v->Dimension = var->Dimension;
  v->lineNo = var->lineNo;
  v->used_outside = var->used_outside;
  v->type = var->type;
  v->DeclareFlag = var->DeclareFlag;
  v->Class = var->Class;
  v->VarType = var->VarType;
  v->module = var->module;
  list.Append(v);
  ++TotVars;
  return v;
}

void Model::DeleteFromList(const VarNode* var, VarList& list) {
  if (!var) return;
  std::string name = var->name;  // var may be the record unlinked
  list.Remove(name);
}

void Model::DeleteList(VarList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    TotMem -= 32;
    --TotVars;
  }
  list.Clear();
}

void Model::ReleaseVar(VarNode*) {
  TotMem -= 32;
  --TotVars;
}

void Model::FixExterns() {
  for (VarNode* v : Externs) v->module = 255;
}

void Model::JoinLists(VarList& list1, const VarList& list2) {
  FixExterns();
  for (VarNode* v : list2) list1.Append(v);
}

int Model::DupFunc(std::string& name) const {
  if (name.size() >= kFuncNameLen) name.resize(kFuncNameLen);
  return func_index_.count(Upper(name)) ? 1 : 0;
}

FuncNode* Model::GetFunP(std::string& name, int) const {
  if (name.size() >= kFuncNameLen) name.resize(kFuncNameLen);
  auto it = func_index_.find(Upper(name));
  return it == func_index_.end() ? nullptr : it->second;
}

FuncNode* Model::GetFunP(std::string_view name) const {
  std::string n(name.substr(0, kFuncNameLen));
  return GetFunP(n);
}

void Model::AppendFunc(ModuleType& mod, FuncNode* fn) {
  mod.FuncList.push_back(fn);
  NewFNode();  // the new end node behind the filled one
  func_index_.emplace(Upper(std::string_view(fn->name).substr(0, kFuncNameLen)), fn);
}

void Model::RegisterFix(int module, FuncNode* fp) {
  for (const FixUpNode& f : Fixes)
    if (EqualsNoCase(f.name, fp->name)) return;
  // A fix entry keeps the whole (at most 14-character) name rather than cutting it to 11:
  // the dump then names the function the user has to look at.
  Fixes.push_back({module, fp->name, fp});
  NewFixNode();
}

}  // namespace tarvx
