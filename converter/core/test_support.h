// Helpers for tests that run the converter in-process on a temporary directory.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/run.h"

namespace tarvx::testing {

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvx-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* p = mkdtemp(buf.data());
    // Without a directory of its own a test would write into the working directory (or, by
    // a path like "/src", into the root): it fails instead, saying why.
    if (!p) throw std::runtime_error("cannot make a temporary directory " + tmpl + ": " + std::strerror(errno));
    path_ = p;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  void Write(const std::string& rel, const std::string& content) const {
    std::filesystem::path p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << content;
  }
  std::string Read(const std::string& rel) const {
    if (!std::filesystem::is_regular_file(std::filesystem::path(path_) / rel)) return {};
    std::ifstream f(std::filesystem::path(path_) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(std::filesystem::path(path_) / rel); }

 private:
  std::string path_;
};

// The result of one in-process run: exit status and what each channel received.
struct RunResult {
  int status = 0;
  std::string console;
  std::string error;
  std::string report;  // TARVX.REP (or the fallback file named by report_name)
};

inline RunResult RunConverter(const TempDir& dir, std::vector<std::string> args = {},
                              const std::string& report_name = "TARVX.REP") {
  RunResult r;
  {
    Run run(dir.path(), Channel(&r.console), Channel(&r.error));
    r.status = run.Main(args);
  }
  r.report = dir.Read(report_name);
  return r;
}

}  // namespace tarvx::testing
