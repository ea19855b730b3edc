#include "lexer/words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace tarvx {
namespace {

std::vector<std::string> WordsOf(const WordStore& s) {
  std::vector<std::string> words;
  for (int i = 0; i < s.wcount; ++i) words.emplace_back(s.Word(i));
  return words;
}

// The lexer state as the number the tables give it.
int State(const WordStore& s) { return static_cast<int>(s.pstate); }

std::string Show(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += "«" + w + "» ";
  return out;
}

std::vector<std::string> Split(std::string_view line) {
  WordStore s;
  s.get_words(line);
  return WordsOf(s);
}

// The gaps of a statement, «before:text» each (a blank as «before:_»), taken from a copy.
std::string GapsOf(WordStore s) {
  std::string out;
  bool blank = false;
  while (s.GapBefore(s.wcount)) {
    const std::string_view text = s.TakeGap(blank);
    out += "«";
    out += blank ? std::string("_") : std::string(text);
    out += "» ";
  }
  return out;
}

struct LineCase {
  const char* line;
  std::vector<std::string> words;
  int state_after;
};

const LineCase kLines[] = {
    {"x:=a[1]+arr[2][3]", {"x", ":=", "a", "[", "1", "]", "+", "arr", "[", "2", "]", "[3]"}, 1},
    {"IF x.AND.y .OR. .NOT.z", {"IF", "x", ".AND.", "y", ".OR.", ".NOT.", "z"}, 1},
    // "//" starts a comment word inside a string too; the string state stays open.
    {"? \"a//b\" + c", {"?", "\"a//b\" + c"}, 5},
    {"x = y// comment", {"x", "=", "y// comment", ""}, 1},
    {"x = 1 && comment", {"x", "=", "1", "&& comment"}, 1},
    {"x = 1&&comment", {"x", "=", "1", "&&comment", ""}, 1},
    {"  * indented comment", {"* indented comment"}, 1},
    {"#include \"std.ch\"", {"#include \"std.ch\""}, 1},
    {"m->field := 3.14", {"m", "->", "field", ":=", "3.14"}, 1},
    {"SAY [hello] + 'it''s'", {"SAY", "[hello]", "+", "'it'", "'s'"}, 1},
    {"return [abc]", {"return", "[", "abc", "]"}, 1},
    {"f()[1]", {"f", "(", ")", "[1]"}, 1},
    // After "]" or ")" a "[" opens a subscript; an index of digits alone stays one word.
    {"a[i][b[j]]", {"a", "[", "i", "]", "[", "b", "[", "j", "]", "]"}, 1},
    {"f()[k] a[1] [j] (x)[ 2 ][3x]", {"f", "(", ")", "[", "k", "]", "a", "[", "1", "]", "[", "j", "]", "(", "x",
                                      ")", "[ 2 ]", "[", "3x", "]"}, 1},
    {"? [s][i] a[1][2][i]", {"?", "[s]", "[", "i", "]", "a", "[", "1", "]", "[2]", "[", "i", "]"}, 1},
    {"a[1][", {"a", "[", "1", "]", "["}, 1},
    // A grave accent between words opens a string that an apostrophe closes, kept in
    // apostrophes; inside a word it is a character of the word.
    {"s = `it\"s' + x`y", {"s", "=", "'it\"s'", "+", "x`y"}, 1},
    {"? `open", {"?"}, 6},
    // A file-name argument is one word as written, up to a blank or ",".
    {"USE c:\\d/T.dbf INDEX ix/a, ix/b ALIAS my-q", {"USE", "c:\\d/T.dbf", "INDEX", "ix/a", ",", "ix/b", "ALIAS",
                                                  "my-q"}, 1},
    {"COPY TO out/x FOR n/2>1", {"COPY", "TO", "out/x", "FOR", "n", "/", "2", ">", "1"}, 1},
    {"SAVE TO m/v ALL LIKE x*", {"SAVE", "TO", "m/v", "ALL", "LIKE", "x*"}, 1},
    {"set index to a,b/c,d/e", {"set", "index", "to", "a", ",", "b/c", ",", "d/e"}, 1},
    {"RESTORE FROM m/v", {"RESTORE", "FROM", "m/v"}, 1},
    {"APPEND FROM in/a.txt SDF", {"APPEND", "FROM", "in/a.txt", "SDF"}, 1},
    {"INDEX ON k/2 TO ix/k", {"INDEX", "ON", "k", "/", "2", "TO", "ix/k"}, 1},
    {"COPY FILE a/b TO c/d", {"COPY", "FILE", "a/b", "TO", "c/d"}, 1},
    {"USE &cF/T", {"USE", "&cF/T"}, 1},
    {"USE data/T// note", {"USE", "data/T// note", ""}, 1},
    // Expressions stay split where a file name could stand by the words around them.
    {"SET RELATION TO k/2 INTO c/d", {"SET", "RELATION", "TO", "k", "/", "2", "INTO", "c/d"}, 1},
    {"GO n/2", {"GO", "n", "/", "2"}, 1},
    {"x = a/b", {"x", "=", "a", "/", "b"}, 1},
    {"USE (f)/x", {"USE", "(", "f", ")", "/", "x"}, 1},
    {"a<>b .and. c<=d", {"a", "<>", "b", ".and.", "c", "<=", "d"}, 1},
    {"REPLACE x WITH &cMac.ext", {"REPLACE", "x", "WITH", "&cMac.ext"}, 1},
    {"s := \"unterminated", {"s", ":="}, 5},
    {"x := .T.", {"x", ":=", ".T."}, 1},
    {"??x", {"??x"}, 1},
    {"", {}, 1},
    {"   \t  ", {}, 1},
    // Line ends are blanks, and are left out of a comment word.
    {"x = 1 && note\r\n", {"x", "=", "1", "&& note"}, 1},
    {"USE cust\r\n", {"USE", "cust"}, 1},
    {"* a\rb\n", {"* ab"}, 1},
    // Only the fifteen pairs are joined.
    {"a**b=>c::d>>e<<f", {"a", "*", "*", "b", "=", ">", "c", ":", ":", "d", ">", ">", "e", "<", "<", "f"}, 1},
    {"i++ j-- k+=1 l-=1 m*=2 n/=2 o%=2 p^=2 q==r s!=t u>=v", {"i", "++", "j", "--", "k", "+=", "1", "l", "-=",
                                                             "1", "m", "*=", "2", "n", "/=", "2", "o", "%=",
                                                             "2", "p", "^=", "2", "q", "==", "r", "s", "!=",
                                                             "t", "u", ">=", "v"},
     1},
    // A pair needs both characters on the line.
    {"x+", {"x", "+"}, 1},
    // "*" and "#" start a comment only as the first word.
    {"x * y # z", {"x", "*", "y", "#", "z"}, 1},
    {"*x+y", {"*x+y"}, 1},
    // A full stop before or after a logical word, in any case; other full stops stay.
    {"a.or.b.Not.c", {"a", ".or.", "b", ".Not.", "c"}, 1},
    {"x.f..t.", {"x", ".f.", ".t."}, 1},
    {"alias.dbf a.b x.fo", {"alias.dbf", "a.b", "x.fo"}, 1},
    // Nothing before the start of the line matches ".t".
    {"t.", {"t."}, 1},
    // After the words IsReservedWord lists, "[" opens a bracket string.
    {"IF [a]$x", {"IF", "[a]", "$", "x"}, 1},
    {"_a[1] 9[2]", {"_a", "[", "1", "]", "9", "[2]"}, 1},
    {"? [a \"b\" 'c' && d]", {"?", "[a \"b\" 'c' && d]"}, 1},
    {"x]", {"x", "]"}, 1},
    {"\"it's\" 'say \"hi\"'", {"\"it's\"", "'say \"hi\"'"}, 1},
    {"name\"str\"", {"name", "\"str\""}, 1},
    {"a&b", {"a&b"}, 1},
    // Bytes 128-255 are ordinary word characters and pass unchanged.
    {"caf\xe9 = \"\xff\"", {"caf\xe9", "=", "\"\xff\""}, 1},
};

TEST(LexLine, WordsOfEachLine) {
  for (const LineCase& c : kLines) {
    WordStore s;
    s.get_words(c.line);
    const std::vector<std::string> got = WordsOf(s);
    EXPECT_TRUE(got == c.words && State(s) == c.state_after)
        << "line: " << c.line << "\n got: " << Show(got) << " state " << State(s)
        << "\nwant: " << Show(c.words) << " state " << c.state_after;
  }
}

TEST(LexLine, WordOutsideTheStoreIsEmpty) {
  WordStore s;
  s.get_words("a b");
  EXPECT_EQ(s.Word(-1), "");
  EXPECT_EQ(s.Word(2), "");
  EXPECT_EQ(s.Word(1), "b");
  s.Clear();
  EXPECT_EQ(s.wcount, 0);
  EXPECT_EQ(s.Word(0), "");
}

// A NUL byte is a blank, not the end of the line: the rest of the statement stays.
TEST(LexLine, NulByteIsBlank) {
  using namespace std::string_literals;
  struct {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"a\0b := 1"s, {"a", "b", ":=", "1"}},
      {"\0x"s, {"x"}},
      {"? \"a\0b\""s, {"?", "\"a b\""}},
      {"x := 1 && a\0b"s, {"x", ":=", "1", "&& a b"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> got = Split(c.line);
    EXPECT_EQ(got, c.words) << "line of " << c.line.size() << " bytes\n got: " << Show(got);
  }
}

TEST(LexContinuation, WordsAreAppended) {
  WordStore s;
  s.get_words("? a + ;\r\n");
  s.get_words("b\r\n");
  EXPECT_EQ(WordsOf(s), (std::vector<std::string>{"?", "a", "+", ";", "b"})) << Show(WordsOf(s));
}

// The "*" and "#" rules look at the first character of the line being split, and the
// first-word rule at the whole statement.
TEST(LexContinuation, CommentRulesOnContinuationLine) {
  WordStore s;
  s.get_words("x = ;");
  s.get_words("  * y");
  EXPECT_EQ(WordsOf(s), (std::vector<std::string>{"x", "=", ";", "*", "y"})) << Show(WordsOf(s));
  s.get_words("*z+1");
  EXPECT_EQ(WordsOf(s), (std::vector<std::string>{"x", "=", ";", "*", "y", "*z+1"})) << Show(WordsOf(s));
}

TEST(LexContinuation, OpenStringCarriesOver) {
  WordStore s;
  s.get_words("x := ; [ab");
  EXPECT_EQ(State(s), 4);
  EXPECT_EQ(s.wcount, 3);
  s.get_words("cd] + 1");
  EXPECT_EQ(WordsOf(s), (std::vector<std::string>{"x", ":=", ";", "[ab" "cd]", "+", "1"})) << Show(WordsOf(s));
  EXPECT_EQ(State(s), 1);
}

TEST(LexContinuation, FlushOpenStringMakesAWordWithoutLineEnd) {
  struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"s := \"unterminated\r\n", {"s", ":=", "\"unterminated"}},
      {"s := 'open\n", {"s", ":=", "'open"}},
      {"SAY [open", {"SAY", "[open"}},
      // Nothing is pending after the comment word: no word is added.
      {"? \"a//b\" + c\n", {"?", "\"a//b\" + c"}},
      {"x = 1\r\n", {"x", "=", "1"}},
  };
  for (const auto& c : cases) {
    WordStore s;
    s.get_words(c.line);
    s.FlushOpenString();
    EXPECT_TRUE(WordsOf(s) == c.words && State(s) == 1)
        << "line: " << c.line << "\n got: " << Show(WordsOf(s)) << " state " << State(s);
  }
}

