/*
 * Checks the writer and reader of the configuration file against literal lines and values. One
 * filled state and one fixed time feed most writer tests, the round trip and the save tests, so
 * changing either moves several expectations at once. The reader tests feed text through a string
 * stream, while the last group works on real files in a temporary directory and also follows
 * SetChanged through successful and failed calls.
 */
#include "config_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_util.h"

namespace tarvxset {
namespace {

using testing::Join;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// A fixed time keeps the date line predictable. tm counts years from 1900 and months from 0, so
// month 2 is printed as 03, and the one-digit values show the zero padding: 03-07-2024  09:05:03.
std::tm When() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;  // March
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  return t;
}

SetupState FullState() {
  SetupState s;
  // These values are positional and follow the member order of ProjectFields: config, source,
  // outdir, dbdir, externs, extension, pubfile, incfile, mainmod. Reordering the members would
  // move the texts to other keys without a compile error.
  s.fields = {"tarvx.cfg", "C:\\APP", "out", "db", "ext.txt", ".prg", "pub.txt", "inc.ch", "MAIN"};
  s.settings.KeyCaseText = "UPPER";
  s.settings.WordCaseText = "LOWER";
  s.settings.TabWidthText = "3";
  s.settings.MaxLineText = "100";
  s.settings.ParamWarnText = "40";
  s.settings.GetListsText = "STATIC";
  s.settings.ReplacePublicsOn = true;
  s.settings.ForceAliasOn = false;
  s.settings.FlagMacrosOn = true;
  s.settings.HeadersOn = false;
  s.settings.TreeArgsOn = true;
  s.settings.ImplicitLocalsOn = true;
  return s;
}

// Failure text for the assertions: the state as the writer would print it. The config name and
// SetChanged do not appear in it.
std::string Describe(const SetupState& s) {
  std::ostringstream o;
  for (const std::string& l : ConfigFileLines(s, When())) o << l << "\n";
  return o.str();
}

TEST(ConfigWriter, WritesTheTwentyFourLinesInOrderWithLeadingBlanksRemoved) {
  SetupState s = FullState();
  // The two leading blanks must go before the value is examined for inner blanks; C:\APP then has
  // none and is written without quotes.
  s.fields.source = "  C:\\APP";
  s.settings.TabWidthText = " 3";  // as the tab width list shows it
  const std::vector<std::string> want = {
      "#",
      "# This file created by TARVXSET",
      "# Date : 03-07-2024  09:05:03",
      "#",
      "SOURCEDIR=C:\\APP",
      "TARGETEXT=.prg",
      "TARGETDIR=out",
      "DATABASEDIR=db",
      "EXTERNFILE=ext.txt",
      "PUBLICFILE=pub.txt",
      "MAINMODULE=MAIN",
      "INCFILENAME=inc.ch",
      "PARAMWARN=40",
      "KEYCASE=UPPER",
      "WORDCASE=LOWER",
      "TABWIDTH=3",
      "MAXLINELEN=100",
      "FLAGMACROS=YES",
      "IMPLICITLOCALS=YES",
      "FORCEALIAS=NO",
      "GETLISTS=STATIC",
      "TREEARGS=YES",
      "REPLACEPUBLICS=YES",
      "HEADERS=NO",
  };
  EXPECT_EQ(ConfigFileLines(s, When()), want) << Describe(s);
}

// The converter ends a value at a blank: one with a blank inside is written in quotes.
TEST(ConfigWriter, ValuesWithBlanksInsideAreQuoted) {
  // Once a blank or control character is found inside the value, the outer ones are trimmed and
  // quotes are added; a tab counts too. Trailing blanks alone do not trigger this, so "C:\APP  "
  // keeps both of them and stays unquoted.
  const struct {
    const char* value;
    const char* line;
  } cases[] = {
      {"C:\\My App", "SOURCEDIR=\"C:\\My App\""},
      {"  /home/me/My App  ", "SOURCEDIR=\"/home/me/My App\""},
      {"a\tb", "SOURCEDIR=\"a\tb\""},
      {"C:\\APP  ", "SOURCEDIR=C:\\APP  "},
      {"", "SOURCEDIR="},
  };
  for (const auto& c : cases) {
    SetupState s = FullState();
    s.fields.source = c.value;
    // Index 4 is the SOURCEDIR line, the first one after the four comment lines.
    EXPECT_EQ(ConfigFileLines(s, When())[4], c.line) << "value «" << c.value << "»";
  }
}

// The writer puts out empty texts as they are and leaves defaults to the reader. Such a file does
// not read back unchanged: "SOURCEDIR=" returns as ".\" and "TABWIDTH=" as 4.
TEST(ConfigWriter, FreshStartWritesEmptyValuesAndNoForEverySwitch) {
  const SetupState s;
  const std::vector<std::string> lines = ConfigFileLines(s, When());
  // Has to stop the test on failure, because the tail below starts at begin() + 4. The header is
  // cut off there, as the other writer test covers it.
  ASSERT_EQ(lines.size(), 24u) << Describe(s);
  const std::vector<std::string> tail(lines.begin() + 4, lines.end());
  const std::vector<std::string> want = {
      "SOURCEDIR=",  "TARGETEXT=",  "TARGETDIR=",     "DATABASEDIR=",  "EXTERNFILE=",
      "PUBLICFILE=", "MAINMODULE=", "INCFILENAME=",   "PARAMWARN=",    "KEYCASE=",
      "WORDCASE=",   "TABWIDTH=",   "MAXLINELEN=",    "FLAGMACROS=NO", "IMPLICITLOCALS=NO",
      "FORCEALIAS=NO", "GETLISTS=", "TREEARGS=NO",    "REPLACEPUBLICS=NO", "HEADERS=NO",
  };
  EXPECT_EQ(tail, want) << Describe(s);
}

// Month 11 must come out as 12, and a day above 12 shows that the month stands first.
TEST(ConfigWriter, DateLineIsMonthDayYearAndTime) {
  std::tm t{};
  t.tm_year = 1999 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 58;
  EXPECT_EQ(DateLine(t), "# Date : 12-31-1999  23:59:58");
}

TEST(ConfigRoundTrip, ReadingAWrittenFileGivesBackFieldsAndSettings) {
  // FullState leaves ForceAlias and Headers off, so switching on these two gives a state with all
  // six switches on. The next state turns off the other four, which makes every switch travel both
  // ways.
  SetupState all_on = FullState();
  all_on.settings.ForceAliasOn = all_on.settings.HeadersOn = true;
  SetupState all_off = FullState();
  all_off.settings.ReplacePublicsOn = all_off.settings.FlagMacrosOn = false;
  all_off.settings.TreeArgsOn = all_off.settings.ImplicitLocalsOn = false;
  SetupState blanks = FullState();
  blanks.fields.source = "/home/me/My App";
  // Ends in a backslash right before the closing quote. The reader does not treat the backslash as
  // an escape, so the quote still ends the value.
  blanks.fields.outdir = "C:\\My Out\\";
  blanks.fields.incfile = "my defs.ch";
  for (const SetupState& saved : {FullState(), all_on, all_off, blanks}) {
    std::istringstream in(Join(ConfigFileLines(saved, When())));
    SetupState back;
    // The field comparison below covers the config name too, so it is copied by hand; otherwise
    // the states would differ there.
    back.fields.config = saved.fields.config;  // the name is not part of the file
    ASSERT_TRUE(ApplyConfigStream(in, back));
    EXPECT_EQ(back.fields, saved.fields) << Describe(saved);
    EXPECT_EQ(back.settings, saved.settings) << Describe(saved);
  }
}

TEST(ConfigReader, LinesMatchExactPrefixesWithCase) {
  // Each row sets exactly one of the three member pointers, which selects what is compared. Keys
  // match as prefixes, so IMPLICIT and IMPLICITLOCALS reach the same switch and REPLACEPUBX still
  // counts as REPLACEPUB. An unquoted value keeps everything after the first "=", trailing remark
  // included, while a quoted one ends at its closing quote.
  const struct {
    const char* line;
    std::string ProjectFields::* field;  // checked when set
    std::string Settings::* text;        // checked when set
    bool Settings::* on;                 // checked when set
    const char* want;                    // for switches: "1" or "0"
  } cases[] = {
      {"SOURCEDIR=C:\\APP", &ProjectFields::source, nullptr, nullptr, "C:\\APP"},
      {"SOURCEDIR= C:\\APP   # sources", &ProjectFields::source, nullptr, nullptr,
       " C:\\APP   # sources"},
      {"SOURCEDIR=a=b", &ProjectFields::source, nullptr, nullptr, "a=b"},
      {"SOURCEDIR=", &ProjectFields::source, nullptr, nullptr, ".\\"},
      {"SOURCEDIR", &ProjectFields::source, nullptr, nullptr, "SOURCEDIR"},
      {"sourcedir=x", &ProjectFields::source, nullptr, nullptr, "keep"},
      {"  SOURCEDIR=x", &ProjectFields::source, nullptr, nullptr, "keep"},
      {"#SOURCEDIR=x", &ProjectFields::source, nullptr, nullptr, "keep"},
      {"SOURCEDIR=x\r", &ProjectFields::source, nullptr, nullptr, "x"},
      {"SOURCEDIR=\"C:\\My App\"", &ProjectFields::source, nullptr, nullptr, "C:\\My App"},
      {"SOURCEDIR= \"/home/me/My App\" # sources", &ProjectFields::source, nullptr, nullptr, "/home/me/My App"},
      {"SOURCEDIR=C:\\My App", &ProjectFields::source, nullptr, nullptr, "C:\\My App"},
      {"SOURCEDIR=\"C:\\My App", &ProjectFields::source, nullptr, nullptr, "\"C:\\My App"},
      {"SOURCEDIR=\"\"", &ProjectFields::source, nullptr, nullptr, ".\\"},
      {"TARGETDIR=", &ProjectFields::outdir, nullptr, nullptr, ".\\"},
      {"DATABASEDIR=", &ProjectFields::dbdir, nullptr, nullptr, ".\\"},
      {"TARGETEXT=", &ProjectFields::extension, nullptr, nullptr, ".cl5"},
      {"TARGETEXT=prg", &ProjectFields::extension, nullptr, nullptr, "prg"},
      {"EXTERNFILE=", &ProjectFields::externs, nullptr, nullptr, ""},
      {"PUBLICFILE=p.txt", &ProjectFields::pubfile, nullptr, nullptr, "p.txt"},
      {"MAINMODULE=", &ProjectFields::mainmod, nullptr, nullptr, ""},
      {"INCFILENAME=i.ch", &ProjectFields::incfile, nullptr, nullptr, "i.ch"},
      {"TABWIDTH=", nullptr, &Settings::TabWidthText, nullptr, "4"},
      {"PARAMWARN=", nullptr, &Settings::ParamWarnText, nullptr, "20"},
      {"MAXLINELEN=", nullptr, &Settings::MaxLineText, nullptr, "80"},
      {"KEYCASE=", nullptr, &Settings::KeyCaseText, nullptr, "LEAVE"},
      {"WORDCASE=", nullptr, &Settings::WordCaseText, nullptr, "LEAVE"},
      {"GETLISTS=", nullptr, &Settings::GetListsText, nullptr, "PUBLIC"},
      {"GETLISTS=local", nullptr, &Settings::GetListsText, nullptr, "local"},
      {"IMPLICITLOCALS=YES", nullptr, nullptr, &Settings::ImplicitLocalsOn, "1"},
      {"IMPLICIT=YES", nullptr, nullptr, &Settings::ImplicitLocalsOn, "1"},
      {"REPLACEPUBLICS=YES", nullptr, nullptr, &Settings::ReplacePublicsOn, "1"},
      {"REPLACEPUBX=YES", nullptr, nullptr, &Settings::ReplacePublicsOn, "1"},
      {"REPLACEPUBLICS=yes", nullptr, nullptr, &Settings::ReplacePublicsOn, "0"},
      {"REPLACEPUBLICS=YES ", nullptr, nullptr, &Settings::ReplacePublicsOn, "0"},
      {"REPLACEPUBLICS=   YES", nullptr, nullptr, &Settings::ReplacePublicsOn, "1"},
      {"REPLACEPUBLICS=NO", nullptr, nullptr, &Settings::ReplacePublicsOn, "0"},
      {"FORCEALIAS=YES", nullptr, nullptr, &Settings::ForceAliasOn, "1"},
      {"TREEARGS=YES", nullptr, nullptr, &Settings::TreeArgsOn, "1"},
      {"FLAGMACROS=YES", nullptr, nullptr, &Settings::FlagMacrosOn, "1"},
      {"HEADERS=YES", nullptr, nullptr, &Settings::HeadersOn, "1"},
      {"headers=YES", nullptr, nullptr, &Settings::HeadersOn, "keep"},
  };
  for (const auto& c : cases) {
    SetupState s;
    // The marker shows whether a line was passed over: "sourcedir=x" must leave it standing, while
    // "SOURCEDIR=" replaces it with ".\".
    s.fields.source = "keep";
    s.settings.HeadersOn = true;  // "keep" for the lower-case HEADERS line
    // Going through the stream instead of ApplyConfigLine brings in the removal of a final CR,
    // which the "SOURCEDIR=x\r" row depends on. The missing line end does no harm, since getline
    // still delivers the last line.
    std::istringstream in(c.line);
    ASSERT_TRUE(ApplyConfigStream(in, s));
    std::string got;
    if (c.field) got = s.fields.*c.field;
    if (c.text) got = s.settings.*c.text;
    if (c.on) got = s.settings.*c.on ? "1" : "0";
    std::string want = c.want;
    // A switch cannot hold the word "keep", so for those rows it stands for the starting value
    // true, compared as "1".
    if (want == "keep" && c.on) want = "1";
    EXPECT_EQ(got, want) << "line «" << c.line << "» gave «" << got << "»";
  }
}

// Reading does not reset the state first: a key absent from the second file keeps the earlier
// value and does not fall back to its default.
TEST(ConfigReader, SecondReadKeepsWhatTheSecondFileDoesNotMention) {
  SetupState s;
  std::istringstream first("SOURCEDIR=src\nMAINMODULE=MAIN\nKEYCASE=UPPER\nHEADERS=YES\n");
  std::istringstream second("SOURCEDIR=other\n");
  ASSERT_TRUE(ApplyConfigStream(first, s));
  ASSERT_TRUE(ApplyConfigStream(second, s));
  EXPECT_EQ(s.fields.source, "other");
  EXPECT_EQ(s.fields.mainmod, "MAIN");
  EXPECT_EQ(s.settings.KeyCaseText, "UPPER");
  EXPECT_TRUE(s.settings.HeadersOn);
}

// GoogleTest builds a new fixture object for each test, so every test has its own TempDir.
class ConfigFiles : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(ConfigFiles, ReadClearsSetChangedAndMissingFileChangesNothing) {
  SetupState s;
  s.fields.source = "mine";
  s.SetChanged = true;
  // Both calls return before a line is applied, so neither the field nor SetChanged may move.
  EXPECT_FALSE(ReadConfigFile(dir.File("missing.cfg"), s));
  EXPECT_FALSE(ReadConfigFile(dir.path(), s)) << "a directory is not a configuration file";
  EXPECT_EQ(s.fields.source, "mine");
  EXPECT_TRUE(s.SetChanged);

