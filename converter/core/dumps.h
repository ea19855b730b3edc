// Debug dumps of the model on the console, printed before and after resolution with -d.
#pragma once

#include <vector>

#include "core/model.h"

namespace tarvx {

class Output;

class Dumps {
 public:
  Dumps(const Model& model, Output& out) : model_(model), out_(out) {}
  // Nothing at all for an empty list.
  void ShowVars(const VarList& list, const char* title);
  void ShowFixes(const std::vector<FixUpNode>& list, const char* title);
  void ShowBases();
  void ShowModules();
  void ShowFunc(const std::vector<FuncNode*>& list);
  void ShowCalls(const CallNodeList& np);

 private:
  const Model& model_;
  Output& out_;
};

}  // namespace tarvx