TEST(LexStore, ClearAfterOpenStringStartsAfresh) {
  WordStore s;
  s.get_words("a \"open");
  s.Clear();
  s.get_words("b c");
  EXPECT_EQ(WordsOf(s), (std::vector<std::string>{"b", "c"})) << Show(WordsOf(s));
}

TEST(LexStore, SetWordReplacesInPlace) {
  WordStore s;
  s.get_words("PRIVATE nTotal, x");
  s.SetWord(1, "n");                        // shorter: fits the slot
  s.SetWord(3, "local_variable_name");      // longer
  s.SetWord(0, s.Word(3));                  // a view of a replaced text
  s.SetWord(3, s.Word(3).substr(6));        // overlapping its own slot
  s.SetWord(7, "ignored");
  s.SetWord(-1, "ignored");
  EXPECT_EQ(WordsOf(s), (std::vector<std::string>{"local_variable_name", "n", ",", "variable_name"}))
      << Show(WordsOf(s));
  s.SetWord(1, "");
  EXPECT_EQ(s.Word(1), "");
  // Words split afterwards are unaffected.
  s.get_words("y");
  EXPECT_EQ(s.Word(4), "y");
  EXPECT_EQ(s.Word(0), "local_variable_name");
}

TEST(LexStore, VeryLongLine) {
  std::string line;
  const int n = 200000;
  for (int i = 0; i < n; ++i) line += "ab+";
  line += "\"";
  line += std::string(300000, 'z');
  line += "\"\r\n";
  WordStore s;
  s.get_words(line);
  ASSERT_EQ(s.wcount, 2 * n + 1);
  EXPECT_EQ(s.Word(0), "ab");
  EXPECT_EQ(s.Word(2 * n - 1), "+");
  EXPECT_EQ(s.Word(2 * n).size(), 300002u);

  WordStore c;
  c.get_words("* " + std::string(1 << 20, 'c') + "\n");
  ASSERT_EQ(c.wcount, 1);
  EXPECT_EQ(c.Word(0).size(), (1u << 20) + 2);
}

