// Hostile inputs, end to end: whatever the modules, database files and configuration hold,
// and whatever state the directories are in, a run ends with a clear message or a correct
// conversion, with the exit status of its class, and never changes a source file.
//
// Each case builds an application in a fresh directory, runs the converter on it (in
// process, or as a separate process where a fault could take the test binary down with it)
// and checks the exit status, the message, and that every file that existed before the
// run still holds the same bytes.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/test_support.h"

namespace tarvx {
namespace {

namespace fs = std::filesystem;
using testing::RunConverter;
using testing::RunResult;
using testing::TempDir;

const char kConfig[] = "SOURCEDIR=src\nDATABASEDIR=db\nTARGETDIR=out\n";

// A fatal error's line on the error channel and in the report file: "\nTarvx: " with the
// class text and the text given to the fatal-error routine.
std::string FatalLine(int cls, const std::string& text) {
  static const char* const kClass[] = {"TARVX Error : ", "Can't open input file ", "Not enough space ",
                                       "Can't open output file "};
  return "\nTarvx: " + std::string(kClass[cls]) + " : " + text;
}

// The usual application: a configuration and the three directories it names.
void Standard(const TempDir& d) {
  d.Write("TARVX.CFG", kConfig);
  fs::create_directories(d / "src");
  fs::create_directories(d / "db");
  fs::create_directories(d / "out");
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A literal with the NUL bytes it holds.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

size_t Count(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

// A dBASE III header with the given field names (and no records).
std::string DbfHeader(const std::vector<std::string>& fields) {
  std::string h("\x03\x5e\x0c\x16", 4);
  h += std::string(28, '\0');
  for (const std::string& f : fields) {
    std::string d = f.substr(0, 11);
    d.resize(11, '\0');
    d += 'C';
    d += std::string(4, '\0');
    d += static_cast<char>(10);
    d += std::string(15, '\0');
    h += d;
  }
  h += '\x0d';
  return h;
}

// A call chain of `n` functions: F0001 calls F0002 ... calls Fn, which reads x. With
// `declared`, F0001 declares x PRIVATE.
std::string CallChain(int n, bool declared) {
  std::string m;
  char buf[64];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "PROCEDURE F%04d\n", i);
    m += buf;
    if (i == 1 && declared) m += "PRIVATE x\nx = 1\n";
    if (i < n) {
      std::snprintf(buf, sizeof buf, "DO F%04d\n", i + 1);
      m += buf;
    } else {
      m += "? x\n";
    }
    m += "RETURN\n\n";
  }
  return m;
}

// Every regular file under `root` with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    std::FILE* f = std::fopen(it->path().c_str(), "rb");
    if (!f) continue;
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    files[fs::relative(it->path(), root).string()] = std::move(bytes);
  }
  return files;
}

bool IsReportName(const std::string& rel) { return rel.size() == 9 && rel.compare(0, 8, "TARVX.RE") == 0; }

constexpr int kHangLimitMs = 30000;

constexpr uid_t kNobody = 65534;

bool BecomeNobody() { return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0; }

// Whether the user nobody can run `bin` in `dir`: every directory on both paths must let
// that user pass, which a build under root's home or under a directory made by
// `mktemp -d` does not.
bool NobodyCanRun(const std::string& bin, const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) _exit(BecomeNobody() && access(bin.c_str(), X_OK) == 0 && access(dir.c_str(), X_OK) == 0 ? 0 : 1);
  int ws = 0;
  return pid > 0 && waitpid(pid, &ws, 0) == pid && WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
}

