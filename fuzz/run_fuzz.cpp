// A whole run with -p (pass 1, resolution, pass 2) on a small application made of the
// fuzzer's bytes. The input is split at the line "@@@@" into up to six parts: module
// A.PRG, module B.PRG, the configuration, the header of X.DBF, the externals list and the
// publics list. The directory settings are put back to the scratch directory after the
// fuzzer's configuration, so that nothing is read or written outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/channels.h"
#include "core/run.h"
#include "core/settings.h"
#include "fuzz_support.h"

namespace {

constexpr std::string_view kSeparator = "\n@@@@\n";

// True when the configuration would name outputs outside the target directory.
bool ExtensionEscapes(std::string_view cfg) {
  tarvx::Settings s;
  std::string sink;
  tarvx::Output out{tarvx::Channel(&sink), tarvx::Channel(&sink)};
  tarvx::ApplyConfig(cfg, s, out);
  return s.target_ext.find('/') != std::string::npos;
}

std::string ReadFile(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts = tarvx::fuzz::SplitParts(input, kSeparator, 6);
  parts.resize(6);

  tarvx::fuzz::Scratch dir;
  dir.Mkdir("src");
  dir.Mkdir("db");
  dir.Mkdir("out");
  dir.Write("src/A.PRG", parts[0]);
  if (!parts[1].empty()) dir.Write("src/B.PRG", parts[1]);
  if (!parts[3].empty()) dir.Write("db/X.DBF", parts[3]);
  std::string cfg(parts[2]);
  cfg += "\nSOURCEDIR=src\nDATABASEDIR=db\nTARGETDIR=out\n";
  if (ExtensionEscapes(cfg)) cfg += "TARGETEXT=.cl5\n";
  if (!parts[4].empty()) {
    dir.Write("ext.lst", parts[4]);
    cfg += "EXTERNFILE=ext.lst\n";
  } else {
    cfg += "EXTERNFILE=\n";
  }
  if (!parts[5].empty()) {
    dir.Write("pub.lst", parts[5]);
    cfg += "PUBLICFILE=pub.lst\n";
  } else {
    cfg += "PUBLICFILE=\n";
  }
  dir.Write("TARVX.CFG", cfg);

  std::string console, error;
  int status;
  {
    tarvx::Run run(dir.path(), tarvx::Channel(&console), tarvx::Channel(&error));
    status = run.Main({"-p"});
  }
  tarvx::fuzz::CheckOutcome(status, error);
  // The sources are never changed.
  if (ReadFile(dir.path() + "/src/A.PRG") != parts[0]) tarvx::fuzz::Fault("A.PRG changed", status, error);
  if (!parts[1].empty() && ReadFile(dir.path() + "/src/B.PRG") != parts[1])
    tarvx::fuzz::Fault("B.PRG changed", status, error);
  return 0;
}
