/*
 * Checks how the formatter spaces words, wraps lines, indents and collects module text, and
 * compares AppendFormatV with the C library's vsnprintf. Most tests append text to the line under
 * construction, end it with NewLine and compare ModuleText, because text reaches the module only
 * when a line is ended or wrapped. Spacing and indentation tests read LineBuff directly instead.
 * Limits such as TabWidth and MaxLineLen are set in run.cfg during a test and apply to the calls
 * that follow.
 */
#include "pass2/formatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "core/channels.h"
#include "core/run.h"
#include "core/test_support.h"

namespace tarvx {
namespace {

// googletest builds a new fixture for each test, so casing choices, limits and indentation set in
// one test do not reach the next. Within a test they persist, and loops over cases must reset the
// state themselves.
class FormatterTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, not in the order written here: dir, console and
  // error must be declared before run, which uses them, and run before f, which takes run and its
  // word store.
  FormatterTest() : run(dir.path(), Channel(&console), Channel(&error)), f(run, run.words) { f.StartModule(false); }

  // Puts prev, word and next into the word store and formats the middle one.
  std::string Format(const std::string& prev, const std::string& word, const std::string& next) {
    // Three placeholder words are read first so that positions 0 to 2 exist; SetWord then replaces
    // them. The values under test thus bypass the word splitting, and an empty string can stand
    // for a missing neighbour.
    run.words.Clear();
    run.words.get_words("a b c");
    run.words.SetWord(0, prev);
    run.words.SetWord(1, word);
    run.words.SetWord(2, next);
    // Without this the buffer would still hold the word of the previous call, and LineBuff would
    // not be the result of one word alone.
    f.Clear();
    f.FormatWord(1);
    return f.LineBuff;
  }

  testing::TempDir dir;
  std::string console, error;
  tarvx::Run run;
  Formatter f;
};

TEST_F(FormatterTest, WordSpacingRules) {
  struct Case {
    const char* prev;
    const char* word;
    const char* next;
    const char* out;
  } cases[] = {
      {"x", "alias", "->", "alias"},       // 1
      {"1", "10", "->", "10"},             // 1 before the digit rule
      {"a", "->", "b", "->"},              // 2
      {"->", "fld", "+", "fld "},          // 3 before rule 15
      {"", "obj", ":", "obj"},             // 4
      {"obj", ":", "m", ":"},              // 5
      {":", "m", "(", "m "},               // 6 before rule 15
      {"(", "-", "1", "-"},                // 7
      {",", "-", "b", "-"},                // 7
      {"a", "-", "b", " - "},              // 7
      {"n", "--", "", " -- "},             // "--" and "-=" whole, not a minus
      {"(", "--", "n", " -- "},
      {"n", "-=", "2", " -= "},
      {"(", "-=", "1", " -= "},
      {"f", "(", "x", "( "},               // 8
      {"f", "(", ")", "("},                // 8
      {"=", "10", "x", "10 "},             // 9
      {"(", "10", ",", "10"},              // 9
      {"*", "*", "2", "* "},               // 10
      {"a", "*", "*", " *"},               // 11
      {"a", "+", "b", " + "},              // 12
      {"a", ">=", "b", " >= "},            // 12
      {"a", "$", "b", " $ "},              // 12
      {"", "!", "b", " ! "},               // 12
      {"a", "#", "b", " # "},              // 12
      {"", "@", "5", "@ "},                // 13
      {"a", ",", "b", ", "},               // 14
      {"", "name", "(", "name"},           // 15
      {"", "arr", "[", "arr"},             // 15
      {")", "x", "+", " x"},               // 15 after ")"
      {"a", "x", "%", "x"},                // 15
      {"", "name", "", "name "},           // 16
      {"", "'it''s'", "", "'it''s' "},     // 16, a string
  };
  // The rule numbers beside the cases also give precedence: "fld" after "->" and before "+"
  // becomes "fld " by rule 3, although rule 15 would leave out the blank.
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.prev, c.word, c.next), c.out)
        << "prev «" << c.prev << "» word «" << c.word << "» next «" << c.next << "»";
  }
}

TEST_F(FormatterTest, FormatWordCasesTheWordInPlace) {
  run.cases.Choose("UPPER", "LOWER");
  EXPECT_EQ(Format("", "if", "x"), "IF ");
  // The store itself now holds "IF", so code that reads the word after it was formatted sees the
  // new case, not the source's.
  EXPECT_EQ(run.words.Word(1), "IF");
  EXPECT_EQ(Format("if", "CustNo", ""), "custno ");
  // A quoted string keeps its letters whatever casing is chosen, since changing them would change
  // the program's data.
  EXPECT_EQ(Format("", "\"Keep\"", ""), "\"Keep\" ");
}