// The converter `bin` where the user nobody can run it: `bin` itself when that user can
// reach it, else a copy in `holder` (a directory under the temporary directory, opened to
// every user). "" with the reason in `why` when the copy cannot be reached either.
std::string ReachableCopy(const std::string& bin, const TempDir& holder, std::string& why) {
  if (NobodyCanRun(bin, "/")) return bin;
  const std::string copy = holder / "tarvx";
  std::error_code ec;
  fs::permissions(holder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec, ec);
  if (!ec) fs::copy_file(bin, copy, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(copy, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, ec);
  if (!ec && NobodyCanRun(copy, "/")) return copy;
  why = "the user nobody can reach neither " + bin + " nor a copy in " + holder.path() +
        (ec ? " (" + ec.message() + ")" : "") +
        ": set TMPDIR to a directory that every user can enter, such as /tmp";
  return "";
}

// The converter of this build where the user nobody can run it (copied once per test process).
const std::string& BinaryForNobody(std::string& why) {
  static TempDir holder;
  static std::string reason;
  static const std::string bin = ReachableCopy(TARVX_BINARY, holder, reason);
  why = reason;
  return bin;
}

// The converter as a separate process in `dir`: a stack overflow or an abort there fails
// the case instead of ending the whole test binary.
// With `file_size_limit`, no file it writes may grow beyond that many bytes (a write past it
// fails with EFBIG instead of raising SIGXFSZ): a file system that fills up mid-module.
// With `as_nobody` (for root, whom permissions do not stop), it runs as the user nobody on
// a directory handed over to that user; `bin` must then be a converter that user can reach.
RunResult RunBinary(const TempDir& dir, const std::vector<std::string>& args, rlim_t file_size_limit = 0,
                    bool as_nobody = false, std::string bin = TARVX_BINARY) {
  TempDir io;
  RunResult r;
  pid_t pid = fork();
  if (pid == 0) {
    FILE* o = std::freopen((io / "stdout").c_str(), "wb", stdout);
    FILE* e = std::freopen((io / "stderr").c_str(), "wb", stderr);
    if (!o || !e) _exit(127);
    if (as_nobody && !BecomeNobody()) _exit(125);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("NO_COLOR", "1", 1);
    if (file_size_limit != 0) {
      struct rlimit lim {file_size_limit, file_size_limit};
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(126);
    }
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  // A run that does not end within the limit is a hang: it is killed and fails its case.
  int ws = 0;
  for (int waited_ms = 0;; waited_ms += 10) {
    if (waitpid(pid, &ws, WNOHANG) == pid) break;
    if (waited_ms >= kHangLimitMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &ws, 0);
      break;
    }
    usleep(10000);
  }
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
  r.console = io.Read("stdout");
  r.error = io.Read("stderr");
  r.report = dir.Read("TARVX.REP");
  return r;
}

// Three independent modules for the disk-full cases: B's output is far larger than A's and
// C's, so a limit between them stops the run inside B.
void ThreeModules(const TempDir& d) {
  Standard(d);
  d.Write("src/A.PRG", "PROCEDURE A\nPRIVATE nA\nnA = 1\n? nA\nRETURN\n");
  d.Write("src/B.PRG", "PROCEDURE B\n" + Repeat("? \"" + std::string(60, 'b') + "\"\n", 20000) + "RETURN\n");
  d.Write("src/C.PRG", "PROCEDURE C\n? 3\nRETURN\n");
}

// The header's "//  on <date>" line says when the run happened.
std::string WithoutDateLine(const std::string& text) {
  size_t p = text.find("\n//  on ");
  if (p == std::string::npos) return text;
  size_t e = text.find('\n', p + 1);
  return text.substr(0, p) + (e == std::string::npos ? "" : text.substr(e));
}

// After a write failure inside B: A is exactly what a run without the failure writes, and
// neither B's module, nor its temporary file, nor any later module exists (`old_b` is what
// out/B.cl5 held before the run, "" for nothing).
void CheckStoppedInsideB(const TempDir& d, const std::string& old_b) {
  TempDir ref;
  Standard(ref);
  ref.Write("src/A.PRG", d.Read("src/A.PRG"));
  RunResult r = RunConverter(ref, {"-p"});
  ASSERT_EQ(r.status, 0) << r.error;
  const std::string want = ref.Read("out/A.cl5");
  ASSERT_NE(want.find("// End of file"), std::string::npos) << want;
  EXPECT_EQ(WithoutDateLine(d.Read("out/A.cl5")), WithoutDateLine(want)) << "out/A.cl5 not whole";
  std::error_code ec;
  EXPECT_FALSE(fs::exists(fs::symlink_status(d / "out/B.cl5.tarvx-tmp", ec))) << "temporary file left behind";
  if (old_b.empty()) {
    EXPECT_FALSE(d.Exists("out/B.cl5")) << "partial module left behind, " << d.Read("out/B.cl5").size() << " bytes";
  } else {
    EXPECT_EQ(d.Read("out/B.cl5"), old_b) << "the module of an earlier run was overwritten";
  }
  EXPECT_FALSE(d.Exists("out/C.cl5"));
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(d / "out")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  const std::vector<std::string> want_names =
      old_b.empty() ? std::vector<std::string>{"A.cl5"} : std::vector<std::string>{"A.cl5", "B.cl5"};
  EXPECT_EQ(names, want_names);
}

struct HostileCase {
  const char* name;
  std::function<void(const TempDir&)> setup;
  std::vector<std::string> args;
  int status;
  // Status 0: a text the console must hold ("" for none). Otherwise the fatal error's text.
  std::string message;
  // Further checks of the outcome (the output module, the dumps ...); may be empty.
  std::function<void(const TempDir&, const RunResult&)> check;
  bool separate_process = false;
  bool needs_permissions = false;  // for root, runs as the user nobody (root passes every permission)
  rlim_t file_size_limit = 0;      // separate process only: the largest file it may write
  const char* needs_file = nullptr;  // skipped where this file does not exist
};

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> c;

  // ---- Modules -----------------------------------------------------------------------
  c.push_back({"ModuleOfBinaryBytes",
               [](const TempDir& d) {
                 Standard(d);
                 std::mt19937 rng(9);
                 std::string bytes;
                 for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);  // 0x1A ends the file
                 std::string more;
                 for (int i = 0; i < 20000; ++i) {
                   char b = static_cast<char>(rng() & 0xFF);
                   more += b == 0x1A ? '\x1B' : b;
                 }
                 d.Write("src/BIN.PRG", more + bytes);
               },
               {"-p"}, 0, "\nReading Module 'src/BIN.PRG' ( 0 )",
               [](const TempDir& d, const RunResult&) {
                 std::string out = d.Read("out/BIN.cl5");
                 EXPECT_NE(out.find("// End of file"), std::string::npos) << out.substr(0, 2000);
               }});
  c.push_back({"NulBytesInsideALine",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/NUL.PRG", Bytes("PROCEDURE Nul\nnA = 1\0\0+ 2\n? \"a\0b\", nA\0\nRETURN\n"));
               },
               {"-p"}, 0, "\nReading Module 'src/NUL.PRG' ( 0 )",
               [](const TempDir& d, const RunResult&) {
                 std::string out = d.Read("out/NUL.cl5");
                 EXPECT_NE(out.find("// End of file"), std::string::npos) << out;
                 EXPECT_NE(out.find("2"), std::string::npos) << out;  // the NUL is a blank, not an end
               }});
  c.push_back({"LineOfOneMegabyte",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/LONG.PRG", "PROCEDURE Long\ncText = \"" + std::string(1 << 20, 'a') + "\"\n? cText\nRETURN\n");
               },
               {"-p"}, 0, "",
               [](const TempDir& d, const RunResult&) {
                 std::string out = d.Read("out/LONG.cl5");
                 // A line longer than any buffer is written whole: nothing is cut.
                 EXPECT_NE(out.find("\"" + std::string(1 << 20, 'a') + "\""), std::string::npos) << out.size();
                 EXPECT_NE(out.find("// End of file"), std::string::npos);
               }});
  c.push_back({"StatementContinuedOverTenThousandLines",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/CONT.PRG",
                         "PROCEDURE Cont\nnSum = 1 ;\n" + Repeat("+ 1 ;\n", 9999) + "+ 1\n? nSum\nRETURN\n");
               },
               {"-p"}, 0, "",
               [](const TempDir& d, const RunResult&) {
                 std::string out = d.Read("out/CONT.cl5");
                 // One statement with all its 10000 additions, however it is wrapped.
                 EXPECT_EQ(Count(out, '+'), 10000u) << out.substr(0, 2000);
                 EXPECT_NE(out.find("// End of file"), std::string::npos);
               }});
  c.push_back({"TenThousandNestedParentheses",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/NEST.PRG", "PROCEDURE Nest\nnX = " + std::string(10000, '(') + "1" +
                                             std::string(10000, ')') + "\n? nX\nRETURN\n");
               },
               {"-p"}, 0, "",
               [](const TempDir& d, const RunResult&) {
                 std::string out = d.Read("out/NEST.cl5");
                 EXPECT_EQ(Count(out, '('), 10000u) << out.substr(0, 2000);
                 EXPECT_EQ(Count(out, ')'), 10000u) << out.substr(0, 2000);
               },
               true});
  c.push_back({"TenThousandNestedCallsAndSubscripts",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/NESTF.PRG", "FUNCTION Nest\nPARAMETERS a\nRETURN " + Repeat("Nest(a[", 10000) + "1" +
                                              Repeat("])", 10000) + "\n");
               },
               {"-p"}, 0, "",
               [](const TempDir& d, const RunResult&) {
                 std::string out = d.Read("out/NESTF.cl5");
                 EXPECT_EQ(Count(out, '['), 10000u) << out.substr(0, 2000);
                 EXPECT_EQ(Count(out, ']'), 10000u) << out.substr(0, 2000);
               },
               true});
  c.push_back({"UnterminatedStringAtTheEndOfAModule",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/OPEN.PRG", "PROCEDURE Open\n? \"never closed");
               },
               {"-p"}, 0, "",
               [](const TempDir& d, const RunResult&) {
                 // The open string becomes a word as it stands.
                 std::string out = d.Read("out/OPEN.cl5");
                 EXPECT_NE(out.find("\"never closed"), std::string::npos) << out;
                 EXPECT_NE(out.find("// End of file"), std::string::npos) << out;
               }});
  c.push_back({"ModuleEndingInsideText",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/TEXT.PRG", "PROCEDURE Show\nTEXT\n  PRIVATE notAVariable\n  last line of the text");
               },
               {"-p", "-d"}, 0, "",
               [](const TempDir& d, const RunResult& r) {
                 // Nothing inside the block is analysed; pass 2 copies it unchanged.
                 EXPECT_EQ(r.console.find("notAVariable"), std::string::npos) << r.console;
                 std::string out = d.Read("out/TEXT.cl5");
                 EXPECT_NE(out.find("  PRIVATE notAVariable\n"), std::string::npos) << out;
                 EXPECT_NE(out.find("  last line of the text"), std::string::npos) << out;
               }});

  // Found by fuzzing: statements whose words pass 1 and pass 2 must read alike.
  c.push_back({"SetColorAfterOtherWords",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/COLOR.PRG", "x = y SET COLOR\n");
               },
               {"-p"}, 0, "", nullptr, true});
  c.push_back({"HeaderContinuedAfterItsKeyword",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/HEAD.PRG", "PROC;\nP");
               },
               // Both passes join the lines into «PROC P»: pass 2 writes the routine that
               // pass 1 registered.
               {"-p"}, 0, "", [](const TempDir& d, const RunResult&) {
                 EXPECT_NE(d.Read("out/HEAD.cl5").find("PROC P"), std::string::npos) << d.Read("out/HEAD.cl5");
               }, true});
  c.push_back({"ContinuationIntoAHeader",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/HEAD.PRG", ";\nFUNC t");
               },
               {"-p"}, 0, "", [](const TempDir& d, const RunResult&) {
                 EXPECT_NE(d.Read("out/HEAD.cl5").find("FUNC t"), std::string::npos) << d.Read("out/HEAD.cl5");
               }, true});

  // ---- Database files ----------------------------------------------------------------
  c.push_back({"EmptyDbf",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("db/X.DBF", "");
               },
               {}, 0, "\nReading Database file 'X.DBF'\nNot a DBF file", nullptr});
  c.push_back({"DbfTruncatedInItsHeader",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("db/X.DBF", std::string("\x03\x5e\x0c", 3));
               },
               {"-d"}, 0, "\nReading Database file 'X.DBF'",
               [](const TempDir&, const RunResult& r) {
                 // A valid version byte: the database is registered, without fields.
                 EXPECT_EQ(r.console.find("Not a DBF file"), std::string::npos) << r.console;
                 EXPECT_NE(r.console.find("\nDataBase : X\n"), std::string::npos) << r.console;
                 EXPECT_EQ(r.console.find("Field names"), std::string::npos) << r.console;
               }});
  c.push_back({"DbfTruncatedInsideADescriptor",
               [](const TempDir& d) {
                 Standard(d);
                 std::string h = DbfHeader({"NAME", "CITY"});
                 d.Write("db/X.DBF", h.substr(0, 32 + 32 + 14));  // CITY's descriptor is cut after its type
                 d.Write("src/A.PRG", "PROCEDURE A\n? Name, City\nRETURN\n");
               },
               {"-d"}, 0, "\nReading Database file 'X.DBF'",
               [](const TempDir&, const RunResult& r) {
                 // The names read before the end are the database's fields.
                 EXPECT_NE(r.console.find("\nDataBase : X\n"), std::string::npos) << r.console;
                 EXPECT_NE(r.console.find("\n   NAME  "), std::string::npos) << r.console;
                 EXPECT_NE(r.console.find("\n   CITY  "), std::string::npos) << r.console;
               }});
  c.push_back({"DbfTruncatedInsideAFieldName",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("db/X.DBF", DbfHeader({"NAME", "CITY"}).substr(0, 32 + 32 + 2));
               },
               {"-d"}, 0, "\nReading Database file 'X.DBF'",
               [](const TempDir&, const RunResult& r) {
                 EXPECT_NE(r.console.find("\n   NAME  "), std::string::npos) << r.console;
               }});
  c.push_back({"DirectoryNamedXDbf",
               [](const TempDir& d) {
                 Standard(d);
                 fs::create_directories(d / "db/X.DBF");
                 d.Write("db/X.DBF/INSIDE.DBF", DbfHeader({"NAME"}));
               },
               {}, 0, "",
               [](const TempDir&, const RunResult& r) {
                 // Only ordinary files are database files.
                 EXPECT_EQ(r.console.find("Reading Database file"), std::string::npos) << r.console;
               }});

  // ---- Configuration -----------------------------------------------------------------
  c.push_back({"ConfigurationLineOfOneMegabyte",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", std::string(kConfig) + std::string(1 << 20, 'Q') + "\n");
               },
               {}, 0, "\nWARNING - Unrecognized keyword '" + std::string(1 << 20, 'Q') + "' in config file\n",
               [](const TempDir&, const RunResult& r) {
                 // The whole line is one line: one warning, in the report as well.
                 EXPECT_EQ(r.console.find("Unrecognized keyword"), r.console.rfind("Unrecognized keyword"));
                 EXPECT_NE(r.report.find("\nWARNING - Unrecognized keyword '" + std::string(1 << 20, 'Q') + "'"),
                           std::string::npos);
               }});
  c.push_back({"ConfigurationValueFollowedByAMegabyte",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=src" + std::string(1 << 20, ' ') + "ignored\nTARGETDIR=out\n");
                 d.Write("src/A.PRG", "? 1\n");
               },
               {}, 0, "\nReading Module 'src/A.PRG' ( 0 )",
               [](const TempDir&, const RunResult& r) {
                 EXPECT_EQ(r.console.find("Unrecognized keyword"), std::string::npos) << r.console.substr(0, 500);
               }});
  c.push_back({"ConfigurationWithNulBytes",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", Bytes("SOURCEDIR=src\0junk\nTARGETDIR=out\n\0DEBUG\n"));
                 d.Write("src/A.PRG", "? 1\n");
               },
               {}, 0, "\nReading Module 'src/A.PRG' ( 0 )",
               [](const TempDir&, const RunResult& r) {
                 // The NUL ends the value; the line that begins with one matches no key.
                 EXPECT_NE(r.console.find("Unrecognized keyword"), std::string::npos) << r.console;
                 EXPECT_EQ(r.console.find("Analysis before resolution"), std::string::npos) << r.console;
               }});
  c.push_back({"ConfigurationThatIsADirectory",
               [](const TempDir& d) {
                 fs::create_directories(d / "TARVX.CFG");
                 d.Write("TARVX.CFG/TARVX.CFG", kConfig);
               },
               {}, 1, "Configuration file", nullptr});

  // ---- Directories -------------------------------------------------------------------
  c.push_back({"SourceDirectoryDoesNotExist",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=nosuch\nTARGETDIR=out\n");
               },
               {"-p"}, 1, "nosuch", nullptr});
  c.push_back({"SourceDirectoryIsAFile",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=plain.txt\nTARGETDIR=out\n");
                 d.Write("plain.txt", "not a directory\n");
               },
               {"-p"}, 1, "plain.txt", nullptr});
  c.push_back({"SourceDirectoryNotReadable",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/A.PRG", "? 1\n");
                 fs::permissions(d / "src", fs::perms::none);
               },
               {"-p"}, 1, "src", nullptr, false, true});
  c.push_back({"SourceModuleNotReadable",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/A.PRG", "? 1\n");
                 fs::permissions(d / "src/A.PRG", fs::perms::none);
               },
               {"-p"}, 1, "src/A.PRG", nullptr, false, true});
  c.push_back({"SourceDirectoryNotWritable",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/A.PRG", "PROCEDURE A\nx = 1\nRETURN\n");
                 fs::permissions(d / "src", fs::perms::owner_read | fs::perms::owner_exec);
               },
               // Nothing is ever written beside the sources.
               {"-p"}, 0, "\nWriting Module 'out/A.cl5'",
               [](const TempDir& d, const RunResult&) {
                 EXPECT_NE(d.Read("out/A.cl5").find("// End of file\n"), std::string::npos) << d.Read("out/A.cl5");
               },
               false, true});
  c.push_back({"TargetDirectoryNotReadable",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/A.PRG", "PROCEDURE A\nx = 1\nRETURN\n");
                 fs::permissions(d / "out", fs::perms::owner_write | fs::perms::owner_exec);
               },
               // The target directory is only written into, never listed.
               {"-p"}, 0, "\nWriting Module 'out/A.cl5'",
               [](const TempDir& d, const RunResult&) {
                 fs::permissions(d / "out", fs::perms::owner_all);
                 EXPECT_NE(d.Read("out/A.cl5").find("// End of file\n"), std::string::npos) << d.Read("out/A.cl5");
               },
               false, true});
  c.push_back({"TargetDirectoryDoesNotExist",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=nosuch\n");
                 d.Write("src/A.PRG", "? 1\n");
               },
               {"-p"}, 3, "nosuch/A.cl5", nullptr});
  c.push_back({"TargetDirectoryIsAFile",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=plain.txt\n");
                 d.Write("plain.txt", "not a directory\n");
                 d.Write("src/A.PRG", "? 1\n");
               },
               {"-p"}, 3, "plain.txt/A.cl5", nullptr});
  c.push_back({"TargetDirectoryNotWritable",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/A.PRG", "? 1\n");
                 fs::permissions(d / "out", fs::perms::owner_read | fs::perms::owner_exec);
               },
               {"-p"}, 3, "out/A.cl5",
               [](const TempDir& d, const RunResult&) {
                 fs::permissions(d / "out", fs::perms::owner_all);
                 EXPECT_TRUE(fs::is_empty(d / "out"));
               },
               false, true});
  c.push_back({"OutputModuleIsADirectory",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/A.PRG", "? 1\n");
                 d.Write("src/B.PRG", "? 2\n");
                 fs::create_directories(d / "out/B.cl5");
               },
               {"-p"}, 3, "out/B.cl5",
               [](const TempDir& d, const RunResult&) {
                 // The module written before it stays whole; nothing else is left behind.
                 std::string a = d.Read("out/A.cl5");
                 EXPECT_NE(a.find("// End of file\n"), std::string::npos) << a;
                 EXPECT_EQ(a.substr(a.size() - 15), "// End of file\n") << a;
                 std::vector<std::string> names;
                 for (const fs::directory_entry& e : fs::directory_iterator(d / "out"))
                   names.push_back(e.path().filename().string());
                 std::sort(names.begin(), names.end());
                 EXPECT_EQ(names, (std::vector<std::string>{"A.cl5", "B.cl5"}));
                 EXPECT_TRUE(fs::is_empty(d / "out/B.cl5"));
               }});
  c.push_back({"ReportCannotBeCreatedUnderAnyName",
               [](const TempDir& d) {
                 Standard(d);
                 fs::create_directories(d / "TARVX.REP");
                 for (char n = '0'; n <= '9'; ++n) fs::create_directories(d / (std::string("TARVX.RE") + n));
               },
               {}, 3, " logfile 'tarvx.rep'",
               [](const TempDir&, const RunResult& r) {
                 // Nothing but the fatal error, and only on the error channel: no report is open.
                 EXPECT_EQ(r.error,
                           "\nTARVEX : Clipper S87 to Clipper 5.xx translator\nVersion 1.08 Jun 06 1994 19:36:55\n"
                           "\nTarvx: Can't open output file  :  logfile 'tarvx.rep'\n");
                 EXPECT_EQ(r.console, "");
               }});
  c.push_back({"OutputPathEqualToASourcePath",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=src\nTARGETEXT=prg\n");
                 d.Write("src/a.prg", "PROCEDURE a\nx = 1\nRETURN\n");
               },
               {"-p"}, 3, "src/a.prg", nullptr});
  c.push_back({"OutputPathEqualToASourcePathSpelledOtherwise",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=./src/\nTARGETEXT=.prg\n");
                 d.Write("src/a.prg", "PROCEDURE a\nx = 1\nRETURN\n");
               },
               {"-p"}, 3, "./src/a.prg", nullptr});
  c.push_back({"SecondModuleWouldOverwriteTheFirstSource",
               [](const TempDir& d) {
                 // B's output is named after A's source: nothing may be written at all.
                 Standard(d);
                 d.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=src\nTARGETEXT=.PRG\n");
                 d.Write("src/A.PRG", "? 1\n");
                 d.Write("src/A.prg", "? 2\n");
               },
               {"-p"}, 3, "src/A.PRG", nullptr});

  // ---- Disk full ---------------------------------------------------------------------
  // The file system fills up while B's module replaces that of an earlier run (a file size
  // limit of 64 KiB, B's module is over a megabyte): the earlier B keeps its bytes.
  c.push_back({"DiskFullWhileReplacingAModule",
               [](const TempDir& d) {
                 ThreeModules(d);
                 d.Write("out/B.cl5", "// B of an earlier run\n");
               },
               {"-p"}, 3, "out/B.cl5",
               [](const TempDir& d, const RunResult&) { CheckStoppedInsideB(d, "// B of an earlier run\n"); },
               true, false, 64 * 1024});
  // The file system fills up part of the way into B's module (a file size limit of 64 KiB,
  // B's module is over a megabyte): what was written of it is removed.
  c.push_back({"FileSystemFillsUpInsideAModule", ThreeModules, {"-p"}, 3, "out/B.cl5",
               [](const TempDir& d, const RunResult&) { CheckStoppedInsideB(d, ""); }, true, false, 64 * 1024});

  // ---- Table limits ------------------------------------------------------------------
  c.push_back({"NineHundredNinetyNineModules",
               [](const TempDir& d) {
                 Standard(d);
                 char buf[32];
                 for (int i = 0; i < 999; ++i) {
                   std::snprintf(buf, sizeof buf, "src/M%04d.PRG", i);
                   d.Write(buf, "? 1\n");
                 }
               },
               {}, 0, "\nNo of Modules = 999\n", nullptr});
  c.push_back({"TheThousandthModule",
               [](const TempDir& d) {
                 Standard(d);
                 char buf[32];
                 for (int i = 0; i < 1000; ++i) {
                   std::snprintf(buf, sizeof buf, "src/M%04d.PRG", i);
                   d.Write(buf, "? 1\n");
                 }
               },
               {}, 2, "Too many modules",
               [](const TempDir&, const RunResult& r) {
                 EXPECT_NE(r.console.find("\nReading Module 'src/M0999.PRG'"), std::string::npos);
                 EXPECT_NE(r.error.find("\nNo of Modules = 1000\n"), std::string::npos) << r.error;
               }});
  c.push_back({"FiveThousandFunctionsOnOneCallChain",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/CHAIN.PRG", CallChain(5000, true));
               },
               {"-p"}, 0, "\nVar x in F5000(CHAIN.PRG) resolved in func F0001",
               [](const TempDir& d, const RunResult&) {
                 // Every function below the declaring one passes x on.
                 std::string out = d.Read("out/CHAIN.cl5");
                 EXPECT_NE(out.find("F5000( x )"), std::string::npos) << out.substr(0, 2000);
                 EXPECT_NE(out.find("F0002( x )"), std::string::npos) << out.substr(0, 2000);
               },
               true});
  c.push_back({"WalkOverFiveThousandFunctionsOverflowsTheCallStack",
               [](const TempDir& d) {
                 Standard(d);
                 d.Write("src/CHAIN.PRG", CallChain(5000, false));
               },
               {}, 2, "Call stack overflow", nullptr, true});
  return c;
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class Hostile : public ::testing::TestWithParam<HostileCase> {};

