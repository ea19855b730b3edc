// Writing the modules on several threads must give, byte for byte, what writing them one
// after the other gives: exit status, console, error channel, report and every file.
#include "pass2/module_threads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/run.h"
#include "core/test_support.h"
#include "pass2/pass2.h"

namespace tarvx {
namespace {

using testing::TempDir;

struct Outcome {
  int status = 0;
  std::string console, error, report;
  std::map<std::string, std::string> files;  // every file of out/, the date line left out
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.status == b.status && a.console == b.console && a.error == b.error && a.report == b.report &&
         a.files == b.files;
}

std::string WithoutDate(const std::string& text) {
  std::string r;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    e = e == std::string::npos ? text.size() : e + 1;
    if (text.compare(p, 7, "//  on ") != 0) r.append(text, p, e - p);
    p = e;
  }
  return r;
}

// Converts a copy of `app` (so that both runs start from the same files) with `threads`
// writers; `settle` off leaves every mark of a public to the writing itself; `run` sets the
// modules a worker writes one after the other (0: the default).
Outcome Convert(const TempDir& app, int threads, bool settle = true, int run_modules = 0) {
  TempDir dir;
  std::filesystem::copy(app.path(), dir.path(), std::filesystem::copy_options::recursive);
  Outcome o;
  {
    Run run(dir.path(), Channel(&o.console), Channel(&o.error));
    run.pass2->threads = threads;
    run.pass2->settle_publics = settle;
    run.pass2->run_modules = run_modules;
    o.status = run.Main({"-p"});
  }
  o.report = dir.Read("TARVX.REP");
  for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
    o.files[e.path().filename().string()] = e.is_regular_file() ? WithoutDate(dir.Read("out/" + e.path().filename().string())) : "<dir>";
  return o;
}

std::string Mod(int k) { return (k < 10 ? "M0" : "M") + std::to_string(k); }

// Module k of n: publics of its own used by others and the other way round (set/get
// functions), a private read and assigned two calls down (added parameters), an indexed
// assignment (the index text a rewriting keeps for later statements), a GET, a macro, a
// TEXT block, a public named only where pass 2 finds it, a routine whose amended call from
// the module before (every other module) cases its name where the case settings say so, so
// that its report line shows the name cased or not. Module `open_if` leaves an IF open in
// its last routine, so that the next module starts indented.
std::string ModuleText(int k, int n, int open_if) {
  const std::string me = Mod(k), next = Mod((k + 1) % n), prev = Mod((k + n - 1) % n);
  std::string s;
  s += "* module " + me + "\r\n";
  s += "PUBLIC g" + me + ", a" + me + "[3], h" + me + "\r\n";
  s += "PRIVATE c" + me + "\r\n";
  s += "g" + me + " = " + std::to_string(k) + "\r\n";
  s += "c" + me + " = g" + prev + " + g" + next + "\r\n";
  s += "a" + me + "[2] = a" + next + "[1]\r\n";
  s += "a" + next + "[3] = c" + me + "\r\n";
  s += "DO " + me + "A WITH g" + me + "\r\n";
  s += "@ 1, 1 GET g" + prev + " PICTURE \"999\"\r\n";
  s += "READ\r\n";
  s += "x = \"c" + me + "\"\r\n";
  s += "? &x\r\n";
  s += "TEXT\r\n  plain text of " + me + "\r\nENDTEXT\r\n";
  if (k % 2 == 1) s += "PRIVATE cShared\r\ncShared = 2\r\nDO " + next + "C\r\n";
  s += "RETURN\r\n";
  s += "PROCEDURE " + me + "C\r\nx = READVAR()\r\n? cShared\r\nRETURN\r\n";
  s += "PROCEDURE " + me + "A\r\nPARAMETERS nIn\r\nDO " + me + "B\r\nRETURN\r\n";
  // h<k+1> is named only here (the last module names h<0>): in a KEYBOARD line, which the
  // analysis passes over, so only pass 2 finds that it is used outside its module.
  s += "PROCEDURE " + me + "B\r\nc" + me + " = c" + me + " + 1\r\n? a" + prev + "[2], c" + me + "\r\n";
  if (k == open_if) s += "IF c" + me + " > 1\r\n   ? \"left open\"\r\n";
  s += "KEYBOARD h" + (k + 1 < n ? next : Mod(0)) + "\r\nRETURN\r\n";
  return s;
}

// `settings`: lines added to TARVX.CFG.
void WriteApp(const TempDir& app, int n, int open_if = -1, const std::string& settings = "") {
  app.Write("TARVX.CFG",
            "SOURCEDIR=src\nTARGETDIR=out\nTARGETEXT=.cl5\nTABWIDTH=3\nMAINMODULE=" + Mod(0) + "\n" + settings);
  for (int k = 0; k < n; ++k) app.Write("src/" + Mod(k) + ".PRG", ModuleText(k, n, open_if));
  std::filesystem::create_directories(app / "out");
}

// Under every setting that changes how modules are written, and with runs so short that most
// modules start from a state that is not theirs: a value the writing of one module leaves to
// the next that the carried state leaves out shows here.
TEST(ModuleThreads, ManyWritersGiveWhatOneGives) {
  struct Setting {
    const char* settings;
    const char* cased;  // a routine name the report shows cased ("" for none)
  };
  const Setting settings[] = {
      {"", ""},
      {"KEYCASE=UPPER\nIMPLICITLOCALS=YES\nFORCEALIAS=YES\nFLAGMACROS=YES\n", ""},
      {"KEYCASE=UPPER\nWORDCASE=LOWER\n", "m02c"},
      {"KEYCASE=LOWER\nWORDCASE=UPPER\nTREEARGS=NO\nHEADERS=YES\nDEBUG=YES\n", ""},
  };
  struct Split {
    int threads, run_modules;
  };
  const Split splits[] = {{2, 0}, {3, 0}, {8, 0}, {4, 1}, {3, 2}, {5, 3}};
  for (const Setting& setting : settings) {
    TempDir app;
    WriteApp(app, 37, 15, setting.settings);
    const Outcome one = Convert(app, 1);
    ASSERT_EQ(one.status, 0) << setting.settings << one.error;
    ASSERT_EQ(one.files.size(), 37u);
    if (*setting.cased) {
      // Routine M02C is called (and cased) by module 1, M00C only by the last module.
      EXPECT_NE(one.report.find(std::string(">READVAR Used  : ") + setting.cased), std::string::npos) << one.report;
      EXPECT_NE(one.report.find(">READVAR Used  : M00C"), std::string::npos) << one.report;
    }
    for (const Split& split : splits) {
      const Outcome many = Convert(app, split.threads, true, split.run_modules);
      EXPECT_TRUE(many == one) << setting.settings << split.threads << " writers, runs of " << split.run_modules
                               << "\n--- one:\n" << one.report << "\n--- many:\n" << many.report;
    }
  }
  // The open IF of module 15 changes how module 16 is written (its lines are indented).
  TempDir open, closed;
  WriteApp(open, 37, 15);
  WriteApp(closed, 37);
  ASSERT_NE(Convert(closed, 1).files.at("M16.cl5"), Convert(open, 1).files.at("M16.cl5"));
}

// What a module did with a carried value decides whether the value it started from matters:
// read before it set one of its own, it does; counted up or down, the module ends with the
// true value plus its steps; set, with its own.
TEST(ModuleThreads, CarriedValuesTellWhetherTheStartMattered) {
  using State = PassTwoWriter::CarriedState;
  struct Case {
    const char* what;
    void (*run)(Carried<int>&);
    bool fits;     // a module that assumed 0 fits a true start of 7
    int end_from;  // the end from a true start of 7
  };
  const Case cases[] = {
      {"untouched", [](Carried<int>&) {}, true, 7},
      {"read", [](Carried<int>& c) { (void)static_cast<int>(c); }, false, 7},
      {"stepped", [](Carried<int>& c) { ++c; ++c; --c; }, true, 8},
      {"stepped, then read", [](Carried<int>& c) { ++c; (void)c.get(); }, false, 8},
      {"set, then read and stepped", [](Carried<int>& c) { c = 3; ++c; (void)c.get(); }, true, 4},
  };
  for (const Case& k : cases) {
    Carried<int> c = 0;
    c.BeginModule();
    k.run(c);
    State assumed, actual, done;
    actual.ArgLevel.value = 7;
    done.ArgLevel = {c.value(), c.used(), c.set(), c.delta()};
    EXPECT_EQ(done.Fits(assumed, actual), k.fits) << k.what;
    EXPECT_EQ(done.From(actual).ArgLevel.value, k.end_from) << k.what;
  }
  // A plain value must agree whatever the module did.
  State assumed, actual, done;
  actual.nTab = 3;
  EXPECT_FALSE(done.Fits(assumed, actual));
}

// Marks that only the writing finds (the scan before it left out) reach the owning module
// when it comes later, as they do when the modules are written in order.
TEST(ModuleThreads, MarksFoundWhileWritingReachLaterOwners) {
  TempDir app;
  WriteApp(app, 20);
  const Outcome one = Convert(app, 1, false);
  ASSERT_EQ(one.status, 0) << one.error;
  const Outcome settled = Convert(app, 1, true);
  ASSERT_NE(one.files, settled.files);  // the marks change what is written
  for (int threads : {2, 5}) {
    const Outcome many = Convert(app, threads, false);
    EXPECT_TRUE(many == one) << threads << " writers\n--- one:\n" << one.console << "\n--- many:\n" << many.console;
  }
}

// A module that cannot be written stops the run there: the same messages, the modules
// before it written, none after it, no file left half-way.
TEST(ModuleThreads, AModuleThatCannotBeWrittenStopsTheRunThere) {
  TempDir app;
  WriteApp(app, 30);
  std::filesystem::create_directories(app / "out/M17.cl5");  // a directory where the file goes
  const Outcome one = Convert(app, 1);
  ASSERT_EQ(one.status, 3) << one.console;
  EXPECT_TRUE(one.files.count("M16.cl5"));
  EXPECT_FALSE(one.files.count("M18.cl5"));
  for (int threads : {2, 4}) {
    const Outcome many = Convert(app, threads);
    EXPECT_TRUE(many == one) << threads << " writers\n--- one:\n" << one.console << "\n--- many:\n" << many.console;
    for (const auto& [name, text] : many.files) EXPECT_EQ(name.find(".tarvx-tmp"), std::string::npos) << name;
  }
}

// A 20-module application converted once, its outputs then replaced by texts of their own
// as an earlier conversion would have left them; returns what the conversion gave.
Outcome ConvertedBefore(const TempDir& app) {
  WriteApp(app, 20);
  Outcome fresh = Convert(app, 1);
  for (const auto& [name, text] : fresh.files) app.Write("out/" + name, "old " + name);
  return fresh;
}

// Converting again over the modules of an earlier conversion replaces every one of them and
// leaves no other file behind: not the work directories, nor what a stopped run may have
// left in them (a module written ahead, a module written half-way, the directory of a
// writer this run does not have).
TEST(ModuleThreads, ConvertingAgainReplacesTheEarlierModules) {
  TempDir app;
  const Outcome fresh = ConvertedBefore(app);
  ASSERT_EQ(fresh.status, 0) << fresh.error;
  app.Write("out/.tarvx-work/0/M05.cl5.tarvx-tmp", "left by a stopped run");
  app.Write("out/.tarvx-work/1/M17.cl5.tarvx-tmp", "half");
  app.Write("out/.tarvx-work/7/M02.cl5.tarvx-tmp", "left by a stopped run with more writers");
  const Outcome again = Convert(app, 2);
  EXPECT_EQ(again.status, 0) << again.error;
  EXPECT_TRUE(again.files == fresh.files);
}

// Where no work directory can be made (a file holds its name), the writers put their files
// next to the modules, and the outputs are the same.
TEST(ModuleThreads, WithoutWorkDirectoriesTheFilesGoNextToTheModules) {
  TempDir app;
  const Outcome fresh = ConvertedBefore(app);
  ASSERT_EQ(fresh.status, 0) << fresh.error;
  app.Write("out/.tarvx-work", "not a directory");
  app.Write("out/M05.cl5.tarvx-tmp", "left by a stopped run");
  Outcome again = Convert(app, 4);
  EXPECT_EQ(again.status, 0) << again.error;
  EXPECT_EQ(again.files[".tarvx-work"], "not a directory");
  again.files.erase(".tarvx-work");
  EXPECT_TRUE(again.files == fresh.files);
}

}  // namespace
}  // namespace tarvx
