// Scope resolution: decides where every variable that a function uses without declaring
// it comes from, through the call tree, the publics, the externals and the fields.
//
// The call-tree walk (TreeResolve/WalkCalls) searches the callers of a using function,
// depth first in CalledBy order, for the function that holds the name as a parameter or
// private, and records in the model what pass 2 needs: added parameters along the chain
// (TREEARGS on) or a module static of the declaring module (TREEARGS off). The call stack
// of one walk is also its visited set; it holds at most kMaxCallStack - 1 names.
//
// ResolveVars resolves all assignments of all modules, then all reads; ResolveLvals the
// GET and FOR variables. GetScope and PublicResolve are also used by pass 2.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvx {

class Run;
struct FuncNode;
struct VarNode;

class Resolver {
 public:
  explicit Resolver(Run& run);
  ~Resolver();

  // First pass: assignments of all modules, then reads; discards Assigns and Used.
  void ResolveVars();
  // Second pass: GET and FOR variables.
  void ResolveLvals();

  // 1 when the name is an external name or a public owned by another module than ModNo
  // (that public is then marked used outside); 8 for a public of module ModNo; else 0.
  int GetScope(std::string_view name, int ModNo);
  // 1 when the occurrence is an external name, a kept public or a public of PublicList
  // (a use from another module marks both; the value type is recorded).
  int PublicResolve(VarNode* var);

  // One walk from the using function `func` of module `modn`; 1 when a caller declares it.
  // ListType: 0 assigned, 1 used, 4 used where an lvalue is needed (GET, FOR).
  int TreeResolve(int ListType, int modn, FuncNode* func, VarNode* var);

 private:
  FuncNode* WalkCalls(int ListType, VarNode* var, FuncNode* func);
  int InCallStack(std::string_view name) const;
  void AddToCallStack(std::string_view name);
  void MakeTreeStatic(int ListType, VarNode* var, FuncNode* caller);
  void EmptyCallStack();
  void ResolveChain(int t, int modn, FuncNode* f, VarNode* v);
  void ReportUndeclared(const VarNode* v, const char* listword, const FuncNode* f, int modn);
  void ModuleHeading(int modn);
  void FunctionHeading(const FuncNode* f);
  bool IsField(const VarNode* v) const;
  // Whether any function holds the name as a parameter or private (so a walk can find it).
  bool MaybeDeclared(std::string_view name);
  void BuildDeclIndex();

  Run& run_;
  // Visited set of the current walk: upper-case 14-character names on the call stack.
  std::unordered_set<std::string> on_stack_;
  // Upper-case names declared as a parameter or private by some function, with the count of
  // such declarations; kept current as the walks add parameters or remove privates.
  std::unordered_map<std::string, int32_t> decl_count_;
  bool decl_index_built_ = false;
};

}  // namespace tarvx
