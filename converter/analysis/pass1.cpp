#include "analysis/pass1.h"

#include "core/run.h"

namespace tarvx {

PassOne::PassOne(Run& run) : run_(run) {}
PassOne::~PassOne() = default;

void PassOne::StartModule() { CurrFunk.clear(); }
void PassOne::ProcessLine() {}
void PassOne::EndModule() { RegisterFunc(CurrFunk); }
void PassOne::RegisterFunc(const std::string&) {}
void PassOne::DoCalls() { run_.out.outstd("\nMaking call lists ..."); }
void PassOne::ReadExterns() {}
void PassOne::ReadPublics() {}

}  // namespace tarvx
