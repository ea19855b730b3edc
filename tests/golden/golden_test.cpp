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
//
// The converted modules among the expected files, and those of the example application, must
// also compile with the 5.x compiler where one is found (GoldenCompiles, ExampleCompiles below).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/fatal.h"
#include "core/channels.h"
#include "core/test_support.h"
#include "lexer/text.h"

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
    if (n == "expected" || n == "README" || n == "README.md" || n == "args" || n == "PENDING" || n == "inputs" ||
        n == "behaviour")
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

// ---------------------------------------------------------------------------------------
// The converted code compiles: every converted module among the expected outputs of the
// golden cases, and the example application as the converter converts it now, pass the
// 5.x compiler's syntax check (harbour -s -n: no output file is made).

// Converted modules (case/TARGETDIR/file) that do not compile yet, with the reason. An entry
// whose module compiles fails its case, so that the entry goes once the conversion is mended.
const std::map<std::string, std::string> kNotCompilingYet = {};

// The compiler: the program harbour in the directory that TARVX_HARBOUR names, else the first
// harbour on the PATH. "" with the reason in `why` when there is none.
std::string FindHarbour(std::string& why) {
  auto runnable = [](const fs::path& p) { return fs::is_regular_file(p) && access(p.c_str(), X_OK) == 0; };
  if (const char* dir = std::getenv("TARVX_HARBOUR"); dir && *dir) {
    const fs::path p = fs::path(dir) / "harbour";
    if (runnable(p)) return p.string();
    why = "TARVX_HARBOUR=" + std::string(dir) + " holds no harbour program";
    return "";
  }
  const char* path = std::getenv("PATH");
  std::istringstream in(path ? path : "");
  for (std::string dir; std::getline(in, dir, ':');)
    if (!dir.empty() && runnable(fs::path(dir) / "harbour")) return (fs::path(dir) / "harbour").string();
  why = "no harbour on the PATH, and TARVX_HARBOUR (the directory of the harbour program) is not set";
  return "";
}

// Runs `harbour -s -n -q0 -w0 -I<include dir> file` in `workdir`; returns its exit status (-1
// when it could not be run) and leaves its messages in `messages`.
int CompileModule(const std::string& harbour, const std::string& file, const std::string& workdir,
                  std::string& messages) {
  const std::string include = "-I" + (fs::path(harbour).parent_path() / ".." / "include").string();
  const std::string log = workdir + "/harbour.log";
  std::vector<std::string> args = {harbour, "-s", "-n", "-q0", "-w0", include, file};
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || chdir(workdir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(harbour.c_str(), argv.data());
    _exit(127);
  }
  int ws = 0;
  if (pid < 0 || waitpid(pid, &ws, 0) != pid) return -1;
  messages = ReadFile(log);
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
}

