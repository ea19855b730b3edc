// Whole conversions compared with output written by hand from the conversion rules.
//
// Every directory tests/golden/NAME/ that holds expected/ is one case: everything else in
// it (src/, db/, TARVX.CFG ...) is copied into a fresh directory, the converter runs there
// in-process with the arguments of the file `args`, and every file under expected/ is
// compared byte for byte with the file of the same path in the run's directory, except the
// date line of the module headers. Some names under expected/ are special: `console` or
// `console.txt` (the whole console text), `console.lines` (lines that must appear on the
// console, in this order), `report.txt` (the report file), `report.lines` (lines that must appear
// in the report file, in this order) and `status` (the exit status). A directory of expected/ must hold exactly
// the files the run wrote there. A case with a file PENDING is skipped with its text. A case with
// a file `inputs` takes its inputs from the directory that the file's first line names, relative to
// the repository root (copied first, so files of the case itself come on top of them).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(TARVX_SOURCE_ROOT) / "tests" / "golden";

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kRoot, ec))
    if (e.is_directory() && fs::is_directory(e.path() / "expected")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The header's "//  on <date>" line says when the run happened; it is not compared.
std::string MaskDate(const std::string& text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find('\n', pos);
    size_t stop = e == std::string::npos ? text.size() : e + 1;
    std::string line = text.substr(pos, stop - pos);
    if (line.rfind("//  on ", 0) == 0) {
      bool cr = line.size() >= 2 && line[line.size() - 2] == '\r';
      line = std::string("//  on DATE") + (cr ? "\r\n" : (e == std::string::npos ? "" : "\n"));
    }
    out += line;
    pos = stop;
  }
  return out;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, Conversion) {
  const fs::path cdir = kRoot / GetParam();
  if (fs::exists(cdir / "PENDING")) GTEST_SKIP() << ReadFile(cdir / "PENDING");
  tarvx::testing::TempDir tmp;
  if (fs::exists(cdir / "inputs")) {
    std::istringstream in(ReadFile(cdir / "inputs"));
    std::string rel;
    std::getline(in, rel);
    const fs::path src = fs::path(TARVX_SOURCE_ROOT) / rel;
    ASSERT_TRUE(fs::is_directory(src)) << "inputs names no directory: " << src.string();
    fs::copy(src, fs::path(tmp.path()), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  for (const auto& e : fs::directory_iterator(cdir)) {
    std::string n = e.path().filename().string();
    if (n == "expected" || n == "README" || n == "README.md" || n == "args" || n == "PENDING" || n == "inputs")
      continue;
    fs::copy(e.path(), fs::path(tmp.path()) / n, fs::copy_options::recursive);
  }
  const fs::path exp = cdir / "expected";
  for (const auto& e : fs::recursive_directory_iterator(exp))
    if (e.is_directory()) fs::create_directories(fs::path(tmp.path()) / fs::relative(e.path(), exp));

  std::vector<std::string> args;
  {
    std::istringstream in(ReadFile(cdir / "args"));
    for (std::string a; in >> a;) args.push_back(a);
  }
  tarvx::testing::RunResult r = tarvx::testing::RunConverter(tmp, args);

  for (const auto& e : fs::recursive_directory_iterator(exp)) {
    fs::path rel = fs::relative(e.path(), exp);
    if (e.is_directory()) {
      for (const auto& got : fs::directory_iterator(fs::path(tmp.path()) / rel))
        EXPECT_TRUE(fs::exists(e.path() / got.path().filename()))
            << "unexpected output " << (rel / got.path().filename()).string();
      continue;
    }
    const std::string want = ReadFile(e.path());
    if (rel == "console" || rel == "console.txt") {
      EXPECT_EQ(r.console, want) << "console";
    } else if (rel == "console.lines" || rel == "report.lines") {
      const bool console = rel == "console.lines";
      const std::string& text = console ? r.console : r.report;
      std::istringstream in(want);
      size_t at = 0;
      for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        size_t p = text.find(line, at);
        EXPECT_NE(p, std::string::npos) << (console ? "console" : "report") << " line «" << line
                                        << "» missing (in order) from\n" << text;
        if (p != std::string::npos) at = p + line.size();
      }
    } else if (rel == "report.txt") {
      EXPECT_EQ(r.report, want) << "TARVX.REP";
    } else if (rel == "status") {
      EXPECT_EQ(std::to_string(r.status), want.substr(0, want.find_first_of("\r\n"))) << r.error;
    } else {
      fs::path got = fs::path(tmp.path()) / rel;
      ASSERT_TRUE(fs::exists(got)) << rel.string() << " not written; console:\n" << r.console << r.error;
      EXPECT_EQ(MaskDate(ReadFile(got)), MaskDate(want)) << rel.string();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
