#include "resolution/resolver.h"

#include "core/run.h"

namespace tarvx {

Resolver::Resolver(Run& run) : run_(run) {}
Resolver::~Resolver() = default;
void Resolver::ResolveVars() {}
void Resolver::ResolveLvals() {}

}  // namespace tarvx