// The converted modules under `dir` (TARGETDIR with TARGETEXT), by name.
std::vector<fs::path> ConvertedModules(const fs::path& dir, const std::string& ext) {
  std::string want = ext.empty() || ext[0] == '.' ? ext : "." + ext;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && tarvx::EqualsNoCase(e.path().extension().string(), want)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Compiles each of `files`; `key` names a file in kNotCompilingYet.
void ExpectCompiles(const std::vector<fs::path>& files, const std::function<std::string(const fs::path&)>& key) {
  std::string why;
  const std::string harbour = FindHarbour(why);
  if (harbour.empty()) GTEST_SKIP() << "compile check skipped: " << why;
  tarvx::testing::TempDir work;
  for (const fs::path& f : files) {
    std::string messages;
    const int status = CompileModule(harbour, f.string(), work.path(), messages);
    ASSERT_GE(status, 0) << "cannot run " << harbour;
    const auto known = kNotCompilingYet.find(key(f));
    if (known == kNotCompilingYet.end()) {
      EXPECT_EQ(status, 0) << f.string() << " does not compile:\n" << messages;
    } else {
      EXPECT_NE(status, 0) << known->first << " compiles now: remove it from kNotCompilingYet";
    }
  }
}

// The TARGETDIR and TARGETEXT of a golden case: its own configuration, or that of its inputs.
tarvx::Settings CaseSettings(const fs::path& cdir) {
  tarvx::Settings s;
  std::string console, error;
  tarvx::Output out{tarvx::Channel(&console), tarvx::Channel(&error)};
  std::vector<fs::path> dirs = {cdir};
  if (fs::exists(cdir / "inputs")) {
    std::istringstream in(ReadFile(cdir / "inputs"));
    std::string rel;
    std::getline(in, rel);
    dirs.push_back(fs::path(TARVX_SOURCE_ROOT) / rel);
  }
  for (const fs::path& d : dirs) {
    try {
      tarvx::ReadConfig(d.string(), s, out);
      return s;
    } catch (const tarvx::FatalError&) {
      // No configuration here: the next place, or the defaults.
    }
  }
  tarvx::ApplyConfig("", s, out);
  return s;
}

class GoldenCompiles : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCompiles, ExpectedModules) {
  const fs::path cdir = kRoot / GetParam();
  if (fs::exists(cdir / "PENDING")) GTEST_SKIP() << ReadFile(cdir / "PENDING");
  const std::string status = ReadFile(cdir / "expected" / "status");
  if (!status.empty() && status.substr(0, status.find_first_of("\r\n")) != "0")
    GTEST_SKIP() << "the run ends in a fatal error: its expected files are no converted modules";
  const tarvx::Settings s = CaseSettings(cdir);
  const fs::path out = (cdir / "expected" / s.target_dir).lexically_normal();
  const std::vector<fs::path> files = ConvertedModules(out, s.target_ext);
  if (files.empty()) GTEST_SKIP() << "no converted module among the expected files";
  ExpectCompiles(files,
                 [&](const fs::path& f) { return GetParam() + "/" + fs::relative(f, cdir / "expected").string(); });
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCompiles, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenCompiles);

// ---------------------------------------------------------------------------------------
// The converted program does what the original did: a case with a file `behaviour`, which
// names its modules (the main one first) on one line, is built twice with hbmk2 (beside the
// harbour of the compile check), from src/ as it stands and from the conversion, and both
// programs must print the same.

// Runs `args` in `workdir`, its standard output into `out` and its error channel into
// `err`; returns the exit status (-1 when it could not be run).
int RunIn(const std::vector<std::string>& args, const std::string& workdir, std::string& out, std::string& err) {
  const std::string out_file = workdir + "/run.out", err_file = workdir + "/run.err";
  pid_t pid = fork();
  if (pid == 0) {
    int fo = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fe = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fo < 0 || fe < 0 || dup2(fo, 1) < 0 || dup2(fe, 2) < 0 || chdir(workdir.c_str()) != 0) _exit(127);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(copy[0].c_str(), argv.data());
    _exit(127);
  }
  int ws = 0;
  if (pid < 0 || waitpid(pid, &ws, 0) != pid) return -1;
  out = ReadFile(out_file);
  err = ReadFile(err_file);
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
}

// Why hbmk2 cannot build and run a one-line program here ("" when it can): it needs a C
// compiler and linker, which a machine with harbour may lack. Asked once per process.
const std::string& CannotBuild(const fs::path& hbmk2) {
  static const std::string why = [&] {
    tarvx::testing::TempDir tmp;
    tmp.Write("HELLO.PRG", "? \"hello\"\n");
    std::string out, err;
    const int built = RunIn({hbmk2.string(), "-gtcgi", "-q0", "-ohello", "HELLO.PRG"}, tmp.path(), out, err);
    if (built != 0) return "hbmk2 cannot build a one-line program (status " + std::to_string(built) + "): " + out + err;
    const int ran = RunIn({tmp / "hello"}, tmp.path(), out, err);
    if (ran != 0) return "a one-line program built by hbmk2 ends with status " + std::to_string(ran) + ": " + err;
    return std::string();
  }();
  return why;
}

