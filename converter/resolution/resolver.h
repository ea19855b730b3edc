// Scope resolution: decides where every variable that a function uses without declaring
// it comes from, through the call tree, the publics, the externals and the fields.
#pragma once

namespace tarvx {

class Run;

class Resolver {
 public:
  explicit Resolver(Run& run);
  ~Resolver();
  void ResolveVars();
  void ResolveLvals();

 private:
  Run& run_;
};

}  // namespace tarvx