TEST(LexReserved, IsReservedWord) {
  for (const char* w : {"if", "ELSEIF", "Case", "picture", "pict", "prompt", "store", "range", "like", "say",
                        "to", "from", "with", "valid"})
    EXPECT_TRUE(IsReservedWord(w)) << w;
  for (const char* w : {"return", "pic", "iff", "", "a"}) EXPECT_FALSE(IsReservedWord(w)) << w;
}

}  // namespace
}  // namespace tarvx

namespace tarvx {
namespace {

// Control characters and bytes above 126 as \xNN, so that a failing case can be read.
std::string Visible(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The run scans must split exactly as the character handlers do: random statements of
// one to four lines built from pieces that exercise every state (words short and longer
// than a moved run, blanks of every kind, operators and their pairs, strings of the three
// kinds open across lines, brackets, macros, comments, full stops, NUL and control bytes,
// bytes above 127, CR LF, LF and CR line ends, empty lines), each lexed both ways. After
// each line the statement is cut at its first ";"-led word, as the joining of
// continuation lines does, and both ways must find the same word.
TEST(LexRuns, ScansSplitAsTheHandlers) {
  using namespace std::string_literals;
  const std::vector<std::string> pieces = {
      "x", "nTotal", "abcdefghijklmnopqrstuvwxyz_0123456789", " ", "  ", "\t", "\t \t", "\x01", "\x1f", "\x7f",
      "\0"s, " \0 "s, "=", ":=", "+", "++", "-=", "->", "<=", "<>", "==", "!=", "*=", "/", "//c", "/=", "&&c",
      "&", "&m", "&m.x", ".", "..", ".and.", ".OR.", ".Not.", ".T.", ".f.", "t.", "a.", "3.14", "alias.dbf",
      "[", "]", "a[1]", "x[", "]]", "\"", "'", "\"s t\"", "'s'", "[s]", "\"a/b\"", "'a;b'",
      "\"a very long string text, longer than any run\"", "if", "say", "IF", "*", "#", ";", "; ", "\r\n",
      "\n", "\r", "\xe9t\xe9", "\xff", "\x80\xa0", "(", ")", "{", "}", ",", "@", "$", "%", "^", "!", "?",
      "\\", "|", "~", "`", "`s'", "USE ", "COPY TO ", "SET INDEX TO ", "LIKE ", "a/b", "x*", "a][", "/*", "*/",
      "/**/", "/* c */"};
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> lines(1 + next(4));
    for (std::string& line : lines) {
      const uint32_t count = next(13);  // 0: an empty line
      for (uint32_t k = 0; k < count; ++k) line += pieces[next(static_cast<uint32_t>(pieces.size()))];
    }
    std::string all;
    for (const std::string& line : lines) all += "«" + Visible(line) + "»";
    WordStore fast, slow;
    slow.SetRunScans(false);
    int from = 0;
    for (size_t l = 0; l <= lines.size(); ++l) {
      for (WordStore* s : {&fast, &slow}) {
        if (l < lines.size())
          s->get_words(lines[l]);
        else
          s->FlushOpenString();
      }
      ASSERT_EQ(State(fast), State(slow)) << all << " after line " << l;
      ASSERT_EQ(Visible(Show(WordsOf(fast))), Visible(Show(WordsOf(slow)))) << all << " after line " << l;
      ASSERT_EQ(Visible(GapsOf(fast)), Visible(GapsOf(slow))) << all << " after line " << l;
      for (int k = 0; k < fast.wcount; ++k)
        ASSERT_EQ(fast.SemicolonSpacing(k), slow.SemicolonSpacing(k)) << all << " word " << k;
      const int cut = slow.FindSemicolonWord(from);
      ASSERT_EQ(fast.FindSemicolonWord(from), cut) << all << " after line " << l;
      if (cut >= 0) {
        fast.ContinueAt(cut);
        slow.ContinueAt(cut);
        from = cut;
      }
    }
  }
}

TEST(LexStore, FindSemicolonWord) {
  struct {
    const char* line;
    int from;
    int found;
  } cases[] = {
      {"? a + ;", 0, 3},
      {"? a + ; && note", 0, 3},
      {"? a ; b ;", 3, 4},
      {"? a ; b", 3, -1},
      {"? a ; b", -5, 2},
      {"? 'a;b' + [;] + \";\"", 0, -1},
      {"x := 1 // ;", 0, -1},
      {"* ;", 0, -1},
      {"", 0, -1},
  };
  for (const auto& c : cases) {
    for (bool runs : {true, false}) {
      WordStore s;
      s.SetRunScans(runs);
      s.get_words(c.line);
      EXPECT_EQ(s.FindSemicolonWord(c.from), c.found)
          << "line: " << c.line << " from " << c.from << " runs " << runs << "\n words: " << Show(WordsOf(s));
    }
  }
  // A word given a ";"-led text is found; one that loses it is not.
  WordStore s;
  s.get_words("a b c");
  s.SetWord(1, ";x");
  EXPECT_EQ(s.FindSemicolonWord(0), 1) << Show(WordsOf(s));
  s.SetWord(1, "y");
  EXPECT_EQ(s.FindSemicolonWord(0), -1) << Show(WordsOf(s));
  // Words cut off by a lower wcount are not looked at.
  s.get_words("d ;");
  s.wcount = 4;
  EXPECT_EQ(s.FindSemicolonWord(0), -1) << Show(WordsOf(s));
}

}  // namespace
}  // namespace tarvx

