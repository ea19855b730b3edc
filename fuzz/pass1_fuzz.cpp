// Pass 1 (and the resolution behind it) on one module made of the fuzzer's bytes: a whole
// run without -p in a scratch directory that holds TARVX.CFG and the module.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/run.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view module(reinterpret_cast<const char*>(data), size);
  tarvx::fuzz::Scratch dir;
  dir.Mkdir("src");
  dir.Mkdir("db");
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nDATABASEDIR=db\nTARGETDIR=out\n");
  dir.Write("src/FUZZ.PRG", module);

  std::string console, error;
  int status;
  {
    tarvx::Run run(dir.path(), tarvx::Channel(&console), tarvx::Channel(&error));
    status = run.Main({});
  }
  tarvx::fuzz::CheckOutcome(status, error);
  return 0;
}