std::vector<std::string> BehaviourCases() {
  std::vector<std::string> names;
  for (const std::string& n : CaseNames())
    if (fs::exists(kRoot / n / "behaviour")) names.push_back(n);
  return names;
}

class GoldenBehaves : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenBehaves, OriginalAndConversionPrintTheSame) {
  const fs::path cdir = kRoot / GetParam();
  std::string why;
  const std::string harbour = FindHarbour(why);
  if (harbour.empty()) GTEST_SKIP() << "behaviour check skipped: " << why;
  const fs::path hbmk2 = fs::path(harbour).parent_path() / "hbmk2";
  if (!fs::is_regular_file(hbmk2)) GTEST_SKIP() << "behaviour check skipped: no " << hbmk2.string();
  if (const std::string& cannot = CannotBuild(hbmk2); !cannot.empty())
    GTEST_SKIP() << "behaviour check skipped: " << cannot;
  std::vector<std::string> modules;
  {
    std::istringstream in(ReadFile(cdir / "behaviour"));
    for (std::string m; in >> m;) modules.push_back(m);
  }
  ASSERT_FALSE(modules.empty()) << "behaviour names no module";

  tarvx::testing::TempDir tmp;
  fs::copy(cdir / "src", tmp / "src", fs::copy_options::recursive);
  fs::copy(cdir / "TARVX.CFG", tmp / "TARVX.CFG");
  const tarvx::Settings s = CaseSettings(cdir);
  fs::create_directories(tmp / s.target_dir);
  std::vector<std::string> args;
  {
    std::istringstream in(ReadFile(cdir / "args"));
    for (std::string a; in >> a;) args.push_back(a);
  }
  const tarvx::testing::RunResult r = tarvx::testing::RunConverter(tmp, args);
  ASSERT_EQ(r.status, 0) << r.error;

  const std::string ext = s.target_ext.empty() || s.target_ext[0] == '.' ? s.target_ext : "." + s.target_ext;
  std::vector<std::string> orig = {hbmk2.string(), "-gtcgi", "-q0", "-oorig"};
  std::vector<std::string> conv = {hbmk2.string(), "-gtcgi", "-q0", "-n", "-oconv"};
  for (const std::string& m : modules) {
    orig.push_back((fs::path("src") / (m + ".PRG")).string());
    conv.push_back((fs::path(s.target_dir) / (m + ext)).string());
  }
  std::string out, err, printed[2];
  int k = 0;
  for (const auto* build : {&orig, &conv}) {
    ASSERT_EQ(RunIn(*build, tmp.path(), out, err), 0) << (*build)[3] << " does not build:\n" << out << err;
    const std::string program = tmp / (k == 0 ? "orig" : "conv");
    ASSERT_EQ(RunIn({program}, tmp.path(), printed[k], err), 0) << program << ":\n" << printed[k] << err;
    ++k;
  }
  EXPECT_FALSE(printed[0].empty()) << "the original prints nothing";
  EXPECT_EQ(printed[1], printed[0]) << "the converted program prints otherwise";
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenBehaves, ::testing::ValuesIn(BehaviourCases()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenBehaves);

TEST(ExampleCompiles, ConvertedModules) {
  tarvx::testing::TempDir tmp;
  fs::copy(fs::path(TARVX_SOURCE_ROOT) / "examples" / "app", tmp.path(), fs::copy_options::recursive);
  fs::create_directories(tmp / "out");
  const tarvx::testing::RunResult r = tarvx::testing::RunConverter(tmp, {"-p"});
  ASSERT_EQ(r.status, 0) << r.error;
  const std::vector<fs::path> files = ConvertedModules(tmp / "out", ".cl5");
  ASSERT_FALSE(files.empty()) << r.console;
  ExpectCompiles(files, [](const fs::path& f) { return "example/" + f.filename().string(); });
}

}  // namespace
