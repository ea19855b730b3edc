// Pass 1: the statement analysis that fills the symbol model, module by module.
#pragma once

#include <string>

namespace tarvx {

class Run;

class PassOne {
 public:
  explicit PassOne(Run& run);
  ~PassOne();

  // Resets the per-module state before the first line of a module.
  void StartModule();
  // Analyses the statement held in the run's word store.
  void ProcessLine();
  // At the end of the module: closes whatever function is still open.
  void EndModule();
  // Closes the function named `infunc` ("" = the module body) into the model.
  void RegisterFunc(const std::string& infunc);
  // After the last module: cuts call lists to the program's functions, builds CalledBy.
  void DoCalls();
  // The externals and publics list files.
  void ReadExterns();
  void ReadPublics();

  std::string CurrFunk;

 private:
  Run& run_;
};

}  // namespace tarvx
