// The statement rewritings, checked on whole conversions of small applications: each case
// names the lines that one module of the output must hold one after another.
#include "pass2/rewrites.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/run.h"
#include "core/test_support.h"
#include "pass2/pass2.h"

namespace tarvx {
namespace {

using testing::RunConverter;
using testing::TempDir;

// Splits at newline characters and drops them. A final newline starts no extra line, so "a\nb\n"
// gives two lines; blank lines in the middle are kept, since the expected blocks count on them.
// Trailing blanks stay as well, and the comparisons below are sensitive to them. An empty text
// gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// True when `block` stands in `lines` as consecutive lines.
bool HasBlock(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  // An empty block counts as present, so a case that cares only about the report and the console
  // can leave its block as {}; the PARAMWARN case does.
  if (block.empty()) return true;
  // The bound is written as a sum because the sizes are unsigned: with a block longer than the
  // text, lines.size() - block.size() would wrap to a huge number and the loop would read past the
  // end.
  for (size_t i = 0; i + block.size() <= lines.size(); ++i) {
    // Counts the lines matched from start i. The test k < block.size() must come first, as it
    // stops the indexing once the whole block has matched.
    size_t k = 0;
    while (k < block.size() && lines[i + k] == block[k]) ++k;
    if (k == block.size()) return true;
  }
  return false;
}

// The square brackets make leading and trailing blanks visible in a failure message; many expected
// lines differ from a wrong one only by a blank at the end, as in "RETURN ".
std::string Show(const std::vector<std::string>& block) {
  std::string s;
  for (const std::string& l : block) s += "  [" + l + "]\n";
  return s;
}

// A small application: LIB.PRG owns the publics that MAIN.PRG reaches through set/get calls.
struct Case {
  // Goes into each failure message, as the only sign of which case of a table went wrong.
  const char* what;
  // Every entry is written below src/, so a key is a bare file name. The map yields the files in
  // name order, not in the order a case lists them.
  std::map<std::string, std::string> src;  // file name -> text (lines joined with \n)
  // Appended after the common settings as it stands, so each setting in it has to end with its own
  // newline. An empty string leaves just the common ones.
  std::string cfg;                          // extra configuration lines
  std::string module;                       // output module to check
  // Compared character by character with the output, double blanks and end blanks included. The
  // lines must be adjacent: an extra line written between two of them fails the case, which is how
  // unwanted output is caught.
  std::vector<std::string> block;           // consecutive lines it must hold
  // The empty default lets a case stop after its block. Each entry must equal a whole report line,
  // padding included, but their order is not checked.
  std::vector<std::string> report = {};     // lines the report file must hold
  // Searched as plain substrings, so an entry may begin or end with a newline to pin it to the
  // start or end of a console line.
  std::vector<std::string> console = {};    // texts the console must hold
};

// The publics come in two array forms on purpose. aList and aPub have a dimension here, so their
// functions take the index: aList( 2 ). aNo has none, so its function hands out the whole array
// and the index follows the call: aNo()[ 2 ]. The scalars include total, which is also spelled
// like a command word.
const char* kLib = "PROCEDURE Lib\nPUBLIC nCount, aList[5], aNo, cPub, aPub[5], nI, nT1, nT2, nQty, cCode, total, cOut\nRETURN\n";

// Runs one full conversion in a fresh directory and compares the module, the report and the
// console with the case. The checks are EXPECT, not ASSERT, so one failure still lets the others
// report, and a table loop goes on to its next case.
void RunCase(const Case& c) {
  TempDir dir;
  for (const auto& [name, text] : c.src) dir.Write("src/" + name, text);
  // The wide MAXLINELEN leaves room for the longest expected lines, such as the rewritten GET
  // commands, which the cases spell out as single lines. The case's own settings come last.
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\nMAXLINELEN=250\n" + c.cfg);
  std::filesystem::create_directories(dir / "out");
  testing::RunResult r = RunConverter(dir, {"-p"});
  std::string out = dir.Read("out/" + c.module);
  std::vector<std::string> lines = Lines(out);
  // The error text is printed with the status, because a run that stopped early would otherwise
  // show only as missing output lines.
  EXPECT_EQ(r.status, 0) << c.what << "\n" << r.error;
  EXPECT_TRUE(HasBlock(lines, c.block)) << c.what << "\nexpected lines:\n" << Show(c.block) << "output:\n" << out;
  std::vector<std::string> rep = Lines(r.report);
  // Each report line is looked up as a block of one, so the order of the lines and other lines
  // between them do not matter.
  for (const std::string& l : c.report)
    EXPECT_TRUE(HasBlock(rep, {l})) << c.what << "\nreport line missing: [" << l << "]\nreport:\n" << r.report;
  for (const std::string& t : c.console)
    EXPECT_NE(r.console.find(t), std::string::npos) << c.what << "\nconsole text missing: [" << t
                                                     << "]\nconsole:\n" << r.console;
}

// Builds a report line in fixed columns: label 17 wide, routine 15, module 15, the line number
// right-aligned in 6, a blank, then the comment padded to 25, which makes 79 characters.
// "NON-LOCAL 'FOR' Var." has 20 characters, so five blanks follow it, and the comparison needs
// them. A longer text widens its column instead of being cut.
std::string Rep(const char* label, const char* func, const char* mod, int line, const char* comment) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-17s%-15s%-15s%6d %-25s", label, func, mod, line, comment);
  return buf;
}
// Same columns as Rep, but the label is printed unpadded, so the caller must pass it at full
// width. The labels used here, such as ">PARAM Warning : " and ">TYPE Warning  : ", have 17
// characters including the final blank, which keeps the routine name in the same column as in Rep.
std::string Rep16(const char* label, const char* func, const char* mod, int line, const char* comment) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s%-15s%-15s%6d %-25s", label, func, mod, line, comment);
  return buf;
}

