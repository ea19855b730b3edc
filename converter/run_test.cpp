/*
 * Runs the whole converter on small applications built in temporary directories, and checks the
 * exit status, console, error channel and report file against the exact text expected. Most tests
 * go through RunConverter, which hands back those four results. Those that need the state left
 * behind construct a Run themselves and, after Main, look at its configuration or model, or
 * collect statements through its hook. The expected strings repeat the driver's format strings
 * down to blanks and line ends, so a change to the wording or padding there has to be made here
 * too.
 */
#include "core/run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/test_support.h"

namespace tarvx {
namespace {

using testing::RunConverter;
using testing::RunResult;
using testing::TempDir;

// No line end here: StartUp prints the banner without one, and the messages that follow begin with
// their own "\n". The version option does end the line, so its test adds one.
const char kBanner[] = "TARVEX : Clipper(R) S87 to 5.x Converter.\nVersion 1.08 Jun 06 1994 19:36:55";

// The blanks are written out rather than formatted, so the widths in StartUp are checked
// independently: "Variable/Warning" has 16 characters and one blank fills its column of 17,
// "Module" has 6 and takes 9 more to reach 15.
std::string ReportHead() {
  // Columns of 17, 15 and 15 left-aligned, 6 right-aligned, a blank, 25 left-aligned, a blank.
  return std::string(kBanner) + "\n\nVariable/Warning Func/Procedure Module" + std::string(9, ' ') + "  Line" + " " +
         "    Comment" + std::string(14, ' ') + " \n" +
         std::string(78, '-') + "\n\n";
}

TEST(Driver, EmptyApplicationGivesBannerHeaderAndTotals) {
  TempDir d;
  d.Write("TARVX.CFG", "");
  RunResult r = RunConverter(d);
  EXPECT_EQ(r.status, 0);
  // The 44 bytes are counted before any module is read; a run that fails on its configuration
  // reports the same figure.
  const std::string totals =
      "\n\nTotal data space = 44 bytes\nNo of Modules = 0\nNo of Functions/Procedures = 0\nNo of vars = 0\n";
  // "Resolving variables" is expected twice because Main announces ResolveVars and ResolveLvals
  // with the same text.
  EXPECT_EQ(r.console, std::string(kBanner) + "\nMaking call lists ...\nResolving variables\nResolving variables" + totals);
  EXPECT_EQ(r.report, ReportHead() + totals);
  EXPECT_EQ(r.error, "");
  // sizeof counts the closing zero, so sizeof kBanner + 1 is the banner's length plus 2, the
  // offset just past its two line ends where the header begins. The widths add up as 17 + 15 + 15
  // + 6 + 1 + 25 + 1 = 80.
  EXPECT_EQ(ReportHead().find('\n', sizeof kBanner + 1) - (sizeof kBanner + 1), 80u);  // the header is 80 wide
}

// An unknown keyword is only reported and the run still ends with 0; the message proves that the
// lower-case file was read.
TEST(Driver, ConfigurationFileIsFoundWithoutRegardToCase) {
  TempDir d;
  d.Write("tarvx.cfg", "BOGUS\n");
  RunResult r = RunConverter(d);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.console.find("Unrecognized keyword 'BOGUS'"), std::string::npos) << r.console;
}

TEST(Driver, MissingConfigurationIsFatalAfterTheReportIsOpen) {
  TempDir d;
  RunResult r = RunConverter(d);
  // The status is the number of the failure class, here that of an input file.
  EXPECT_EQ(r.status, 1);
  const std::string totals =
      "\n\nTotal data space = 44 bytes\nNo of Modules = 0\nNo of Functions/Procedures = 0\nNo of vars = 0\n";
  // After the classic line, one line of advice on the error channel only.
  EXPECT_EQ(r.error,
            "\nTARVEX : Clipper S87 to Clipper 5.xx translator\nVersion 1.08 Jun 06 1994 19:36:55\n"
            "\nTarvx: Can't open input file  : Configuration file\n"
            "tarvx: no TARVX.CFG in " + d.path() +
                "; make one with tarvxset, or start from the example in the README (examples/app)\n" + totals);
  // The two blanks before the colon come from the table entry, which ends in one, and the format "
  // : ", which adds another. The totals are here as well because Fail writes them whenever the
  // report is open.
  EXPECT_EQ(r.report, ReportHead() + "\nTarvx: Can't open input file  : Configuration file\n" + totals);
  EXPECT_EQ(r.console, kBanner);  // nothing fatal on the console
}

TEST(Driver, ConfigurationThatCannotBeReadGetsNoAdvice) {
  TempDir d;
  // A directory of that name is found but cannot be read as a file, which separates this failure
  // from a missing configuration.
  std::filesystem::create_directory(d / "TARVX.CFG");
  RunResult r = RunConverter(d);
  EXPECT_EQ(r.status, 1);
  // The totals begin with two line ends, so a blank line directly after the message shows that no
  // advice was put between them.
  EXPECT_NE(r.error.find("\nTarvx: Can't open input file  : Configuration file\n\n"), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find("no TARVX.CFG"), std::string::npos) << r.error;
}

// Help, version and unknown long options end the run before it begins: no report, no
// module, nothing on the other channel. Classic options keep their second-character reading.
TEST(Driver, HelpVersionAndUnknownLongOptionsWriteNoFile) {
  // The rows also fix the order of reading: classic options are passed over until a long one is
  // met, and the first of those decides, so "--version" before "--help" prints the version.
  // "--help=x" is unknown because the names are compared whole.
  const std::string version = std::string(kBanner) + "\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    enum { kUsage, kVersion, kUnknown } text;
  } cases[] = {
      {{"--help"}, 0, Case::kUsage},        {{"-h"}, 0, Case::kUsage},
      {{"-?"}, 0, Case::kUsage},            {{"-p", "-d", "--help"}, 0, Case::kUsage},
      {{"--version"}, 0, Case::kVersion},   {{"--version", "--help"}, 0, Case::kVersion},
      {{"--frobnicate"}, 64, Case::kUnknown}, {{"-p", "--help=x"}, 64, Case::kUnknown},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    TempDir d;
    // A configuration and a module are present, so a run that went ahead would have opened a
    // report; Main returns before StartUp does that.
    d.Write("TARVX.CFG", "REPLACEPUBLICS=YES\n");
    d.Write("A.PRG", "PROCEDURE A\n? 1\nRETURN\n");
    RunResult r = RunConverter(d, c.args);
    EXPECT_EQ(r.status, c.status) << shown;
    EXPECT_FALSE(d.Exists("TARVX.REP")) << shown;
    EXPECT_FALSE(d.Exists("A.cl5")) << shown;
    switch (c.text) {
      case Case::kVersion:
        EXPECT_EQ(r.console, version) << shown;
        EXPECT_EQ(r.error, "") << shown;
        break;
      case Case::kUsage:
      case Case::kUnknown: {
        const std::string& usage = c.text == Case::kUsage ? r.console : r.error;
        EXPECT_EQ(c.text == Case::kUsage ? r.error : r.console, "") << shown;
        // Takes the last argument as the unknown one, so a new row of this kind must put it last.
        const std::string first = c.text == Case::kUsage ? "" : "tarvx: unknown option '" + c.args.back() + "'\n";
        // 23 is the length of the usage text's first line with its line end.
        EXPECT_EQ(usage.substr(0, first.size() + 23), first + "Usage: tarvx [-p] [-d]\n") << shown << usage;
        for (const char* part : {"-p ", "-d ", "--help", "--version", "TARVX.CFG", "tarvxset", "tarvx(1)", "README"})
          EXPECT_NE(usage.find(part), std::string::npos) << part << " missing from\n" << usage;
        break;
      }
    }
  }
  // Options that begin so but are not taken whole run the conversion as before.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-hx"}, {"--"}, {"-?p"}}) {
    // "--" is too short for the unknown option test, which wants more than two characters, and the
    // second characters h, - and ? set no flag in StartUp.
    TempDir d;
    d.Write("TARVX.CFG", "");
    RunResult r = RunConverter(d, args);
    EXPECT_EQ(r.status, 0) << args[0] << r.error;
    EXPECT_TRUE(d.Exists("TARVX.REP")) << args[0];
  }
}