  // The CR has to be dropped before the value is looked at. Otherwise "TARGETEXT=" would hold a
  // lone CR, count as not empty and miss its default .cl5.
  WriteText(dir.File("tarvx.cfg"), "SOURCEDIR=src\r\nTARGETEXT=\r\n");
  EXPECT_TRUE(ReadConfigFile(dir.File("tarvx.cfg"), s));
  EXPECT_EQ(s.fields.source, "src");
  EXPECT_EQ(s.fields.extension, ".cl5");
  EXPECT_FALSE(s.SetChanged);
}

TEST_F(ConfigFiles, SaveWritesTheLinesAndClearsSetChanged) {
  SetupState s = FullState();
  s.SetChanged = true;
  const std::string path = dir.File("tarvx.cfg");
  // An existing file makes the save replace something; the comparison below would show any old
  // text left over.
  WriteText(path, "old content\n");
  ASSERT_TRUE(WriteConfigFile(path, s, When()));
  EXPECT_EQ(ReadText(path), Join(ConfigFileLines(s, When())));
  EXPECT_FALSE(s.SetChanged);
  // The content is written under this name first and then renamed onto the target, so nothing may
  // remain here after a success.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
}

TEST_F(ConfigFiles, FailedSaveKeepsSetChangedAndTheOldFile) {
  SetupState s = FullState();
  s.SetChanged = true;
  // Three different exits: the temporary file cannot be opened because its directory is missing,
  // the path is itself a directory, and the path is empty. Each comes before the line that clears
  // SetChanged.
  EXPECT_FALSE(WriteConfigFile(dir.File("no/such/dir/tarvx.cfg"), s, When()));
  EXPECT_FALSE(WriteConfigFile(dir.path(), s, When()));
  EXPECT_FALSE(WriteConfigFile("", s, When()));
  EXPECT_TRUE(s.SetChanged);
  // The name is taken by a directory that is not empty: the rename fails, the file stays.
  std::filesystem::create_directories(dir.File("busy.cfg/x"));
  // WriteConfigFile tests for a directory before it opens its temporary file, so this call returns
  // early, with the directory's content untouched and no .tmp~ file created.
  EXPECT_FALSE(WriteConfigFile(dir.File("busy.cfg"), s, When()));
  EXPECT_TRUE(std::filesystem::exists(dir.File("busy.cfg/x")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("busy.cfg.tmp~")));
  EXPECT_TRUE(s.SetChanged);
}

}  // namespace
}  // namespace tarvxset