TEST_F(FormatterTest, CallWithTwoArgumentsWordByWord) {
  run.words.Clear();
  run.words.get_words("Fn( a1, a2 )");
  ASSERT_EQ(run.words.wcount, 6);
  f.Clear();
  for (int k = 0; k < run.words.wcount; ++k) f.FormatWord(k);
  EXPECT_EQ(f.LineBuff, "Fn( a1, a2 ) ");
  run.words.Clear();
  run.words.get_words("cust->name + 1");
  f.Clear();
  for (int k = 0; k < run.words.wcount; ++k) f.FormatWord(k);
  // Two blanks before the plus are expected: "name" after "->" brings a trailing blank, and "+"
  // brings one on both sides. Neighbouring words do not merge their blanks.
  EXPECT_EQ(f.LineBuff, "cust->name  + 1 ");
}

// The last five characters tested exempt a piece from moving even at 64 + 10 + 2 = 76, while "+"
// does not, so the exemption depends on the first character and not on the piece being an
// operator.
TEST_F(FormatterTest, WrapsAtMaxLineLen) {
  struct Case {
    int before;        // characters already on the line
    std::string piece;
    bool wraps;
  } cases[] = {
      {64, "bbbbbbbbbb", true},   // 10 + 64 + 2 = 76 > 75
      {63, "bbbbbbbbbb", false},  // 75
      {64, "=bbbbbbbbb", false},
      {64, "<bbbbbbbbb", false},
      {64, ">bbbbbbbbb", false},
      {64, "/bbbbbbbbb", false},
      {64, "*bbbbbbbbb", false},
      {64, "+bbbbbbbbb", true},
  };
  for (const Case& c : cases) {
    // Both resets are needed for each case: this one drops the module text of the case before, and
    // Clear drops the line under construction.
    f.StartModule(false);
    f.Clear();
    std::string first(static_cast<size_t>(c.before), 'a');
    f.Put(first);
    f.Put(c.piece);
    f.NewLine();
    std::string want = c.wraps ? first + ";\n" + c.piece + "\n" : first + c.piece + "\n";
    EXPECT_EQ(f.ModuleText(), want) << "before " << c.before << " piece «" << c.piece << "»";
  }
}

TEST_F(FormatterTest, WrapOfALineHoldingOnlyItsIndentation) {
  run.cfg.TabWidth = 4;
  f.IncTab(1);
  // Nothing is written here because the line is still empty; IncTab with a positive count leaves
  // the current line alone, so this call is what puts the four spaces on it.
  f.NewLine();  // the line now holds four spaces
  EXPECT_EQ(f.ModuleText(), "");
  std::string piece(72, 'x');
  f.Put(piece);
  f.NewLine();
  // The count is 72 + 4 + 2 = 78, over 75, so the line is broken although it holds only spaces. On
  // the new line the piece still does not fit, but it is written there without a second break.
  EXPECT_EQ(f.ModuleText(), "    ;\n    " + piece + "\n");
  // An empty line at indentation 4 is written as four spaces.
  f.NewLine();
  EXPECT_EQ(f.ModuleText(), "    ;\n    " + piece + "\n    \n");
}

TEST_F(FormatterTest, LongPiecesAreWrittenWhole) {
  run.cfg.MaxLineLen = 10000;
  std::string big(3000, 'q');
  f.fout("%s", big.c_str());
  f.fout("%s", big.c_str());
  f.NewLine();
  // Both pieces share one line, as 6000 characters stay below the limit of 10000.
  EXPECT_TRUE(f.ModuleText() == big + big + "\n") << "length " << f.ModuleText().size();
  // Past MAXLINELEN the long piece moves to a line of its own, still whole.
  run.cfg.MaxLineLen = 75;
  f.StartModule(false);
  f.fout("x");
  f.fout("%s", big.c_str());
  f.NewLine();
  EXPECT_TRUE(f.ModuleText() == "x;\n" + big + "\n") << "length " << f.ModuleText().size();
}