namespace tarvx {
namespace {

// Every pair of token characters: exactly the fifteen operators stay one word.
TEST(LexRuns, OperatorPairsAmongAllTokenPairs) {
  const std::string tokens = "!$%()+,-/:;<=>@^{}";  // "*" and "#" start comments, "//" too
  const std::vector<std::string> pairs = {"++", "+=", "--", "-=", "->", "<=", "<>", "==",
                                          ">=", "^=", "/=", ":=", "%=", "*=", "!="};
  for (char a : tokens) {
    for (char b : tokens) {
      if (a == '/' && b == '/') continue;
      const std::string line = std::string("x ") + a + b + " y";
      const bool pair = std::find(pairs.begin(), pairs.end(), std::string{a, b}) != pairs.end();
      const std::vector<std::string> expected =
          pair ? std::vector<std::string>{"x", std::string{a, b}, "y"}
               : std::vector<std::string>{"x", std::string(1, a), std::string(1, b), "y"};
      ASSERT_EQ(Show(Split(line)), Show(expected)) << line;
    }
  }
}

// A statement lexed in one store and loaded into another (pass 1 reads modules ahead on a
// thread of its own) is the same statement: the same words, the same answer of
// FindSemicolonWord, nothing of what the other store held before.
TEST(LexStore, ExportedStatementLoadsAsLexed) {
  const std::vector<std::string> statements = {"SET PATH TO c:\\a;d:\\b;", "x := 'open string",
                                               "? a, \"b\" + [c]", "", "DO Calc WITH ;"};
  std::string text;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  std::vector<std::vector<std::string>> expected;
  std::vector<std::pair<size_t, int>> runs;  // first span, count
  for (const std::string& line : statements) {
    WordStore lexed;
    lexed.get_words(line);
    lexed.FlushOpenString();
    std::vector<std::string> words;
    for (int k = 0; k < lexed.wcount; ++k) words.emplace_back(lexed.Word(k));
    expected.push_back(words);
    runs.emplace_back(spans.size(), lexed.wcount);
    lexed.Export(text, spans);
  }
  WordStore loaded;
  loaded.get_words("LOCAL stale, words ; here");
  for (size_t n = 0; n < statements.size(); ++n) {
    loaded.Load(text, spans.data() + runs[n].first, runs[n].second);
    std::vector<std::string> words;
    for (int k = 0; k < loaded.wcount; ++k) words.emplace_back(loaded.Word(k));
    EXPECT_EQ(words, expected[n]) << statements[n];
    EXPECT_EQ(State(loaded), 1) << statements[n];
    EXPECT_EQ(loaded.Word(loaded.wcount), "") << statements[n];
    int semi = -1;
    for (int k = 0; k < static_cast<int>(expected[n].size()) && semi < 0; ++k)
      if (!expected[n][static_cast<size_t>(k)].empty() && expected[n][static_cast<size_t>(k)][0] == ';') semi = k;
    EXPECT_EQ(loaded.FindSemicolonWord(0), semi) << statements[n];
  }
}

}  // namespace
}  // namespace tarvx