TEST(Driver, ReportFallsBackToNumberedNames) {
  TempDir d;
  d.Write("TARVX.CFG", "");
  std::filesystem::create_directory(d / "TARVX.REP");  // cannot be created as a file
  RunResult r = RunConverter(d, {}, "TARVX.RE0");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report.substr(0, 6), "TARVEX");

  // The first run left a report file under this name; a directory takes its place so that the
  // search moves on to the next digit.
  std::filesystem::remove(d / "TARVX.RE0");
  std::filesystem::create_directory(d / "TARVX.RE0");
  r = RunConverter(d, {}, "TARVX.RE1");
  EXPECT_EQ(r.report.substr(0, 6), "TARVEX");
}

// The report is opened before the banner is printed, hence the empty console. Fail leaves out the
// totals when no report is open, so the error text ends after the message.
TEST(Driver, NoReportFileAtAllIsFatalOnTheErrorChannelOnly) {
  TempDir d;
  d.Write("TARVX.CFG", "");
  std::filesystem::create_directory(d / "TARVX.REP");
  for (char c = '0'; c <= '9'; ++c) std::filesystem::create_directory(d / (std::string("TARVX.RE") + c));
  RunResult r = RunConverter(d);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.error,
            "\nTARVEX : Clipper S87 to Clipper 5.xx translator\nVersion 1.08 Jun 06 1994 19:36:55\n"
            "\nTarvx: Can't open output file  :  logfile 'tarvx.rep'\n");
  EXPECT_EQ(r.console, "");
}