// In the first case the PRIVATE line with nothing to create leaves a line of one blank, while the
// later lines turn into array() assignments. In the second, keep.txt lists b and k2: PUBLIC a[n],
// b, c shrinks to the creation of a and PUBLIC b, PUBLIC x vanishes without leaving a line, and k2
// keeps its dimension. In the third, PARAMETERS is folded into the header, and cTitle, a private
// of Main that Pcalc reads, is added after nA and nB.
TEST(RewriteDeclarations, ArraysHeadersAndPublics) {
  const Case cases[] = {
      {"literal dimensions write nothing, others an array creation",
       {{"MAIN.PRG", "PROCEDURE Main\nPRIVATE a, b[10]\nPRIVATE c, d[n]\nDECLARE e[n+1]\n? a\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {" ", "d := array(  n  ) ", "e := array(  n + 1  ) ", "? a "}},
      {"PUBLIC: array creation, then PUBLIC for the kept publics only",
       {{"MAIN.PRG", "PROCEDURE Main\nPUBLIC a[n], b, c\nPUBLIC x\nPUBLIC k2[10], c\n? a\nRETURN\n"},
        {"KEEP.TXT", ""}},
       "PUBLICFILE=keep.txt\n",
       "MAIN.cl5",
       {"a := array(  n  )", "PUBLIC b", "PUBLIC k2[ 10  ]", "? a "}},
      {"routine headers: full parameter list, amendment comment, trailing comment",
       {{"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE cTitle\nDO Pcalc WITH 1, 2\n? Ftotal()\nRETURN\n"
         "PROCEDURE Pcalc\nPARAMETERS nA, nB\n? cTitle\nRETURN\n"
         "FUNCTION Ftotal && sums\nRETURN 1\n"}},
       "",
       "MAIN.cl5",
       {"PROCEDURE Pcalc( nA, nB, cTitle ) // Amended by TARVEX", "? cTitle ", "RETURN ",
        "FUNCTION Ftotal // sums", "RETURN 1 "}},
  };
  // The loop repeats the steps of RunCase because these conversions also need a publics file,
  // which RunCase has no place for.
  for (const Case& c : cases) {
    Case k = c;
    // The KEEP.TXT entry holds no text that is used. It has to go before the sources are written,
    // or it would land in src/ as one more file; k is a copy because the table is const.
    if (k.src.count("KEEP.TXT")) {
      // The publics file lives in the working directory, not among the sources.
      k.src.erase("KEEP.TXT");
    }
    TempDir dir;
    for (const auto& [name, text] : k.src) dir.Write("src/" + name, text);
    // Written for every case, but only the one whose settings hold PUBLICFILE names it.
    dir.Write("keep.txt", "b\nk2\n");
    dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\nMAXLINELEN=250\n" + k.cfg);
    std::filesystem::create_directories(dir / "out");
    testing::RunResult r = RunConverter(dir, {"-p"});
    std::string out = dir.Read("out/" + k.module);
    EXPECT_EQ(r.status, 0) << k.what << "\n" << r.error;
    EXPECT_TRUE(HasBlock(Lines(out), k.block)) << k.what << "\nexpected lines:\n" << Show(k.block) << "output:\n"
                                               << out;
  }
}

// The IF is still open when FUNCTION Two begins. With TABWIDTH=3 its body line is indented by
// three blanks; the header and the lines after it must return to column 0, so an open block does
// not push the next routine to the right.
TEST(RewriteDeclarations, HeaderStartsAtColumnZeroAfterAnUnclosedBlock) {
  Case c{"a routine header after an IF without ENDIF stands at column 0, as its body does",
         {{"MAIN.PRG", "PROCEDURE Main\nIF x\n? 1\nFUNCTION Two\n? 2\nRETURN 1\n"}},
         "TABWIDTH=3\n",
         "MAIN.cl5",
         {"IF x ", "   ? 1 ", "FUNCTION Two", "? 2 ", "RETURN 1 "}};
  RunCase(c);
}

TEST(RewriteDeclarations, ParamWarnOnHeaderAndCalls) {
  // args is a plain list "1,2,...,20" for the calls and params the names "a1, a2, ..., a20" for
  // the PARAMETERS line, so both sides have the same count.
  std::string args, params;
  for (int n = 1; n <= 20; ++n) {
    args += (n > 1 ? "," : "") + std::to_string(n);
    params += (n > 1 ? ", a" : "a") + std::to_string(n);
  }
  Case c{"PARAMWARN=20: a header with 20 parameters and calls with 20 arguments",
         {{"MAIN.PRG", "PROCEDURE Main\nDO Pbig WITH " + args + "\nDO Pnowhere WITH " + args +
                           "\nRETURN\nPROCEDURE Pbig\nPARAMETERS " + params + "\nRETURN\n"}},
         "PARAMWARN=20\n",
         "MAIN.cl5",
         {},
         {Rep16(">PARAM Warning : ", "Pbig", "MAIN.cl5", 2, "exceeds parameter limit"),
          Rep16(">PARAM Warning : ", "Pnowhere", "MAIN.cl5", 3, "exceeds parameter limit"),
          Rep16(">PARAM Warning : ", "Pbig", "MAIN.cl5", 5, "exceeds parameter limit")},
         {"Warning : Procedure Pbig has 20 parameters\n", "Warning : Procedure Pnowhere has 20 parameters\n"}};
  RunCase(c);
}

// Both round and square brackets must hide their commas. The first call holds 24 commas inside
// f(...), 24 inside a[...] and two at the outer level; counting all 50 would give 51 arguments and
// a false warning.
TEST(RewriteCalls, CommasOfNestedListsDoNotCountAsArguments) {
  std::string inner;
  for (int n = 1; n <= 25; ++n) inner += (n > 1 ? "," : "") + std::to_string(n);
  TempDir dir;
  dir.Write("src/MAIN.PRG", "PROCEDURE Main\nDO Pfar WITH f(" + inner + "), a[" + inner + "], 2\n"
                            "DO Pfar WITH " + inner + "\nRETURN\n");
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\nPARAMWARN=20\n");
  std::filesystem::create_directories(dir / "out");
  testing::RunResult r = RunConverter(dir, {"-p"});
  // Line 2 passes three arguments; only line 3 (25 of them) reaches the limit.
  EXPECT_TRUE(r.report.find(Rep16(">PARAM Warning : ", "Pfar", "MAIN.cl5", 2, "exceeds parameter limit")) ==
                  std::string::npos &&
              r.report.find(Rep16(">PARAM Warning : ", "Pfar", "MAIN.cl5", 3, "exceeds parameter limit")) !=
                  std::string::npos &&
              r.console.find("Warning : Procedure Pfar has 25 parameters\n") != std::string::npos &&
              r.console.find("has 3 parameters") == std::string::npos)
      << "report:\n" << r.report << "console:\n" << r.console;
}

// Guards the recursion over nested argument and index lists: without a depth limit, input like
// this could overflow the stack and end the run instead of giving a module.
TEST(RewriteCalls, DeeplyNestedCallsAreWrittenWithoutExhaustingTheStack) {
  // Each level opens a round and a square bracket, so the innermost nCount stands 40000 brackets
  // deep.
  const int kLevels = 20000;
  std::string nest;
  for (int n = 0; n < kLevels; ++n) nest += "f(a[";
  nest += "nCount";
  for (int n = 0; n < kLevels; ++n) nest += "])";
  TempDir dir;
  dir.Write("src/LIB.PRG", kLib);
  dir.Write("src/MAIN.PRG", "PROCEDURE Main\n? f(nCount), " + nest + "\nRETURN\n");
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\n");
  std::filesystem::create_directories(dir / "out");
  testing::RunResult r = RunConverter(dir, {"-p"});
  std::string out = dir.Read("out/MAIN.cl5");
  // Only square brackets are counted. The source has exactly one pair per level and the rewriting
  // of nCount adds none, so both counts must equal kLevels; a lost or doubled level shows at once.
  size_t open = 0, close = 0;
  for (char ch : out) open += ch == '[', close += ch == ']';
  // The shallow levels are rewritten (the set/get read), the deepest words are written as
  // they stand, every bracket is kept, and the statement is reported.
  EXPECT_TRUE(r.status == 0 && open == kLevels && close == kLevels && out.find("? f( nCount()  ), f( a[") != std::string::npos &&
              r.console.find("\nNesting too deep, written unchanged. Module out/MAIN.cl5 line 2") != std::string::npos &&
              out.find("// End of file") != std::string::npos)
      << "status " << r.status << " brackets " << open << "/" << close << "\n" << r.error << out.substr(0, 3000);
}

// Calls the header rewriting directly, without a conversion, so no routine has been recorded in
// the model when the name is looked up.
TEST(RewriteDeclarations, UnknownRoutineIsAnInternalError) {
  TempDir dir;
  // Declared before the Run, whose channels are given pointers to these strings; locals are
  // destroyed in reverse order, so the strings outlive it.
  std::string con, err;
  tarvx::Run run(dir.path(), Channel(&con), Channel(&err));
  // Splits the statement into the current words, from which RoutineHeader takes the routine name.
  // It has to come before the call.
  run.words.get_words("PROCEDURE Nowhere");
  try {
    // Must throw. If it returns, the next line fails the test; without that the test would pass
    // when no error is raised at all.
    run.pass2->rewrites().RoutineHeader();
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.errnum, FailClass::Internal);
    EXPECT_EQ(e.text, "NULL fun 'Nowhere' modno = 0");
  }
}

// The result starts with a blank and has a blank after each word, so empty brackets still give "
// ". IndexSkip becomes the number of words taken plus one: "n+1, 2" has five words and gives 6,
// empty brackets give 1, and the long index gives 21 for its 20 words.
TEST(RewriteDeclarations, ExtractIndexTakesAtMostTwentyWords) {
  std::string long_index = "x[";
  std::string want = " ";
  // Builds an index of 25 names joined by 24 plus signs. The expected text grows only for the
  // first ten rounds, each adding two words.
  for (int n = 1; n <= 25; ++n) {
    long_index += (n > 1 ? "+" : "") + std::string("a");
    if (n <= 10) want += "a + ";  // the twentieth word is the tenth "+"
  }
  long_index += "]";
  struct Row {
    std::string line;
    // Position of the word to read from, counted from 0: in "x[n+1, 2]" word 0 is x and word 1 the
    // opening bracket.
    int at;
    std::string text;
    int skip;
  } rows[] = {
      {"x[ nSize ]", 1, " nSize ", 2},
      {"x[n+1, 2]", 1, " n + 1 , 2 ", 6},
      {"x[]", 1, " ", 1},
      {long_index, 1, want, 21},  // 49 words between the brackets: the first 20 are taken
      {"x = 1", 1, "", 99},       // not a "[": empty, IndexSkip untouched
  };
  for (const Row& row : rows) {
    // Each row gets its own Run, so no words or IndexSkip carry over from the row before.
    TempDir dir;
    std::string con, err;
    tarvx::Run run(dir.path(), Channel(&con), Channel(&err));
    run.words.get_words(row.line);
    Rewrites& rw = run.pass2->rewrites();
    // 99 is a value that no row's bracket produces, so finding it afterwards proves that
    // ExtractIndex did not write the field.
    run.pass2->IndexSkip = 99;
    std::string got = rw.ExtractIndex(row.at);
    EXPECT_TRUE(got == row.text && run.pass2->IndexSkip == row.skip)
        << "line: " << row.line << "\n got [" << got << "] IndexSkip " << run.pass2->IndexSkip;
  }
}

// A set/get variable is read as nQty() and stored as nQty( value ). A call cannot serve as the
// target of FOR, SUM, MENU TO, ACCEPT and the like, so those use a local of the same name, its
// cover, and a following nQty(nQty) hands the result back. SUM also loads the cover first, and DO
// ... WITH loads it so that the variable can be passed by reference.
TEST(RewriteSetGet, StoreForSumMenu) {
  // STORE serves the plain targets first, whatever their place in the list, and the set/get calls
  // after them. STORE F() TO aPub[2], nQty, b[1] therefore begins with b[ 1 ] := F(  ) and passes
  // b[ 1 ] to the other two, so F runs once. With set/get targets only, the first call stores the
  // value and the next reads it back: nQty( aPub(  2  ) ). SPACE(10), in contrast, is simply
  // written twice.
  const Case cases[] = {
      {"STORE: chained assignment, set/get calls, M->, indexes",
       {{"LIB.PRG", kLib},
        {"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE a, b, cName\nSTORE 1 TO a, b\nSTORE SPACE(10) TO cName, cPub\n"
         "STORE 0 TO aPub[3]\nSTORE \"\" TO M->cName\nSTORE 0 TO x[2], y\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {"a := b := 1 ", "cName := SPACE( 10  )", "cPub( SPACE( 10  ) )", "aPub(  3 , 0  )", "cName := \"\" ",
        "x[ 2 ] := y := 0 ", "RETURN "}},
      // The value is computed once: a value that calls something or reads a target is handed
      // on from the first target; one that does neither is written again.
      {"STORE: a value computed once is handed on",
       {{"LIB.PRG", kLib},
        {"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE a, b\nSTORE a + 1 TO a, nQty\nSTORE nT1 + 1 TO nT1, nT2\n"
         "STORE F() TO aPub[2], nQty, b[1]\nSTORE b * 2 TO a, nQty\nSTORE &cM TO nT1, nT2\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {"a := a + 1 ", "nQty( a )", "nT1( nT1()  + 1  )", "nT2( nT1() )", "b[ 1 ] := F(  )", "aPub(  2 , b[ 1 ] )",
        "nQty( b[ 1 ] )", "a := b * 2 ", "nQty( b * 2  )", "nT1( &cM  )", "nT2( nT1() )", "RETURN "}},
      // Sub's own parameter p may be n passed by reference (DO Sub WITH n): the value reads a
      // variable, so it is handed on from p.
      {"STORE: a value read beside a parameter of the routine is handed on",
       {{"LIB.PRG", kLib},
        {"MAIN.PRG", "PROCEDURE Main\nPRIVATE n\nn = 7\nDO Sub WITH n\nRETURN\n"
                     "PROCEDURE Sub\nPARAMETERS p\nSTORE n - 3 TO p, nQty\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {"PROCEDURE Sub( p, n ) // Amended by TARVEX", "p := n - 3 ", "nQty( p )", "RETURN "}},
      {"STORE: set/get targets only, one of them an element",
       {{"LIB.PRG", kLib}, {"MAIN.PRG", "PROCEDURE Main\nSTORE F() TO aPub[2], nQty\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {"aPub(  2 , F(  ) )", "nQty( aPub(  2  ) )", "RETURN "}},
      {"FOR on a set/get counter runs on the cover local and hands it back",
       {{"LIB.PRG", kLib},
        {"MAIN.PRG", "PROCEDURE Main\nPRIVATE j\nFOR nI = 1 TO 10\nFOR j = 1 TO 2\nNEXT\n? nI\nNEXT nI\n"
                     "FOR j = 1 TO 2\nNEXT\nRETURN\n"}},
       "",
       "MAIN.cl5",
       // Handed back at the top of the body and after the loop; the inner loop's NEXT hands
       // nothing back; «NEXT nI» names the cover local.
       {"for nI := 1 TO 10 ", "nI(nI)", "FOR j := 1 TO 2 ", "NEXT ", "? nI() ", "NEXT nI ", "nI(nI)",
        "FOR j := 1 TO 2 ", "NEXT ", "RETURN "},
       {Rep("nI", "Main", "MAIN.cl5", 3, "NON-LOCAL 'FOR' Var.")},
       {"\nNon-local For Var. 'nI'. Function Main line 3"}},
      {"SUM fetches and hands back every set/get target; MENU TO only hands back",
       {{"LIB.PRG", kLib},
        {"MAIN.PRG", "PROCEDURE Main\nSUM nAmt TO nT1, nT2 FOR lFlag\nMENU TO nT1\nMENU TO M->nT2\n"
                     "SUM nAmt TO M->nT1 FOR M->nT1 > 0\nSUM nAmt TO nT1, total\nMENU TO total\nRETURN\n"}},
       "",
       "MAIN.cl5",
       // A target named like a command word (TOTAL) is a target like any other.
       {"nT1 := nT1()", "nT2 := nT2()", "SUM nAmt TO nT1 , nT2 FOR lFlag ", "nT1(nT1)", "nT2(nT2)",
        "MENU TO nT1 ", "nT1(nT1)", "MENU TO nT2 ", "nT2(nT2)", "nT1 := nT1()", "SUM nAmt TO nT1 FOR nT1 > 0 ",
        "nT1(nT1)", "nT1 := nT1()", "total := total()", "SUM nAmt TO nT1 , total ", "nT1(nT1)", "total(total)",
        "MENU TO total ", "total(total)", "RETURN "}},
      {"DO ... WITH passes a set/get variable given alone through its cover local",
       {{"LIB.PRG", kLib},
        {"MAIN.PRG", "PROCEDURE Main\nDO Two WITH nCount, nCount + 1, M->nQty, nCount\nDO Two WITH nQty + 1\n"
                     "RETURN\nPROCEDURE Two\nPARAMETERS a, b, c, d\nRETURN\n"}},
       "",
       "MAIN.cl5",
       // Loaded once, passed as the local (by reference), handed back after the call; an
       // expression and M->nQty go by value, as nQty() does.
       {"local nCount", "nCount := nCount()", "DO Two WITH nCount, nCount()  + 1, nQty() , nCount ",
        "nCount(nCount)", "DO Two WITH nQty()  + 1 ", "RETURN "}},
      {"ACCEPT, INPUT, WAIT and SAVE SCREEN store into the cover local of a set/get target and hand it back",
       {{"LIB.PRG", kLib},
        {"MAIN.PRG",
         "PROCEDURE Main\nACCEPT \"Name\" TO cPub\nINPUT \"N\" TO nT1\nWAIT \"k\" TO cCode\n"
         "SAVE SCREEN TO nT2\nACCEPT TO M->nQty\nDO Sub\nRETURN\n"
         "PROCEDURE Sub\nPRIVATE cPub\nACCEPT TO cPub\nMENU TO M->cPub\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {"// These locals cover set/get variables where lvalues are needed", "local cPub, nT1, cCode, nT2, nQty",
        "ACCEPT \"Name\" TO cPub ", "cPub(cPub)", "INPUT \"N\" TO nT1 ", "nT1(nT1)", "WAIT \"k\" TO cCode ",
        "cCode(cCode)", "SAVE SCREEN TO nT2 ", "nT2(nT2)", "ACCEPT TO nQty ", "nQty(nQty)", "DO Sub", "RETURN ",
        // A private named like the public is no set/get variable.
        "PROCEDURE Sub", "local cPub", " ", "ACCEPT TO cPub ", "MENU TO cPub ", "RETURN "}},
      {"a caller's variable read only in a STORE value is passed",
       {{"MAIN.PRG", "PROCEDURE Main\nPRIVATE cA\ncA = \"x\"\nDO Sub\nRETURN\n"
                     "PROCEDURE Sub\nPRIVATE cB\nSTORE cA + \"y\" TO cB\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {"DO Sub WITH cA", "// Call amended", "RETURN ", "PROCEDURE Sub( cA ) // Amended by TARVEX", "local cB", " ",
        "cB := cA + \"y\" "}},
      {"a STORE without TO is written word by word",
       {{"MAIN.PRG", "PROCEDURE Main\nSTORE 5\nRETURN\n"}}, "", "MAIN.cl5", {"STORE 5 ", "RETURN "}},
  };
  for (const Case& c : cases) RunCase(c);
}

// The same words are used here as commands, variables and functions. In SET FILTER TO filter the
// first is a command word and the second a read, hence filter(); after ALIAS it is a name and
// stays. The procedure at reads cTitle, so a DO of it needs an added argument, but the function
// call AT("a", "bab") must not receive one.
TEST(RewriteReferences, ReservedNamesAndCommandWords) {
  // Of the three publics, row and Subs must stay PUBLIC and filter must not, so one module shows
  // both outcomes.
  const char* lib = "PROCEDURE Lib\nPUBLIC row, filter, Subs\nrow = 1\nRETURN\n";
  const char* main =
      "PROCEDURE Main\nPRIVATE cTitle\nrow = row + 1\n? filter, subs\nSET FILTER TO\nSET FILTER TO filter\n"
      "USE (cTitle) ALIAS filter\nx = AT(\"a\", \"bab\")\nDO at\nRETURN\n"
      "PROCEDURE at\n? cTitle\nRETURN\n";
  // Both cases convert the same two sources; the first looks at the module that owns the publics,
  // the second at the one that uses them.
  const Case cases[] = {
      {"a public named like a function of the compiler stays PUBLIC",
       {{"LIB.PRG", lib}, {"MAIN.PRG", main}},
       "",
       "LIB.cl5",
       {"PUBLIC row, Subs", "row := 1 ", "RETURN "},
       {Rep("row", "Lib", "LIB.PRG", 2, "Reserved name kept PUBLIC"),
        Rep("Subs", "Lib", "LIB.PRG", 2, "Reserved name kept PUBLIC")}},
      {"uses of it are unchanged; command words are no references; AT() is never amended",
       {{"LIB.PRG", lib}, {"MAIN.PRG", main}},
       "",
       "MAIN.cl5",
       {"row := row + 1 ", "? filter() , subs ", "SET FILTER TO ", "SET FILTER TO filter() ",
        "USE( cTitle  )ALIAS filter ", "x := AT( \"a\", \"bab\"  )"}},
  };
  for (const Case& c : cases) RunCase(c);
  // A block can only say what is present. That no set/get function is written for row and Subs
  // needs a search over the whole module, hence one more conversion of the same sources.
  TempDir dir;
  dir.Write("src/LIB.PRG", lib);
  dir.Write("src/MAIN.PRG", main);
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\n");
  std::filesystem::create_directories(dir / "out");
  RunConverter(dir, {"-p"});
  const std::string out = dir.Read("out/LIB.cl5");
  EXPECT_NE(out.find("FUNCTION filter( xNewVal )"), std::string::npos) << out;
  EXPECT_EQ(out.find("FUNCTION row("), std::string::npos) << out;
  EXPECT_EQ(out.find("FUNCTION Subs("), std::string::npos) << out;
}

// TYPE looks a name up at run time and so cannot see a local or a static. Once PRIVATE a has
// become a local, TYPE("a") would answer "U" for a variable that exists; valtype( a ) asks the
// variable itself. For zz, which nothing declares, TYPE must stay, as valtype( zz ) would fail at
// run time when zz does not exist.
TEST(RewriteReferences, TypeOfANameSeesWhatTheOutputDeclares) {
  const char* main =
      "PROCEDURE Main\nPARAMETERS p\nPRIVATE a\nDO Sub\n"
      "? TYPE(\"a\"), TYPE('p'), TYPE(\"nCount\"), TYPE(\"M->a\"), TYPE(\"zz\")\n"
      "? TYPE(\"a[1]\"), TYPE(\"zz + 1\")\nRETURN\n"
      "PROCEDURE Sub\n? TYPE(\"a\")\nRETURN\n";
  // Within its own module a public is reached directly, so the expected text is valtype( nOwn )
  // and not valtype( nOwn() ).
  const char* own = "PROCEDURE Own\nPUBLIC nOwn\nSTATIC sOwn\n? TYPE(\"nOwn\"), TYPE(\"sOwn\")\nRETURN\n";
  const Case cases[] = {
      {"a local, parameter or set/get variable becomes valtype; a name declared nowhere keeps TYPE; "
       "the name in TYPE's string is read, so the caller's private is passed to Sub",
       {{"LIB.PRG", kLib}, {"MAIN.PRG", main}},
       "",
       "MAIN.cl5",
       {"DO Sub WITH a", "// Call amended",
        "? valtype( a ) , valtype( p ) , valtype( nCount() ) , valtype( a ) ,  TYPE( \"zz\"  )",
        // An expression keeps TYPE; a report line when it names a local.
        "?  TYPE( \"a[1]\"  ),  TYPE( \"zz + 1\"  )", "RETURN ", "PROCEDURE Sub( a ) // Amended by TARVEX",
        "? valtype( a ) "},
       {Rep16(">TYPE Warning  : ", "Main", "MAIN.cl5", 6, "TYPE cannot see locals")},
       {"\nTYPE cannot see 'a'. Function Main line 6"}},
      {"the module's own public and static are statics of 5.x",
       {{"OWN.PRG", own}},
       "",
       "OWN.cl5",
       {"? valtype( nOwn ) , valtype( sOwn ) "}},
  };
  for (const Case& c : cases) RunCase(c);
  // The expression that names no local draws no report line.
  TempDir dir;
  // In the table above, a[1] and zz + 1 share a source line, so its report line cannot show which
  // of them caused it. Here the second stands alone, and the report must hold no TYPE entry
  // whatsoever.
  dir.Write("src/MAIN.PRG", "PROCEDURE Main\n? TYPE(\"zz + 1\")\nRETURN\n");
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\n");
  std::filesystem::create_directories(dir / "out");
  EXPECT_EQ(RunConverter(dir, {"-p"}).report.find(">TYPE"), std::string::npos);
}

// The same public appears in both statements. Writing cOut() after SET PRINTER TO would change the
// literal file name, whereas RESTORE SCREEN FROM needs the variable's value and so the call.
TEST(RewriteReferences, FileNameIsNoSetGetRead) {
  Case c{"SET PRINTER TO names a file; RESTORE SCREEN FROM a variable",
         {{"LIB.PRG", kLib}, {"MAIN.PRG", "PROCEDURE Main\nSET PRINTER TO cOut\nRESTORE SCREEN FROM cOut\nRETURN\n"}},
         "",
         "MAIN.cl5",
         {"SET PRINTER TO cOut ", "RESTORE SCREEN FROM cOut() ", "RETURN "}};
  RunCase(c);
}

// Only an = that follows the target at the start of a statement assigns. In x = nCount = 5 the
// first becomes := and the second stays a comparison, so nCount is read; IF nCount = 5 and DELETE
// FOR nCount = 1 are reads too. An element of aList is stored with the index first and the value
// second, aList(  2 , 0  ), while aNo()[ 2  ] := 1 changes the returned array in place.
TEST(RewriteReferences, SetGetReadsAndAssignments) {
  Case c{"reads and assignments of set/get scalars and arrays",
         {{"LIB.PRG", kLib},
          {"MAIN.PRG",
           "PROCEDURE Main\nPRIVATE x\n? nCount\nnCount = 5\nnCount := 6\nIF nCount = 5\nENDIF\nx = nCount\n"
           "? nCount = 5\nDELETE FOR nCount = 1\nx = nCount = 5\nM->nCount = 5\n? M->nCount = 5\n"
           "? aList[2]\naList[2] = 0\nx := aList\n? aNo[2]\naNo[2] = 1\n? M->x\n? CUST->NAME\nRETURN\n"}},
         "",
         "MAIN.cl5",
         {"? nCount() ", "nCount( 5  )", "nCount( 6  )", "IF nCount()  = 5 ", "ENDIF ", "x := nCount() ",
          "? nCount()  = 5 ", "DELETE FOR nCount()  = 1 ", "x := nCount()  = 5 ", "nCount( 5  )",
          "? nCount()  = 5 ",
          "? aList( 2  )", "aList(  2 , 0  )", "x := aList() ", "? aNo()[ 2  ]", "aNo()[ 2  ] := 1 ", "? x ",
          "? CUST->NAME ", "RETURN "}};
  RunCase(c);
}

// An operator on a set/get variable stores through its function, which hands back the value it
// had: that is the value of «x++»; where the new value is read, the store is followed by a read.
TEST(RewriteReferences, OperatorsOnSetGetVariables) {
  // With nCount at 5, ? nCount++ needs one call, nCount( 6 ), which returns 5. For x := ++nCount
  // the list ( nCount( 6 ), nCount() ) yields its last item, 6. The right side of a compound
  // assignment gets parentheses when it has an operator of its own: nCount *= n + 1 with nCount 3
  // and n 2 must give 3 * ( 2 + 1 ) = 9, not 3 * 2 + 1 = 7. The private n keeps its ++.
  Case c{"++, -- and the compound assignments on set/get scalars and arrays",
         {{"LIB.PRG", kLib},
          {"MAIN.PRG",
           "PROCEDURE Main\nPRIVATE x, n\nnCount++\n--nCount\nnCount -= 2\nnCount *= n + 1\n"
           "nCount ^= 2 && note\n? nCount++\nx := ++nCount\nM->nCount--\naList[2]++\n? --aList[n], 1\n"
           "aNo[2] += 3\n? aNo[2]++\nx := (nCount += 2) + 1\n? nCount %= 3, F(nCount /= 2)\nn++\nRETURN\n"}},
         "",
         "MAIN.cl5",
         {"nCount( nCount() + 1 )", "nCount( nCount() - 1 )", "nCount( nCount() - 2  )",
          "nCount( nCount() * ( n + 1  ) )", "nCount( nCount() ^ 2  ) // note", "? nCount( nCount() + 1 )",
          "x :=( nCount( nCount() + 1 ), nCount() )", "nCount( nCount() - 1 )", "aList(  2 , aList( 2  ) + 1 )",
          "?( aList(  n , aList( n  ) - 1 ), aList( n  ) ), 1 ",
          // An element of the array that a function returns is changed in place.
          "aNo()[ 2  ] += 3 ", "? aNo()[ 2  ] ++ ", "x :=( ( nCount( nCount() + 2  ), nCount() ) ) + 1 ",
          "? ( nCount( nCount() % 3 ), nCount() ), F( ( nCount( nCount() / 2  ), nCount() ) )", "n ++ ",
          "RETURN "}};
  RunCase(c);
}

// Builds the smallest table file the field lookup needs: a 32-byte header, one 32-byte descriptor
// per field and the carriage return that ends the list. There are no records, and the header's
// counts and lengths stay zero.
std::string Dbf(const std::vector<std::string>& fields) {
  std::string b(32, '\0');
  b[0] = 3;
  for (const std::string& f : fields) {
    // Starts as 32 zero bytes; the name replaces as many bytes as it has, so the size is unchanged
    // and a zero follows the name. Names must stay within ten characters, since byte 11 holds the
    // field type.
    std::string d(32, '\0');
    d.replace(0, f.size(), f);
    d[11] = 'C';
    b += d;
  }
  b += '\r';
  return b;
}

// A name found among the table's fields gets FIELD-> in front of it, except where it is no field
// reference: the file name in USE NAME stays, and M->NAME is a memory variable, so it loses M->
// and gains no alias.
TEST(RewriteReferences, ForceAlias) {
  TempDir dir;
  dir.Write("src/MAIN.PRG",
            "PROCEDURE Main\nPRIVATE x\n? NAME\n? UPPER(name)\nUSE NAME\nREPLACE NAME WITH x, CITY WITH 1\n"
            "? M->NAME\nRETURN\n"
            "PROCEDURE Two\nPRIVATE CITY\n? CITY, LEN(CITY)\nREPLACE F1 WITH aPub[1], F2 WITH 0\nRETURN\n"
            "PROCEDURE Three\nREPLACE NEXT 1 NAME WITH 2\nREPLACE REST CITY WITH 1, F1 WITH 2\n"
            "REPLACE RECORD 5 NAME WITH 3\nREPLACE RECORD WITH 4\nRETURN\n");
  // aPub must belong to another module so that aPub[1] becomes a call inside the REPLACE list. The
  // comma after it still separates two fields, and F2 has to be recognised as the next one.
  dir.Write("src/LIB.PRG", "PROCEDURE Lib\nPUBLIC aPub[5]\nRETURN\n");
  // RECORD is listed as a field to make REPLACE RECORD ambiguous: before 5 NAME it is a scope
  // word, before WITH it is the field.
  dir.Write("db/CUST.DBF", Dbf({"NAME", "CITY", "F1", "F2", "RECORD"}));
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\nDATABASEDIR=db\nFORCEALIAS=YES\nMAXLINELEN=250\n");
  std::filesystem::create_directories(dir / "out");
  testing::RunResult r = RunConverter(dir, {"-p"});
  std::string out = dir.Read("out/MAIN.cl5");
  std::vector<std::string> block = {"? FIELD->NAME ", "? UPPER( FIELD->name  )", "USE NAME ",
                                    "REPLACE  FIELD->NAME WITH x,  FIELD->CITY WITH 1 ", "? NAME ", "RETURN ",
                                    // A private named like a field is aliased too, in its source case;
                                    // the set/get element leaves the comma at bracket depth 0.
                                    "PROCEDURE Two", "local CITY", " ", "? FIELD->CITY , LEN( FIELD->CITY  )",
                                    "REPLACE  FIELD->F1 WITH aPub( 1  ),  FIELD->F2 WITH 0 ", "RETURN ",
                                    // Scope words are never fields, even a field named RECORD, unless
                                    // WITH follows them.
                                    "PROCEDURE Three", "REPLACE NEXT 1 FIELD->NAME WITH 2 ",
                                    "REPLACE REST FIELD->CITY WITH 1,  FIELD->F1 WITH 2 ",
                                    "REPLACE RECORD 5 FIELD->NAME WITH 3 ", "REPLACE  FIELD->RECORD WITH 4 ",
                                    "RETURN "};
  EXPECT_TRUE(HasBlock(Lines(out), block)) << "expected:\n" << Show(block) << "output:\n" << out << r.error;
}

// GET edits a variable in place, so the cover local stands in for the set/get variable. It is
// loaded before the command and again in WHEN, when the field is entered, and VALID stores it when
// the field is left. RANGE and the statement's own VALID are joined after the store with .and.,
// which works from left to right, so EMPTY( cCode() ) sees the new value. For 12 typed under RANGE
// 1, 10, CheckRange is handed 12, 1 and 10.
TEST(RewriteGet, GetOnSetGetVariables) {
  const char* main =
      "PROCEDURE Main\n@ 1, 1 GET nQty\n@ 1, 1 GET nQty RANGE 1, 10\n"
      "@ 5, 10 SAY \"Code\" GET cCode PICTURE \"@!\" VALID !EMPTY(cCode)  && check\n@ 1, 1 GET M->nQty\nRETURN\n";
  // Expected twice in the first case, for GET nQty and for GET M->nQty: the prefix must make no
  // difference to the result.
  const std::string plain = "@ 1, 1  GET nQty  WHEN { || nQty := nQty(), .t. }  VALID { ||  nQty( nQty ) != NIL }";
  const Case cases[] = {
      {"the three forms of the closing clauses",
       {{"LIB.PRG", kLib}, {"MAIN.PRG", main}},
       "",
       "MAIN.cl5",
       {"// GET command amended to ...", "nQty := nQty()", plain, "// GET command amended to ...",
        "nQty := nQty()",
        "@ 1, 1  GET nQty  WHEN { || nQty := nQty(), .t. }  valid { || nQty( nQty ) != NIL .and. CheckRange( nQty, "
        "1, 10  ) }",
        "// GET command amended to ...", "cCode := cCode()",
        "@ 5, 10  SAY \"Code\"  GET cCode PICTURE \"@!\"  WHEN { || cCode := cCode(), .t. }  valid { || cCode( cCode ) "
        "!= NIL .and.  ! EMPTY( cCode()  ) }",
        "// GET command amended to ...", "nQty := nQty()", plain, "RETURN "}},
      {"KEYCASE=LOWER cases the clause keywords",
       {{"LIB.PRG", kLib}, {"MAIN.PRG", "PROCEDURE Main\n@ 1, 1 GET nQty\nRETURN\n"}},
       "KEYCASE=LOWER\n",
       "MAIN.cl5",
       {"// GET command amended to ...", "nQty := nQty()",
        "@ 1, 1  get nQty  when { || nQty := nQty(), .t. }  valid { ||  nQty( nQty ) != NIL }", "return "}},
      {"a GET of a private is written word by word",
       {{"LIB.PRG", kLib}, {"MAIN.PRG", "PROCEDURE Main\nPRIVATE nQty\n@ 1, 1 GET nQty\nRETURN\n"}},
       "",
       "MAIN.cl5",
       {"@ 1, 1 GET nQty ", "RETURN "}},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(RewriteMacro, MacroCommandsAndReports) {
  // SET FILTER keeps its macro (a condition); SET COLOR takes a colour, as text. A lone macro
  // of a set/get variable reads it through its function.
  Case c{"macros of the macro commands become string expressions",
         {{"LIB.PRG", kLib},
          {"MAIN.PRG",
           "PROCEDURE Main\nPRIVATE cFile, cCond, cVar, cPath, cColor\nUSE &cFile\nSET FILTER TO &cCond\n? &cVar\n"
           "ERAS &cFile\nCOPY TO &cFile.dbf\nSET INDEX TO &cNtx\nUSE &cPath&cFile\nUSE &cPub\n? \"a&b\"\n"
           "SET COLOR TO &cColor\nSET COLOUR TO &cColor\nSET FILTER TO &cPub\n? &cPub., &cFile\nRETURN\n"}},
         "FLAGMACROS=YES\n",
         "MAIN.cl5",
         {"USE  ( cFile ) ", "SET FILTER TO &cCond ", "? &cVar ", "ERAS  ( cFile ) ",
          "COPY TO  ( cFile + \"dbf\" ) ", "SET INDEX TO &cNtx ", "USE  ( cPath  + cFile ) ", "USE  ( cPub() ) ",
          "? \"a&b\" ", "SET COLOR TO  ( cColor ) ", "SET COLOUR TO  ( cColor ) ", "SET FILTER TO &( cPub() ) ",
          "? &( cPub() ) , &cFile ", "RETURN "},
         {Rep16(">MACRO Warning : ", "&cFile", "MAIN.cl5", 3, "Replaced macro"),
          Rep16(">MACRO Warning : ", "&cCond", "MAIN.cl5", 4, "Ignored macro"),
          Rep16(">MACRO Warning : ", "&cVar", "MAIN.cl5", 5, "Ignored macro"),
          Rep16(">MACRO Warning : ", "&cNtx", "MAIN.cl5", 8, "Ignored macro"),
          Rep16(">MACRO Warning : ", "&cColor", "MAIN.cl5", 12, "Replaced macro"),
          Rep16(">MACRO Warning : ", "&cPub", "MAIN.cl5", 14, "Replaced macro")},
         {"\nLeft macro '&cCond' Module ", "\nLeft macro '&cVar' Module "}};
  RunCase(c);
}

// A private that a macro keeps a memory variable is written back by PRIVATE, with its
// dimension, and declared MEMVAR, without it; a parameter so kept puts all the parameters,
// added ones too, into PARAMETERS (which declares them: no MEMVAR for them).
TEST(RewriteMacro, KeptMemvarsDeclared) {
  // A macro inside a string is resolved by name at run time, and a local has no name then, so
  // cName, aK and aL must stay memory variables while a and b become locals. PRIVATE creates aK
  // and aL itself; only the local b needs array(). For "&p2" the header loses its list and
  // PARAMETERS declares p1, p2 and the added a. With TREEARGS=NO nothing is passed: nT becomes a
  // static of the module and DO Sub stays bare.
  const Case cases[] = {
      {"PRIVATE write-back beside LOCAL and array creations; PARAMETERS for a formal parameter",
       {{"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE a, cName, aK[nMax], b[n], aL[3]\n? \"&cName &aK &aL\", a, b\nx = Fx(1, 2)\n"
         "RETURN\nFUNCTION Fx(p1, p2)\n? \"&p2\", a\nRETURN 1\n"}},
       "",
       "MAIN.cl5",
       {"PROCEDURE Main", "local a, b", "memvar cName, aK, aL", "PRIVATE cName, aK[ nMax  ], aL[ 3  ]",
        "b := array(  n  ) ",
        "? \"&cName &aK &aL\", a, b ", "x := Fx( 1, 2 , @a )", "RETURN ", "FUNCTION Fx", "PARAMETERS p1, p2, a",
        "? \"&p2\", a "}},
      {"TREEARGS=NO: the kept private is no inherited static",
       {{"MAIN.PRG", "PROCEDURE Main\nPRIVATE cName, nT\nDO Sub\nRETURN\nPROCEDURE Sub\n? \"&cName\", nT\nRETURN\n"}},
       "TREEARGS=NO\n",
       "MAIN.cl5",
       {"// nT ", "// The following statics were declared 'PUBLIC' in the S87 code", "// OR were inherited.",
        "// If they are used outside this module there",
        "// will be a set/get function with the same name as the var in this module", "static nT",
        "PROCEDURE Main", "memvar cName", "PRIVATE cName ", "DO Sub"}},
  };
  for (const Case& c : cases) RunCase(c);
}

// Tests the conversion of a single word. In "&cA.b.c&cB" the first full stop ends cA and is
// dropped, the second is ordinary text, and the & starts the next name, giving cA + "b.c" + cB.
// Text before the first macro becomes a leading string, as in "c:\data\".
TEST(RewriteMacro, MacroToStrTable) {
  struct Row {
    const char* word;
    // Empty in the rows that leave the letters as written. UPPER changes the literal text as well
    // as the variable name: "pre&cFile" gives "PRE" + CFILE.
    const char* wordcase;
    const char* expected;
  } rows[] = {
      {"&cFile", "", "( cFile )"},
      {"c:\\data\\&cFile", "", "( \"c:\\data\\\" + cFile )"},
      {"&cPath&cFile", "", "( cPath  + cFile )"},
      {"&cFile.dbf", "", "( cFile + \"dbf\" )"},
      // The full stop after the terminating one is text: the extension keeps its dot.
      {"&cFile..DBF", "", "( cFile + \".DBF\" )"},
      {"FC&wn..NTX", "", "( \"FC\" + wn + \".NTX\" )"},
      {"&cA.b.c&cB", "", "( cA + \"b.c\"  + cB )"},
      {"&cPub", "", "( cPub() )"},
      {"&cA,x.txt", "", "( cA + \"txt\" )"},
      {"pre&cFile", "UPPER", "( \"PRE\" + CFILE )"},
      {"&a\x01x&c", "", "( a  + c )"},  // a control character ends the name and is passed over
      // An operator character, held only by a file name written as one word, ends the name;
      // the text from it to the next macro is literal, full stops included.
      {"&cDir/T.dbf", "", "( cDir + \"/T.dbf\" )"},
      {"&cDir/&cFile.ntx", "", "( cDir + \"/\"  + cFile + \"ntx\" )"},
      {"x/&cF", "", "( \"x/\" + cF )"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    std::string con, err;
    tarvx::Run run(dir.path(), Channel(&con), Channel(&err));
    // Records cPub as a public owned by module 3, which is what makes the &cPub row expect a call,
    // cPub(), where the other names are used directly.
    run.model.AddToVarList("cPub", run.model.PublicList)->module = 3;
    run.cases.Choose("", row.wordcase);
    // Provides a statement with a word at position 1 to overwrite. The table's word is put there
    // directly, not split from a line, so a row such as "&cDir/T.dbf" stays one word.
    run.words.get_words("USE x");
    Rewrites& rw = run.pass2->rewrites();
    int n = 1;
    std::string w(row.word);
    // The letter case has to be applied before the word is put in place, because MacroToStr works
    // on the stored word.
    run.cases.SetCase(w);
    run.words.SetWord(1, w);
    std::string got = rw.MacroToStr(n);
    EXPECT_EQ(got, row.expected) << "macro word: " << row.word;
  }
}

// Added arguments must land after the routine's own parameters, so a short call is filled with
// empty places: Pcalc takes nA and nB, and DO Pcalc WITH 1 becomes WITH 1 , , cTitle. In WITH f(a,
// b), c the comma inside f is not counted, so two arguments are found and nothing is filled. CALL
// is written as DO, and DO WHILE must not be mistaken for a call.
TEST(RewriteCalls, DoCallAndFunctionAmendments) {
  // Each routine reads one name it does not declare, cTitle or aData, which is what causes the
  // added parameter.
  const char* calc =
      "PROCEDURE Pcalc\nPARAMETERS nA, nB\n? cTitle\nRETURN\n"
      "FUNCTION Ftotal\nPARAMETERS nX\n? aData\nRETURN nX\n"
      "PROCEDURE Psub\n? cTitle\nRETURN\n";
  // The callers differ in what they can pass. Main has cTitle and aData and passes them on. Pother
  // has no cTitle, so NIL holds its place. Fmain has a private of its own and passes it as
  // @cTitle, where Main's DO calls pass it bare; function calls such as Ftotal use @ in Main too.
  // Plain is defined nowhere, so its call stays as it is.
  const char* main =
      "PROCEDURE Main\nPRIVATE cTitle, aData\nDO Pcalc WITH 1, 2\nDO Pcalc WITH 1\nDO Pcalc\n"
      "x = Ftotal(5)\nx = Ftotal()\nCALL Pcalc\nDO WHILE .T.\nENDDO\nDO Psub\nDO Plain WITH 1\nRETURN\n"
      "PROCEDURE Pother\nDO Psub\nRETURN\n"
      "FUNCTION Fmain\nPRIVATE cTitle\nDO Pcalc WITH f(a, b), c\nDO Pcalc WITH 1, 2 // two\n"
      "DO Pcalc WITH 1 && one\nRETURN 1\n";
  Case c{"DO, CALL and function calls with added parameters",
         {{"CALC.PRG", calc}, {"MAIN.PRG", main}},
         "",
         "MAIN.cl5",
         {"DO Pcalc WITH 1, 2 , cTitle", "// Call amended", "DO Pcalc WITH 1 , , cTitle", "// Call amended",
          "DO Pcalc WITH , , cTitle", "// Call amended", "x := Ftotal( 5 , @aData )", "x := Ftotal( , @aData )",
          "DO Pcalc WITH , , cTitle", "// Call amended", "DO WHILE .T. ", "ENDDO ", "DO Psub WITH cTitle",
          "// Call amended", "DO Plain WITH 1 ", "RETURN ", "PROCEDURE Pother", "DO Psub WITH  NIL",
          "// Call amended", "RETURN ", "FUNCTION Fmain", "local cTitle", " ",
          "DO Pcalc WITH f( a, b  ), c , @cTitle", "// Call amended",
          // The added arguments go before a trailing comment, which is kept after them.
          "DO Pcalc WITH 1, 2 , @cTitle // two", "// Call amended", "DO Pcalc WITH 1 , , @cTitle // one",
          "// Call amended"}};
  RunCase(c);
}

}  // namespace
}  // namespace tarvx