namespace tarvx {
namespace {

// A /* */ comment is no word: it is kept whole as a gap before the word that follows it,
// across lines too, and only "*/" ends it (not a line end, quote, "//" or "&&" inside it);
// inside a string, or after "//" or "&&", "/*" is text.
TEST(LexStore, CommentsAreGapsBeforeTheirWord) {
  struct {
    std::vector<std::string> lines;
    std::vector<std::string> words;
    std::string gaps;  // GapsOf, with the word index each stands before
    int state_after;
  } cases[] = {
      {{"x := 1 /* one */ + 2"}, {"x", ":=", "1", "+", "2"}, "3«/* one */» ", 1},
      {{"f(a/*x*/,b)"}, {"f", "(", "a", ",", "b", ")"}, "3«/*x*/» ", 1},
      {{"/* it's // && \"*/ y"}, {"y"}, "0«/* it's // && \"*/» ", 1},
      {{"/*/ still */"}, {}, "0«/*/ still */» ", 1},
      {{"x := 2 /* spans\r\n", " * two */ + 1\r\n"}, {"x", ":=", "2", "+", "1"}, "3«/* spans\n * two */» ", 1},
      {{"/* open", "*/* after"}, {"* after"}, "0«/* open\n*/» ", 1},
      {{"a /* never closed\n"}, {"a"}, "1«/* never closed\n» ", 7},
      {{"? \"/* text */\" + b"}, {"?", "\"/* text */\"", "+", "b"}, "", 1},
      {{"x := 1 // a /* b"}, {"x", ":=", "1", "// a /* b"}, "", 1},
      {{"x := 1 && a /* b"}, {"x", ":=", "1", "&& a /* b"}, "", 1},
  };
  for (const auto& c : cases) {
    for (bool runs : {true, false}) {
      WordStore s;
      s.SetRunScans(runs);
      std::string all;
      for (const std::string& line : c.lines) {
        s.get_words(line);
        all += line + "|";
      }
      EXPECT_EQ(Show(WordsOf(s)), Show(c.words)) << all << " runs " << runs;
      std::string gaps;
      WordStore copy = s;
      bool blank = false;
      while (copy.GapBefore(copy.wcount)) {
        const int n = [&] {
          for (int k = 0; k <= copy.wcount; ++k)
            if (copy.GapBefore(k)) return k;
          return -1;
        }();
        gaps += std::to_string(n) + "«" + std::string(copy.TakeGap(blank)) + "» ";
      }
      EXPECT_EQ(gaps, c.gaps) << all << " runs " << runs;
      EXPECT_EQ(State(s), c.state_after) << all << " runs " << runs;
    }
  }
  // A module that ends inside a comment: the comment is complete without its last line end.
  WordStore s;
  s.get_words("a /* open\n");
  s.FlushOpenString();
  EXPECT_EQ(State(s), 1);
  EXPECT_EQ(GapsOf(s), "«/* open» ");
}

// Continuing at a last ";" leaves a blank for it and for each comment word after it, among
// the comments in source order; splitting at a ";" leaves the words after it, with their
// gaps, for the next statement; a ";" word knows the blanks around it.
TEST(LexStore, ContinueAndSplitAtSemicolons) {
  WordStore s;
  s.get_words("a /* x */ ; /* y */ && why");
  s.ContinueAt(s.FindSemicolonWord(0));
  s.get_words("b");
  EXPECT_EQ(Show(WordsOf(s)), Show({"a", "b"}));
  EXPECT_EQ(GapsOf(s), "«/* x */» «_» «/* y */» «_» ");
  EXPECT_TRUE(s.BlankBefore(1));
  EXPECT_FALSE(s.BlankBefore(0));

  s.Clear();
  s.get_words("c1 ; /* z */ c2 c3; c4");
  const int k = s.FindSemicolonWord(0);
  s.SplitAt(k);
  EXPECT_EQ(Show(WordsOf(s)), Show({"c1"}));
  EXPECT_EQ(GapsOf(s), "");
  EXPECT_EQ(s.SemicolonSpacing(k), 0) << "beyond the statement";
  ASSERT_TRUE(s.NextStatement());
  EXPECT_EQ(Show(WordsOf(s)), Show({"c2", "c3", ";", "c4"}));
  EXPECT_EQ(GapsOf(s), "«/* z */» ");
  EXPECT_EQ(s.SemicolonSpacing(2), 2);  // none before, one after
  EXPECT_FALSE(s.NextStatement());
  s.Clear();
  s.get_words(" ; x ;");
  EXPECT_EQ(s.SemicolonSpacing(0), 3);
  EXPECT_EQ(s.SemicolonSpacing(2), 3);
}

}  // namespace
}  // namespace tarvx