// Only the character after the dash counts, and its case matters: "-dp" sets Debug alone, "-pd"
// DoPublics alone. Arguments without a dash, or a dash alone, are ignored.
TEST(Driver, FlagsAreReadByTheirSecondCharacter) {
  struct Case {
    std::vector<std::string> args;
    int debug, publics;
  } cases[] = {
      {{"-p", "-d"}, 1, 1}, {{"-d", "-p"}, 1, 1}, {{"-dp"}, 1, 0}, {{"-debug"}, 1, 0},
      {{"-P"}, 0, 0},       {{"-D"}, 0, 0},       {{"p", "d", "-"}, 0, 0}, {{"-x", "-pd"}, 0, 1},
  };
  for (const Case& c : cases) {
    TempDir d;
    d.Write("TARVX.CFG", "");
    std::string console, error;
    tarvx::Run run(d.path(), Channel(&console), Channel(&error));
    EXPECT_EQ(run.Main(c.args), 0);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(run.cfg.Debug, c.debug) << shown;
    EXPECT_EQ(run.cfg.DoPublics, c.publics) << shown;
    EXPECT_EQ(console.find("\nAnalysis before resolution\n") != std::string::npos, c.debug == 1) << shown;
    EXPECT_EQ(console.find("\nAnalysis after resolution\n") != std::string::npos, c.debug == 1) << shown;
  }
}

// The statements the reading loop hands to the analysis: words joined by "|", and lineNo.
struct Seen {
  std::vector<std::string> statements;
};

// With a single module no reader thread is started, so this follows the branch of ReadModule that
// reads the source directly.
Seen ReadStatements(const std::string& module) {
  TempDir d;
  d.Write("TARVX.CFG", "SOURCEDIR=src\n");
  d.Write("src/MOD.PRG", module);
  Seen seen;
  std::string console, error;
  tarvx::Run run(d.path(), Channel(&console), Channel(&error));
  // The hook runs before ProcessLine, so the words are seen as read. A statement without words
  // gives just its number, as "1:".
  run.statement_hook = [&](const Run& r) {
    std::string s;
    for (int i = 0; i < r.words.wcount; ++i) s += (i ? "|" : "") + std::string(r.words.Word(i));
    seen.statements.push_back(std::to_string(r.lineNo) + ":" + s);
  };
  EXPECT_EQ(run.Main({}), 0) << error;
  // The number in brackets is the count of variables so far, still 0 before the first module.
  EXPECT_NE(console.find("\nReading Module 'src/MOD.PRG' ( 0 )"), std::string::npos) << console;
  return seen;
}

