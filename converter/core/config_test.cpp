/*
 * Checks the configuration reader on texts held in memory, without a TARVX.CFG on disk. EqWord is
 * called directly on single lines; the other tests go through Apply, which runs ApplyConfig and
 * hands back the settings together with the console text. The expected values fix the edge cases
 * that a change of the parser could easily move.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/channels.h"

namespace tarvx {
namespace {

// What one run leaves behind, so that a test can look at the settings and the warnings together.
struct Applied {
  Settings s;
  std::string console;
  std::string report;  // never written here: the report file is not open
};

// `start` holds the settings as they are before the file is read, such as flags from the command
// line. The console is a string and the error channel stays closed.
Applied Apply(const std::string& text, Settings start = {}) {
  Applied a;
  a.s = start;
  Output out{Channel(&a.console), Channel()};
  ApplyConfig(text, a.s, out);
  return a;
}

// Only the first "=" separates, so "KEY=a=b c" gives "a=b", cut at the blank. A quote counts only
// as the first character of the value and only when a second one follows on the line.
TEST(ConfigValue, EqWordTakesTheFirstRunAfterTheEqualsSign) {
  struct Case { const char* line; const char* value; } cases[] = {
      {"SOURCEDIR= C:\\APP   # sources", "C:\\APP"},
      {"SOURCEDIR=\t\tX", "X"},
      {"KEY=a=b c", "a=b"},
      {"KEY=", ""},
      {"KEY", ""},
      {"KEY = \xe9t\xe9", "\xe9t\xe9"},  // bytes 128-255 belong to the value
      {"SOURCEDIR=\"/home/me/My App\"", "/home/me/My App"},
      {"SOURCEDIR = \"C:\\My App\"  # sources", "C:\\My App"},
      {"SOURCEDIR=\"a\tb\"c d", "a\tb"},
      {"SOURCEDIR=\"\"", ""},
      {"SOURCEDIR=\"C:\\My App", "\"C:\\My"},  // not closed: up to the blank, as unquoted
      {"SOURCEDIR=C:\\My\"App\"", "C:\\My\"App\""},  // quotes inside a value stay
  };
  // The line is added to the message, as a failure in a loop would not show which case it was.
  for (const Case& c : cases) EXPECT_EQ(EqWord(c.line), c.value) << c.line;
}

// Each case starts from fresh settings, so the order of the cases does not matter. The table holds
// MAXLINEL, which is why both that and MAXLINELEN are accepted. PARAMWARN=x reads as 0 and is
// raised to 20, while MAXLINELEN=x stays 0 because that key has no lower bound. FLAGMACROS=Y is no
// YES and leaves the 0 set at the start.
TEST(ConfigFile, SettingsByKeyAndKind) {
  struct Case {
    const char* text;
    std::function<bool(const Settings&)> check;
  } cases[] = {
      {"SOURCEDIR = C:\\APP", [](const Settings& s) { return s.source_dir == "C:\\APP"; }},
      {"SourceDirectory=C:\\APP", [](const Settings& s) { return s.source_dir == "C:\\APP"; }},
      {"DEBUG=NO", [](const Settings& s) { return s.Debug == 1; }},
      {"PARAMWARN=5", [](const Settings& s) { return s.ParamWarn == 20; }},
      {"PARAMWARN=x", [](const Settings& s) { return s.ParamWarn == 20; }},
      {"PARAMWARN=200", [](const Settings& s) { return s.ParamWarn == 200; }},
      {"MAXLINELEN=x", [](const Settings& s) { return s.MaxLineLen == 0; }},
      {"MAXLINELEN=-12", [](const Settings& s) { return s.MaxLineLen == -12; }},
      {"MAXLINELEN=99999999999999", [](const Settings& s) { return s.MaxLineLen == 2147483647; }},
      {"MAXLINEL=60", [](const Settings& s) { return s.MaxLineLen == 60; }},
      {"GETLISTS=static", [](const Settings& s) { return s.GetLists == 8; }},
      {"GETLISTS=LOCAL", [](const Settings& s) { return s.GetLists == 2; }},
      {"GETLISTS=GLOBAL", [](const Settings& s) { return s.GetLists == 1; }},
      {"GETLISTS=LOCAL\nGETLISTS=GLOBAL", [](const Settings& s) { return s.GetLists == 2; }},
      {"PUBLICGETS=Chance", [](const Settings& s) { return s.PublicGets == 1; }},
      {"PUBLICGETS=KEEP", [](const Settings& s) { return s.PublicGets == 2; }},
      {"TREEARGS=NO", [](const Settings& s) { return s.TreeArgs == 0; }},
      {"FORCEALIAS=YesPlease", [](const Settings& s) { return s.ForceAlias == 1; }},
      {"IMPLICITLOCALS=YES\nIMPLICITLOCALS=NO", [](const Settings& s) { return s.ImplicitLocals == 1; }},
      {"REPLACEPUBLICS=yes", [](const Settings& s) { return s.DoPublics == 1; }},
      {"TARGETEXT=prg", [](const Settings& s) { return s.target_ext == "prg"; }},
      {"HEADERS=YES", [](const Settings& s) { return s.Headers == 1; }},  // no line end at all
      {"HEADERS=YES\r\n", [](const Settings& s) { return s.Headers == 1; }},
      {"KEYCASE=upper\nWORDCASE=Lower", [](const Settings& s) { return s.KeyCase == "upper" && s.WordCase == "Lower"; }},
      {"MAINMODULE=MAIN\nINCFILENAME=std.ch\nPUBLICFILE=p.lst\nEXTERNFILE=e.lst",
       [](const Settings& s) {
         return s.MainModule == "MAIN" && s.IncFile == "std.ch" && s.PublicFile == "p.lst" && s.ExternFile == "e.lst";
       }},
      {"FLAGMACROS=Y", [](const Settings& s) { return s.FlagMacros == 0; }},
      {"", [](const Settings& s) {
         // With an empty text no line is applied, so these values come from the resets and the
         // final defaults alone.
         return s.source_dir == "." && s.target_dir == "." && s.database_dir == "." && s.target_ext == ".cl5" &&
                s.GetLists == 1 && s.PublicGets == 1 && s.MaxLineLen == 75;
       }},
  };
  for (const Case& c : cases) {
    Applied a = Apply(c.text);
    EXPECT_TRUE(c.check(a.s)) << "config: " << c.text << "\nconsole: " << a.console;
  }
}

// DoPublics and Debug are not reset by ApplyConfig, and REPLACEPUBLICS=NO does nothing, so both
// keep the 1 they came with.
TEST(ConfigFile, FlagsGivenOnTheCommandLineAreNotSwitchedOff) {
  Settings start;
  start.DoPublics = 1;
  start.Debug = 1;
  Applied a = Apply("REPLACEPUBLICS=NO\n", start);
  EXPECT_EQ(a.s.DoPublics, 1);
  EXPECT_EQ(a.s.Debug, 1);
}

// Three of the six lines are warned about: the indented one, the empty one and BOGUS. FILE and
// SHOWALL are known keys without effect and stay silent. The line end after BOGUS=1 does not open
// a seventh, empty line.
TEST(ConfigFile, UnknownLinesAreWarnedAboutAndCommentsAreNot) {
  Applied a = Apply("# comment\n   SOURCEDIR=C:\\APP\n\nFILE=x.prg\nSHOWALL=YES\nBOGUS=1\n");
  EXPECT_EQ(a.console,
            "\nWARNING - Unrecognized keyword '   SOURCEDIR=C:\\APP' in config file\n"
            "\nWARNING - Unrecognized keyword '' in config file\n"
            "\nWARNING - Unrecognized keyword 'BOGUS=1' in config file\n");
  // The indented line stored nothing, so the directory is the default.
  EXPECT_EQ(a.s.source_dir, ".");
}

// The first line is 310 characters long; TARGETDIR after it shows that the next line is still
// found at its proper start.
TEST(ConfigFile, LongLinesStayWhole) {
  std::string dir(300, 'd');
  Applied a = Apply("SOURCEDIR=" + dir + "\nTARGETDIR=out\n");
  EXPECT_EQ(a.s.source_dir, dir);
  EXPECT_EQ(a.s.target_dir, "out");
  EXPECT_EQ(a.console, "");
}

}  // namespace
}  // namespace tarvx
