// Helpers shared by the fuzz targets: a scratch directory per input that is removed again
// before the next one, and file writing without any error reporting of its own.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/run.h"

namespace tarvx::fuzz {

// The base of the scratch directories: $TARVX_FUZZ_TMP, else /dev/shm when it is usable
// (a RAM file system keeps the fuzzer fast), else the system's temporary directory.
inline std::string ScratchBase() {
  if (const char* t = std::getenv("TARVX_FUZZ_TMP"); t && *t) return t;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path(ec).string();
}

// A fresh directory for one input; removed with everything in it when the object ends.
class Scratch {
 public:
  Scratch() {
    static const std::string base = ScratchBase();
    std::string tmpl = base + "/tarvx-fuzz-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (char* p = mkdtemp(buf.data())) path_ = p;
    if (path_.empty()) std::abort();  // no scratch directory: nothing sensible can be tested
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& path() const { return path_; }

  void Mkdir(const std::string& rel) const {
    std::error_code ec;
    std::filesystem::create_directories(path_ + "/" + rel, ec);
  }
  void Write(const std::string& rel, std::string_view content) const {
    std::FILE* f = std::fopen((path_ + "/" + rel).c_str(), "wb");
    if (!f) std::abort();
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }

 private:
  std::string path_;
};

// Splits `data` at every occurrence of `sep` into at most `max_parts` parts (the last part
// keeps any further separators).
inline std::vector<std::string_view> SplitParts(std::string_view data, std::string_view sep, size_t max_parts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_parts) {
    size_t p = data.find(sep);
    if (p == std::string_view::npos) break;
    parts.push_back(data.substr(0, p));
    data.remove_prefix(p + sep.size());
  }
  parts.push_back(data);
  return parts;
}

// Stops the fuzzer with `why` and the run's channels on stderr.
[[noreturn]] inline void Fault(const char* why, int status, const std::string& error) {
  std::fprintf(stderr, "\n*** %s: status %d, error channel:\n%s\n", why, status, error.c_str());
  std::abort();
}

// Every ending of a run is a normal one (status 0, nothing on the error channel) or a fatal
// error of a class 1 to 3 that exits with its class, with its message on the error channel.
// Class 0, an internal inconsistency (pass 2 missing what pass 1 registered), exits with
// status 4 (kInternalErrorStatus): a fault of the converter whatever the input.
// TARVX_FUZZ_ALLOW_CLASS0=1 lets a campaign look past a known one.
inline void CheckOutcome(int status, const std::string& error) {
  if (status < 0 || status > kInternalErrorStatus) Fault("exit status outside the classes", status, error);
  static const bool allow_class0 = std::getenv("TARVX_FUZZ_ALLOW_CLASS0") != nullptr;
  const bool class0 = error.find("\nTarvx: TARVX Error") != std::string::npos;
  if (class0 != (status == kInternalErrorStatus)) Fault("class 0 message and exit status disagree", status, error);
  if (class0) {
    if (allow_class0) return;
    Fault("internal error (class 0)", status, error);
  }
  if (status != 0 && error.find("\nTarvx: ") == std::string::npos) Fault("failure without message", status, error);
  if (status == 0 && !error.empty()) Fault("error message in a successful run", status, error);
}

}  // namespace tarvx::fuzz