TEST(Driver, ReadingLoopSkipsCommentsAndTextAndJoinsContinuations) {
  struct Case {
    const char* module;
    std::vector<std::string> statements;
  } cases[] = {
      {"* comment\n  * indented\nx = 1\n", {"2:* indented", "3:x|=|1"}},
      // The ";" marks the line's end and is not a word of the joined statement.
      {"? a + ;\nb\n", {"2:?|a|+|b"}},
      {"? a + ;\r\nb\r\n", {"2:?|a|+|b"}},
      {"x = 1 + ; && note\n2\n", {"2:x|=|1|+|2"}},
      {"FUNCTION f( a, ;\n b )\n", {"2:FUNCTION|f|(|a|,|b|)"}},
      {";\nFUNC t\n", {"2:FUNC|t"}},
      {"SET PATH TO C:\\X;\ny\n", {"1:SET|PATH|TO|C|:|\\X|;", "2:y"}},
      {"text\nx = 1\n  endtext\ny\n", {"4:y"}},
      {"TEXT\nno end\n", {}},
      {"a ;\n", {"1:a"}},
      {"\n\n", {"1:", "2:"}},
      // Ctrl-Z: the end of the text when only blanks and line ends follow it; otherwise
      // dropped, and a line end where text stands on both sides of it.
      {"x = 1\n\x1a\r\n \x1a\n", {"1:x|=|1"}},
      {"x = 1\x1a\ny = 2\n", {"1:x|=|1", "2:y|=|2"}},
      {"x = 1\n\x1a\ny = 2\x1a\n\x1a", {"1:x|=|1", "2:", "3:y|=|2"}},
      {"x = 1\x1a? x\n", {"1:x|=|1", "2:?|x"}},
      {"s := \"open ;\n", {"1:s|:=|\"open ;"}},
      {"SET PATH TO C:\\A;C:\\B\nz\n", {"1:SET|PATH|TO|C|:|\\A|;|C|:|\\B", "2:z"}},
  };
  for (const Case& c : cases) {
    Seen s = ReadStatements(c.module);
    std::string all;
    for (const auto& st : s.statements) all += st + "\n";
    EXPECT_EQ(s.statements, c.statements) << "module:\n" << c.module << "\nstatements:\n" << all;
  }
}

TEST(Driver, ModulesAreReadInNameOrderAndCounted) {
  TempDir d;
  d.Write("TARVX.CFG", "");
  d.Write("b.prg", "x\n");
  d.Write("A.PRG", "x\n");
  d.Write("c.txt", "x\n");
  d.Write(".hidden.prg", "x\n");
  std::filesystem::create_directory(d / "dir.prg");
  std::string console, error;
  tarvx::Run run(d.path(), Channel(&console), Channel(&error));
  EXPECT_EQ(run.Main({}), 0);
  // Stops the test here if the count differs, since the next lines index the list.
  ASSERT_EQ(run.model.Modules.size(), 2u);
  EXPECT_EQ(run.model.Modules[0].name, "A.PRG");
  EXPECT_EQ(run.model.Modules[1].name, "b.prg");
  EXPECT_NE(console.find("No of Modules = 2\n"), std::string::npos);
}

// RegisterModule adds and counts the module before it tests the limit, so the totals say 1000
// although 999 is the most a run accepts.
TEST(Driver, TheThousandthModuleIsFatal) {
  TempDir d;
  d.Write("TARVX.CFG", "SOURCEDIR=s\n");
  for (int i = 0; i < 1000; ++i) d.Write("s/m" + std::to_string(1000 + i) + ".prg", "");
  RunResult r = RunConverter(d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.error.find("\nTarvx: Not enough space  : Too many modules\n"), std::string::npos) << r.error;
  EXPECT_NE(r.report.find("No of Modules = 1000\n"), std::string::npos);
}

// The message shows the directory as configured, not the resolved path.
TEST(Driver, MissingSourceDirectoryIsAnInputError) {
  TempDir d;
  d.Write("TARVX.CFG", "SOURCEDIR=nowhere\n");
  RunResult r = RunConverter(d);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error.find("Can't open input file  : nowhere\n"), std::string::npos) << r.error;
}

// Folder names with blanks in double quotes are taken whole; the same folders unquoted are
// cut at the blank, as they always were.
TEST(Driver, QuotedFoldersWithBlanksAreTakenWhole) {
  TempDir d;
  d.Write("TARVX.CFG", "SOURCEDIR=\"My App\"\nTARGETDIR=\"My Out\"\nDATABASEDIR=\"My App\"\n");
  d.Write("My App/MOD.PRG", "? 1\n");
  std::filesystem::create_directory(d / "My Out");
  RunResult r = RunConverter(d, {"-p"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_NE(r.console.find("\nReading Module 'My App/MOD.PRG'"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("\nWriting Module 'My Out/MOD.cl5'"), std::string::npos) << r.console;
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(d.path()) / "My Out" / "MOD.cl5"));

  // The unquoted value is cut to "My", which does not exist, so the run fails while listing the
  // source directory.
  d.Write("TARVX.CFG", "SOURCEDIR=My App\n");
  r = RunConverter(d);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error.find("Can't open input file  : My\n"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace tarvx