// AppendFormatV behind "before", checked against vsnprintf of the same format and arguments.
void ExpectLikePrintf(const char* before, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void ExpectLikePrintf(const char* before, const char* fmt, ...) {
  va_list ap, copy;
  va_start(ap, fmt);
  // AppendFormatV uses up ap, so the copy has to be taken before that call to measure the same
  // arguments afterwards.
  va_copy(copy, ap);
  std::string got = before;
  AppendFormatV(got, fmt, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  va_end(ap);
  va_start(ap, fmt);
  // vsnprintf returns the length without the terminating null but needs room for it, hence one
  // extra character, which the later resize removes.
  std::string want(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(want.data(), want.size(), fmt, ap);
  va_end(ap);
  want.resize(static_cast<size_t>(n));
  want.insert(0, before);
  EXPECT_TRUE(got == want) << "format «" << fmt << "»\n got «" << got << "»\nwant «" << want << "»";
}

// Returns the text instead of comparing it, because a null argument for %s is undefined in
// vsnprintf and gives no dependable reference.
std::string Appended(const char* before, const char* fmt, ...) {
  std::string out = before;
  va_list ap;
  va_start(ap, fmt);
  AppendFormatV(out, fmt, ap);
  va_end(ap);
  return out;
}

TEST(AppendFormat, AgreesWithPrintf) {
  const std::string long_text(700, 'L');  // past the stack buffer and the small vsnprintf buffer
  const std::string mid_text(300, 'm');
  ExpectLikePrintf("", "plain text, no conversion");
  ExpectLikePrintf("", "%s", "");
  ExpectLikePrintf("", "%s", "word");
  ExpectLikePrintf("kept:", "\nVar %s in %s(%s) resolved in func %s", "nA", "F1", "MOD.PRG", "MAIN");
  ExpectLikePrintf("", ">PARAM Warning : %-15s%-15s%6d %-25s\n", "FuncName", "OUT.cl5", 0, "exceeds");
  // A width is only a minimum: the 23 characters of the first name pass through %-15s uncut, as
  // does "toolong" through %3s.
  ExpectLikePrintf("", "%-15s|%15s|%3s|%-3s|", "a-very-long-name-indeed", "b", "toolong", "x");
  ExpectLikePrintf("", "%d %d %d %d %6d %-6d|", 0, -7, INT_MAX, INT_MIN, 42, -42);
  ExpectLikePrintf("", "%c%c %3c %-3c|", 'a', '%', 'b', 'c');
  ExpectLikePrintf("", "100%% of %s%%", "it");
  ExpectLikePrintf("", "%s|%s|%s", long_text.c_str(), mid_text.c_str(), long_text.c_str());
  ExpectLikePrintf("", "%-400s|%400d|", "pad", 5);
  ExpectLikePrintf("kept:", "%s %s", long_text.c_str(), "");
  // Conversions of other kinds: the whole format goes to vsnprintf, even after simple ones.
  ExpectLikePrintf("kept:", "%s then %5.2f", "first", 3.14159);
  // Simple conversions come before the ones handed over, so the text must appear once only, and
  // the "kept:" already in the string must survive.
  ExpectLikePrintf("kept:", "%s %u %x %ld", "n", 7u, 255u, 123456789L);
  ExpectLikePrintf("kept:", "%s %.3s", long_text.c_str(), "abcdef");
  // A null text is written as "(null)".
  const char* none = nullptr;
  EXPECT_EQ(Appended("x", "[%s]", none), "x[(null)]");
}

TEST_F(FormatterTest, IndentationStaysWithinLimits) {
  run.cfg.TabWidth = 3;
  f.IncTab(1);
  EXPECT_EQ(f.nTab, 3);
  EXPECT_EQ(f.LineBuff, "");  // a positive change affects only the lines that follow
  for (int k = 0; k < 30; ++k) f.IncTab(1);
  // Thirty-one steps of 3 would give 93, but the value stops at 48. The excess is not remembered,
  // so one step back gives 45.
  EXPECT_EQ(f.nTab, 48);
  f.IncTab(-1);
  EXPECT_EQ(f.nTab, 45);
  // A negative step also rewrites the line under construction, so a closing statement stands at
  // the outer level itself.
  EXPECT_EQ(f.LineBuff, std::string(45, ' '));
  f.IncTab(-100);
  EXPECT_EQ(f.nTab, 0);
  run.cfg.TabWidth = 0;
  f.IncTab(5);
  EXPECT_EQ(f.nTab, 0);
}

TEST_F(FormatterTest, CrlfModulesGetCrlfLineEnds) {
  f.StartModule(true);
  f.fout("a\nb");
  f.NewLine();
  f.WriteVerbatim("TEXT\n");
  // The line feed inside the piece is converted just like the one from NewLine, while verbatim
  // text keeps its bare line feed even in a CR LF module.
  EXPECT_EQ(f.ModuleText(), "a\r\nb\r\nTEXT\n");
}

TEST(FormatterWords, BlockTestsAndBlanks) {
  EXPECT_TRUE(Formatter::IsStartBlock("IF"));
  EXPECT_TRUE(Formatter::IsStartBlock("For"));
  EXPECT_FALSE(Formatter::IsStartBlock("iff"));
  EXPECT_TRUE(Formatter::IsEndBlock("ENDIF"));
  EXPECT_TRUE(Formatter::IsEndBlock("endi"));
  EXPECT_TRUE(Formatter::IsEndBlock("NEXT"));
  // ENDIF may be shortened to four letters, so "endi" passes and "END" is too short; NEXT has no
  // short form, which is why "nex" fails.
  EXPECT_FALSE(Formatter::IsEndBlock("END"));
  EXPECT_FALSE(Formatter::IsEndBlock("nex"));
  EXPECT_EQ(Formatter::blanks(3), "   ");
  EXPECT_EQ(Formatter::blanks(500).size(), 127u);
  EXPECT_EQ(Formatter::blanks(-2), "");
}

}  // namespace
}  // namespace tarvx
