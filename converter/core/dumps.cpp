/*
 * Prints the model as readable text on the console and changes nothing in it. ShowBases and
 * ShowModules walk the databases and modules, ShowModules passes each function list to ShowFunc,
 * and the variable lists all end in ShowVars, which sets their common format.
 */
#include "core/dumps.h"

#include "core/channels.h"

namespace tarvx {

// An empty list prints nothing, not even its title, so callers need not check first.
void Dumps::ShowVars(const VarList& list, const char* title) {
  if (list.empty()) return;
  out_.outstd("\n%s", title);
  for (const VarNode* v : list) {
    out_.outstd("\n   %s  Vtype=%u class=%u type=%u uo=%d mod=%d", v->name.c_str(), unsigned{v->VarType},
                unsigned{v->Class}, unsigned{v->type}, v->used_outside, v->module);
    // Bit 0 of `type` decides whether the dimension text follows: 3 shows it, 2 does not.
    if (v->type & 1) out_.outstd(" %s", v->name.dim_c_str());
  }
}

void Dumps::ShowFixes(const std::vector<FixUpNode>& list, const char* title) {
  if (list.empty()) return;
  out_.outstd("\n%s", title);
  for (const FixUpNode& f : list) {
    // An index outside the module table, such as -1, gives an empty name instead of a read past
    // the table.
    const char* mod = (f.Module >= 0 && static_cast<size_t>(f.Module) < model_.Modules.size())
                          ? model_.Modules[static_cast<size_t>(f.Module)].name.c_str()
                          : "";
    out_.outstd("\nModule %s, Function  %s", mod, f.name.c_str());
  }
}

void Dumps::ShowBases() {
  for (const DataBase& db : model_.DataBases) {
    out_.outstd("\nDataBase : %s\n", db.name.c_str());
    ShowVars(db.Keys, "Field names: ");
  }
}

void Dumps::ShowModules() {
  for (const ModuleType& m : model_.Modules) {
    out_.outstd("\nModule : %s\n", m.name.c_str());
    ShowVars(m.Statics, "Module Statics: ");
    ShowFunc(m.FuncList);
  }
}

void Dumps::ShowFunc(const std::vector<FuncNode*>& list) {
  for (const FuncNode* f : list) {
    out_.outstd("\nFunction: %s (No of params = %d)", f->name.c_str(), f->NoParams);
    ShowCalls(f->CallList);
    ShowVars(f->Params, "Parameters :");
    ShowVars(f->Statics, "Statics :");
    ShowVars(f->Privates, "Private Vars:");
    ShowVars(f->Locals, "Local Vars:");
    ShowVars(f->Fields, "Fields:");
    ShowVars(f->Epons, "Epons:");
    ShowVars(f->Implicits, "Implicits:");
    ShowVars(f->Assigns, "Assigns:");
    ShowVars(f->Used, "Used Vars:");
    ShowVars(f->GetVars, "Gets:");
    ShowVars(f->MacroVars, "Macros:");
    ShowVars(f->ForVars, "Fors:");
  }
}

// The heading appears even without calls. Names starting with "*" are left out.
void Dumps::ShowCalls(const CallNodeList& np) {
  out_.outstd("\nCalls:");
  for (const Name& n : np.names)
    if (n.empty() || n[0] != '*') out_.outstd(">> %s", n.c_str());
}

}  // namespace tarvx
