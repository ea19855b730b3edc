// Function registration and call lists: closing a function into its module's function
// list, the duplicate warning, the names a function resolves by itself, and the call and
// callers lists that the call-tree walk follows.
#include <span>
#include <vector>

#include "analysis/codes.h"
#include "analysis/pass1.h"
#include "core/run.h"
#include "lexer/text.h"

namespace tarvx {

using namespace codes;

namespace {

constexpr int32_t kGetListsPublic = 1;
constexpr int32_t kGetListsLocal = 2;
constexpr int32_t kGetListsStatic = 8;

// The implicit function of a module: "main" for the main module, else the file name up
// to its first "." or control character or blank, at most 9 characters.
std::string ModuleFuncName(const std::string& file, const std::string& mainmodule) {
  if (!mainmodule.empty() && StartsNoCase(file, mainmodule)) return "main";
  std::string name;
  for (char c : file) {
    if (c == '.' || static_cast<unsigned char>(c) <= 32 || name.size() == 9) break;
    name.push_back(c);
  }
  return name;
}

}  // namespace

std::string PassOne::CurrentRoutine() const {
  const Model& m = run_.model;
  if (!CurrFunk.empty() || m.modp <= 0) return CurrFunk;
  return ModuleFuncName(m.Modules[static_cast<size_t>(m.modp - 1)].name, run_.cfg.MainModule);
}

void PassOne::RegisterFunc(const std::string& infunc) {
  Model& m = run_.model;
  if (m.modp <= 0) return;
  ModuleType& mod = m.Modules[static_cast<size_t>(m.modp - 1)];
  std::string name;
  bool isfunc = CurrIsFunc;
  const bool isstatic = !infunc.empty() && CurrIsStatic;
  if (infunc.empty()) {
    // Only comments and module-level declarations before the first header: no routine of
    // its own, and their lists pass to the first named function.
    if (!BodyFlag && !ReturnFlag) return;
    ReturnFlag = false;
    BodyFlag = false;
    mod.ModFuncFlag = 1;
    name = ModuleFuncName(mod.name, run_.cfg.MainModule);
    isfunc = RetValFlag;
  } else {
    name = infunc.substr(0, kFuncNameLen);
  }

  // A static routine is a duplicate only of a routine of its own module; any other of a
  // routine anywhere that is not static, or of a static one of its own module.
  std::string probe = name;
  bool dup = false;
  if (isstatic) {
    for (const FuncNode* f : mod.FuncList)
      if (EqualsNoCase(std::string_view(f->name).substr(0, kFuncNameLen), name)) dup = true;
  } else {
    dup = m.DupFunc(probe) || m.StaticFunc(name, m.modp - 1) != nullptr;
  }
  if (dup) {
    run_.out.outlog(">****** Duplicate function names will cause unpredictable\n");
    run_.out.outlog(">****** problems for TARVEX. Do not proceed until\n");
    run_.out.outlog(">****** you have corrected this duplication.\n");
    run_.out.outlog(">DUPLICATE FUNC: %-15s%-15s%6d %-25s\n", name.c_str(), run_.currModule.c_str(), run_.lineNo,
                    "Duplicate function ?");
  }
  SomeFuncs = true;
  // Not registered twice in one module (only a name known somewhere can be in this module).
  if (dup)
    for (const FuncNode* f : mod.FuncList)
      if (EqualsNoCase(f->name, name)) return;

  FuncNode* fn = m.MakeFunc();
  fn->name = name;
  fn->CallList = std::move(firstcall);
  fn->CalledBy = m.NewCallList();
  fn->Privates = std::move(privates);
  fn->Params = std::move(params);
  fn->Used = std::move(used);
  fn->Assigns = std::move(assigns);
  fn->GetVars = std::move(GetVars);
  fn->ForVars = std::move(ForVars);
  fn->MacroVars = std::move(MacroVars);
  fn->Locals = std::move(Locals);
  fn->Memvars = std::move(Memvars);
  fn->Statics = std::move(Staticlist);
  fn->Fields = std::move(fieldlist);
  fn->Macros = std::move(macros);
  // Copied (the names are interned: a copy is a pointer) so that `texts` keeps its room for
  // the next routine.
  fn->texts_first = static_cast<uint32_t>(m.Texts.size());
  fn->texts_count = static_cast<uint32_t>(texts.size());
  m.Texts.insert(m.Texts.end(), texts.begin(), texts.end());
  for (const TextAssign& t : texts) fn->texts_bits |= FuncNode::TextBit(t.var);
  fn->module = m.modp - 1;
  fn->IsFunc = isfunc;
  fn->amended = 0;
  fn->NoParams = NoParams;
  fn->IsStatic = isstatic;
  fn->FormalParams = FormalParams;
  m.AppendFunc(mod, fn);

  RetValFlag = false;
  firstcall = m.NewCallList();
  privates = VarList();
  fieldlist = VarList();
  used = VarList();
  params = VarList();
  Locals = VarList();
  Memvars = VarList();
  assigns = VarList();
  GetVars = VarList();
  ForVars = VarList();
  Staticlist = VarList();
  MacroVars = VarList();
  ClearTexts();
  NoParams = 0;
  FormalParams = 0;

  LocalResolve(fn);

  if (GetFlag) {
    if (run_.cfg.GetLists == kGetListsLocal) m.AddToVarList("GetList", fn->Privates);
    if (run_.cfg.GetLists == kGetListsStatic) mod.GetList = 1;
  }
  if ((GetFlag || ReadFlag) && run_.cfg.GetLists == kGetListsPublic) fn->PublicGetList = 1;
  if (ReadFlag && !GetFlag && run_.cfg.GetLists == kGetListsLocal) {
    m.AddToVarList("GetList", fn->NewParams);
    m.AddToVarList("GetList", fn->Params);
    fn->amended = 1;
  }
  ReadFlag = false;
  GetFlag = false;
  ++m.TotFuncs;
}

// An empty name (a DO at the end of a statement, «SET KEY n» without a procedure, an
// empty user-function literal) is recorded like any other; DoCalls turns it into "*".
void PassOne::AddToCallList(std::string_view func, CallNodeList& calls) {
  if (calls.Contains(func)) return;
  calls.Push(run_.model.Intern(func));
  run_.model.TotMem += static_cast<int32_t>(func.size() + 1);
  run_.model.NewCNode();  // the new end node
}

void PassOne::RuntimeCall(std::string_view func, const char* by) {
  if (func.empty()) return;
  run_.model.RuntimeCalls.push_back({run_.model.Intern(func), run_.model.modp - 1, by});
}

// A name the function declares itself (private, static of its own or of its module,
// local, parameter) or an external name needs no search through the call tree.
void PassOne::LocalResolve(FuncNode* func) {
  Model& m = run_.model;
  const VarList& modstatics = m.Modules[static_cast<size_t>(func->module)].Statics;
  const VarList* decls[] = {&func->Privates, &func->Statics, &modstatics, &func->Locals, &func->Params, &m.Externs};
  // Most names are declared in none of them: one test of the lists' mask bits together
  // (VarList::bits) tells so without a lookup in each.
  uint32_t declared = 0;
  for (const VarList* d : decls) declared |= d->bits();
  for (VarList* list : {&func->Assigns, &func->Used, &func->MacroVars}) {
    list->Filter([&](VarNode* v) {
      if ((declared & VarList::BitOf(v->name)) == 0) return true;
      VarNode* decl = nullptr;
      for (const VarList* d : decls)
        if ((decl = d->Find(v->name)) != nullptr) break;
      if (!decl) return true;
      decl->VarType = v->VarType;
      m.ReleaseVar(v);
      return false;
    });
  }
}

// Every call name is cut to 14 characters, and one that names no function of the
// program becomes "*". A function's callers are every function whose call list names
// it, in module order and list order, each once. Rather than asking every function of
// every other, one sweep over all call lists in that order hands each caller to the
// functions it names (all functions of that name, duplicates in other modules too). A
// static routine of the caller's module takes the call alone: «Scale()» in a module with
// a STATIC FUNCTION Scale calls that one, and no Scale of another module. The functions
// named to the runtime are marked (all of that name), by the first word that names them.
void PassOne::DoCalls() {
  run_.out.outstd("\nMaking call lists ...");
  run_.out.Spill();
  Model& m = run_.model;
  // Every function by its ordinal, and what a look-up of its name finds (FuncNode::found_as),
  // or none where static routines hold the name.
  Model::CallerGraph& graph = m.Callers;
  graph = Model::CallerGraph();
  std::vector<int32_t> found_as;
  for (ModuleType& mod : m.Modules)
    for (FuncNode* f : mod.FuncList) {
      f->ordinal = static_cast<int32_t>(graph.funcs.size());
      graph.funcs.push_back(f);
      const bool statics = f->IsStatic || !f->found_as || m.StaticsNamed(std::string_view(f->name).substr(0, kFuncNameLen));
      found_as.push_back(statics ? Model::CallerGraph::kNamedByStatics : f->found_as->ordinal);
    }
  // (callee, caller) in the order the CalledBy lists grow, sorted by callee below.
  std::vector<std::pair<int32_t, int32_t>> edges;

  for (ModuleType& mod : m.Modules) {
    for (FuncNode* c : mod.FuncList) {
      CallNodeList& calls = c->CallList;
      Name caller;  // c's name, interned once for all the CalledBy lists it goes into
      for (size_t k = 0; k < calls.names.size(); ++k) {
        const std::string_view n = std::string_view(calls.names[k]).substr(0, kFuncNameLen);
        FuncNode* own = m.StaticFunc(n, c->module);
        const std::span<FuncNode* const> named = own ? std::span<FuncNode* const>(&own, 1) : m.FuncsNamed(n);
        if (named.empty()) {
          calls.Set(k, m.Intern("*"));
          continue;
        }
        if (n.size() != calls.names[k].size()) calls.Set(k, m.Intern(n));
        for (FuncNode* f : named) {
          if (f->CalledBy.Contains(c->name)) continue;
          if (caller.empty()) caller = m.Intern(c->name);
          f->CalledBy.Push(caller);
          edges.emplace_back(f->ordinal, found_as[static_cast<size_t>(c->ordinal)]);
          m.TotMem += static_cast<int32_t>(c->name.size() + 1);
          m.NewCNode();  // the new end node
        }
      }
    }
  }
  graph.first.assign(graph.funcs.size() + 1, 0);
  for (const auto& e : edges) ++graph.first[static_cast<size_t>(e.first) + 1];
  for (size_t o = 1; o < graph.first.size(); ++o) graph.first[o] += graph.first[o - 1];
  graph.of.resize(edges.size());
  {
    std::vector<uint32_t> fill(graph.first.begin(), graph.first.end() - 1);
    for (const auto& e : edges) graph.of[fill[static_cast<size_t>(e.first)]++] = e.second;
  }
  for (const Model::RuntimeCall& rc : m.RuntimeCalls) {
    const std::string_view n = std::string_view(rc.name).substr(0, kFuncNameLen);
    FuncNode* own = m.StaticFunc(n, rc.module);
    for (FuncNode* f : own ? std::span<FuncNode* const>(&own, 1) : m.FuncsNamed(n))
      if (!f->RuntimeCaller) f->RuntimeCaller = rc.by;
  }
}

}  // namespace tarvx