// One case: its run, its status and message, its own checks, and no source changed.
// `for_nobody` gives the converter that the user nobody runs ("" and why, when there is none).
void CheckCase(const HostileCase& hc, const std::function<std::string(std::string&)>& for_nobody) {
  // Root passes every permission: such a case runs as the user nobody, who owns the directory.
  const bool as_nobody = hc.needs_permissions && geteuid() == 0;
  if (hc.needs_file && !fs::exists(hc.needs_file)) GTEST_SKIP() << hc.needs_file << " does not exist";
  std::string bin = TARVX_BINARY, why;
  if (as_nobody && (bin = for_nobody(why)).empty()) GTEST_SKIP() << why;
  TempDir d;
  hc.setup(d);
  const std::map<std::string, std::string> before = Snapshot(d.path());
  if (as_nobody) {
    std::error_code ec;
    bool owned = lchown(d.path().c_str(), kNobody, kNobody) == 0;
    for (fs::recursive_directory_iterator it(d.path(), ec), end; owned && !ec && it != end; it.increment(ec))
      owned = lchown(it->path().c_str(), kNobody, kNobody) == 0;
    if (!owned || ec) GTEST_SKIP() << "cannot hand the directory over to nobody";
    if (!NobodyCanRun(bin, d.path()))
      GTEST_SKIP() << "the user nobody cannot enter " << d.path()
                   << ": set TMPDIR to a directory that every user can enter, such as /tmp";
  }

  RunResult r = hc.separate_process || as_nobody ? RunBinary(d, hc.args, hc.file_size_limit, as_nobody, bin)
                                                : RunConverter(d, hc.args);

  // Permissions taken away for the case are given back, so that the files can be compared
  // and the directory removed.
  std::error_code ec;
  fs::permissions(d / "src", fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(d / "out", fs::perms::owner_all, fs::perm_options::add, ec);
  for (fs::recursive_directory_iterator it(d.path(), fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);

  auto shown = [&](const std::string& s) { return s.size() > 3000 ? s.substr(0, 1500) + "\n[...]\n" + s.substr(s.size() - 1500) : s; };
  const std::string whole = "case " + std::string(hc.name) + "\nstatus " + std::to_string(r.status) +
                            "\n--- console:\n" + shown(r.console) + "\n--- error:\n" + shown(r.error) +
                            "\n--- report:\n" + shown(r.report);

  EXPECT_EQ(r.status, hc.status) << whole;
  if (hc.status == 0) {
    EXPECT_EQ(r.error, "") << whole;
    EXPECT_NE(r.console.find("\n\nTotal data space = "), std::string::npos) << whole;
    EXPECT_NE(r.report.find("\n\nTotal data space = "), std::string::npos) << whole;
    if (!hc.message.empty()) {
      EXPECT_NE(r.console.find(hc.message), std::string::npos) << whole;
    }
  } else {
    const std::string line = FatalLine(hc.status == kInternalErrorStatus ? 0 : hc.status, hc.message);
    EXPECT_NE(r.error.find(line), std::string::npos) << "expected " << line << "\n" << whole;
    EXPECT_EQ(r.console.find("\nTarvx: "), std::string::npos) << whole;  // never on the console
    if (!d.Exists("TARVX.REP") || fs::is_regular_file(d / "TARVX.REP")) {
      EXPECT_NE(r.report.find(line), std::string::npos) << whole;
    }
  }
  if (hc.check) hc.check(d, r);

  // No file that was there before the run has changed (the report is written anew).
  const std::map<std::string, std::string> after = Snapshot(d.path());
  for (const auto& [rel, bytes] : before) {
    if (IsReportName(rel)) continue;
    auto it = after.find(rel);
    ASSERT_NE(it, after.end()) << rel << " removed\n" << whole;
    EXPECT_TRUE(it->second == bytes) << rel << " changed\n" << whole;
  }
  // Nothing half-written is left behind.
  for (const auto& [rel, bytes] : after)
    EXPECT_EQ(rel.find("tarvx-tmp"), std::string::npos) << rel << " left behind\n" << whole;
}

TEST_P(Hostile, EndsWithItsStatusAndMessageAndChangesNoSource) { CheckCase(GetParam(), BinaryForNobody); }

// A build that the user nobody cannot reach (a clone in root's home, or under a directory
// made by `mktemp -d`): the permission cases run all the same, on a copy of the converter.
TEST(HostileSetup, PermissionCasesRunFromABuildOthersCannotEnter) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: the permission cases run as the current user";
  TempDir locked;  // mode 0700, root's own
  fs::create_directories(locked / "build");
  const std::string bin = locked / "build/tarvx";
  fs::copy_file(TARVX_BINARY, bin);
  ASSERT_FALSE(NobodyCanRun(bin, "/")) << locked.path() << " lets the user nobody in";
  TempDir holder;
  std::string why;
  const std::string reachable = ReachableCopy(bin, holder, why);
  if (reachable.empty()) GTEST_SKIP() << why;
  EXPECT_NE(reachable, bin);
  int cases = 0;
  for (const HostileCase& hc : Cases()) {
    if (!hc.needs_permissions) continue;
    SCOPED_TRACE(hc.name);
    CheckCase(hc, [&](std::string&) { return reachable; });
    ++cases;
  }
  EXPECT_GT(cases, 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvx
