/*
 * Checks the keyword table first, for the ascending order that a bisection needs, and then the
 * functions that answer from it. KeyComp is tested by sign alone, and IsKeyWord must agree with
 * IsKeyWordByBisection, which serves as the reference, so a wrong table order would undermine both
 * lookups. FileExpected works on split words, so its lines go through WordStore::get_words first.
 * The tests share no changing state: stores and case settings are built afresh for each case.
 */
#include "lexer/keywords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lexer/text.h"
#include "lexer/words.h"

namespace tarvx {
namespace {

// KeyComp returns a difference of character codes, so its size depends on the letters: "abc"
// against "abs" gives 67 - 83 = -16. Reduced to -1, 0 or 1 it can be compared with a table.
int Sign(int v) { return (v > 0) - (v < 0); }

// The bisection needs the table in ascending order of the words' upper-case character
// codes; only the four known duplicates may stand side by side.
TEST(KeyTable, SortedForTheBisection) {
  // Spelled in lower case because the lookup below uses the table's own text, not the upper-case
  // copy.
  const std::set<std::string> duplicates = {"memory", "recno", "select", "type"};
  int pairs = 0;
  for (int i = 1; i < 315; ++i) {
    // Case matters to the order: "_" (95) sorts after "Z" (90) but before "a" (97), so comparing
    // the lower-case texts could accept an order that the search does not follow.
    const std::string a = Upper(KeyWords[i - 1]);
    const std::string b = Upper(KeyWords[i]);
    if (a == b) {
      ++pairs;
      EXPECT_TRUE(duplicates.count(KeyWords[i])) << "unexpected duplicate at slot " << i << ": " << b;
    } else {
      // std::string compares characters as unsigned codes, as the bisection does.
      EXPECT_LT(a, b) << "slots " << i - 1 << " and " << i << " out of order: " << a << ", " << b;
    }
  }
  // The set alone would not notice a missing duplicate or a word standing three times, which
  // counts as two pairs.
  EXPECT_EQ(pairs, 4);
  EXPECT_STREQ(KeyWords[0], "...");
  EXPECT_STREQ(KeyWords[314], "zap");
}

TEST(KeyTable, WordsAreLowerCaseAndShort) {
  for (int i = 0; i < 315; ++i) {
    const std::string w = KeyWords[i];
    // A word has 1 to 15 characters.
    EXPECT_TRUE(!w.empty() && w.size() < 16) << "slot " << i << ": " << w;
    for (char c : w) EXPECT_EQ(c, LowerAscii(c)) << "slot " << i << ": " << w;
  }
}

// "SEL" ends before "select" with only three letters and gives -69 (the code of "E"), "SELE" has
// four and gives 0, and "SELECTED" runs past the key and gives 69. "\xe9tat" sorts after "etat"
// only if bytes compare as unsigned, and "_x" after "x" only if letters compare in upper case (95
// - 88 = 7).
TEST(KeyComp, AbbreviationsAndOrder) {
  struct {
    const char* word;
    const char* key;
    int sign;
  } cases[] = {
      {"SEL", "select", -1},      {"SELE", "select", 0},     {"SELECTED", "select", 1},
      {"select", "SELECT", 0},    {"Repl", "replace", 0},    {"RETU", "return", 0},
      {"ret", "return", -1},      {"returns", "return", 1},  {"m", "m", 0},
      {"", "abs", -1},            {"at", "at", 0},           {"abc", "abs", -1},
      {"abt", "abs", 1},          {"RETURX", "return", 1},   {"datx", "database", 1},
      {"\xe9tat", "etat", 1},     {"_x", "x", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sign(KeyComp(c.word, c.key)), c.sign) << "KeyComp(" << c.word << ", " << c.key << ")";
}

// The four-letter minimum applies to abbreviations alone: "m" and "?" are found because they match
// whole, while "ret" is too short and "returns" runs past its key.
TEST(KeyIsKeyWord, Lookups) {
  struct {
    const char* word;
    bool keyword;
  } cases[] = {
      {"RETURN", true}, {"retu", true},     {"Repl", true}, {".AND.", true}, {"m", true}, {"data", true},
      {"?", true},      {"??", true},       {"zap", true},  {"ZAP", true},   {".f.", true}, {"endtext", true},
      {"ret", false},   {"returns", false}, {"...", false}, {"cName", false}, {"", false}, {"zzz", false},
      {"a", false},     {"nTotal", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsKeyWord(c.word), c.keyword) << "IsKeyWord(" << c.word << ")";
}

// Every word but the first slot is found, in any case, and so is every abbreviation of
// four or more letters of it.
TEST(KeyIsKeyWord, EveryWordAndAbbreviationIsFound) {
  for (int i = 1; i < 315; ++i) {
    const std::string w = KeyWords[i];
    EXPECT_TRUE(IsKeyWord(w)) << w;
    EXPECT_TRUE(IsKeyWord(Upper(w))) << w;
    // Takes proper prefixes only: "return" yields "retu" and "retur", and a word of four
    // characters or fewer yields none.
    for (size_t n = 4; n < w.size(); ++n) EXPECT_TRUE(IsKeyWord(w.substr(0, n))) << w.substr(0, n);
  }
}

// The hash lookup must answer exactly as the bisection over the table does, for every
// word of the table, every prefix of one in three spellings of case, each of those with a
// character more or changed, and texts that are no keywords at all.
TEST(KeyIsKeyWord, HashAnswersAsTheBisection) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes, which a plain literal would end at. "@", "[", "`" and "{"
  // are the neighbours of the letter ranges, where a careless case fold goes wrong, and \xe1,
  // \xfa, \xc1 and \xda are "a", "z", "A" and "Z" with the top bit set.
  std::vector<std::string> texts = {"", "x", "_", "...", "....", "..", "?", "???", "\xe9", "RETU\xe9",
                                    "\0"s, "RET\0"s, "abcdefghijklmnopqrstuvwxyz", "dbrelations",
                                    "scoreboard", "scoreboardx", "m->", "&mac", "1234",
                                    "`abs", "abs`", "ab{", "@BS", "[AP", "\xe1\xfa", "\xc1\xdaP", "RETU\xe1"};
  for (int i = 0; i < 315; ++i) {
    const std::string w = KeyWords[i];
    // Starting at one character keeps every text non-empty, which the calls of back() below need.
    for (size_t n = 1; n <= w.size(); ++n) {
      const std::string p = w.substr(0, n);
      std::string mixed = p;
      // Raises every second letter, so "return" becomes "ReTuRn".
      for (size_t k = 0; k < mixed.size(); k += 2) mixed[k] = UpperAscii(mixed[k]);
      for (const std::string& t : {p, Upper(p), mixed}) {
        texts.push_back(t);
        texts.push_back(t + "x");
        texts.push_back(t + "\xe9");
        std::string changed = t;
        // Moves the last character to the next code, a near miss: "retu" becomes "retv".
        changed.back() = static_cast<char>(changed.back() + 1);
        texts.push_back(changed);
      }
    }
  }
  int found = 0;
  for (const std::string& t : texts) {
    const bool expected = IsKeyWordByBisection(t);
    found += expected;
    ASSERT_EQ(IsKeyWord(t), expected) << "IsKeyWord(«" << t << "»)";
  }
  // Without this, two lookups that both always said no would agree and pass.
  EXPECT_GT(found, 314);  // the table's words are among them
}

// The control-character test comes before the match, so even a search for "\n" gives -1. The byte
// \xe9 must not count as a control character, as it would if read as a negative number.
TEST(KeyIndex, StopsAtControlCharacter) {
  using namespace std::string_literals;
  struct {
    // A std::string, so that the case with a NUL inside keeps its full length.
    std::string text;
    char c;
    int result;
  } cases[] = {
      {"a=b", '=', 1}, {"ab", '=', -1},  {"a\t=b", '=', -1}, {"=", '=', 0},       {"", '=', -1},
      {"a\n", '\n', -1}, {"\xe9=", '=', 1}, {"ab", 'b', 1},   {"a\0="s, '=', -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Index(c.text, c.c), c.result) << "Index of '" << c.c << "' in " << c.text;
}

// w counts words from 0, and a comma or operator is a word too: in «USE cust INDEX a, b» the name
// b is word 5. The first word can settle the answer for any position, so word 0 of «go 5» is
// accepted. A w outside the statement gives false.
TEST(KeyFileExpected, WordPositions) {
  struct {
    const char* line;
    int w;
    int result;
  } cases[] = {
      {"SET PROC TO mylib", 3, 1},
      {"SET COLOR TO W/B", 3, 0},
      {"USE cust INDEX a, b", 1, 1},
      {"USE cust INDEX a, b", 5, 1},
      {"delete file x", 2, 1},
      {"GO TOP", 1, 1},
      {"go 5", 0, 1},
      {"x := a:b", 4, 1},
      {"x := a:b", 3, 0},
      {"COPY TO b", 2, 1},
      {"COPY STRU TO b", 3, 1},
      {"COPY TO b", 1, 0},
      {"SET INDE TO a", 3, 1},
      {"SET INDEX TO a, b", 5, 0},
      {"SET KEY 28 TO help", 4, 1},
      {"SET KEYB TO x", 3, 0},
      {"SET PRINTER TO lpt1", 3, 1},
      {"SET PRIN TO lpt1", 3, 1},
      {"SET PRI TO lpt1", 3, 0},
      {"SET RELA INTO b", 3, 1},
      {"SET DEFA TO c", 3, 1},
      {"SET FORMAT TO f", 3, 1},
      {"SET ALTE TO f", 3, 1},
      {"SET JOIN TO f", 3, 1},
      {"SETX PROC TO f", 3, 0},
      {"APPEND FROM x", 2, 0},
      {"UPDATE ON k FROM b", 4, 1},
      {"REPORT FORM r FROM x", 4, 1},
      {"x := y ALIAS b", 4, 1},
      {"COPY STRU TO b LIKE c", 5, 1},
      {"TYPE x TO PRINT", 3, 1},
      {"STORE 1 TO x", 3, 0},
      {"x", -5, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    // get_words adds to the words already held, so a reused store would shift the positions and
    // keep the first statement's opening word.
    WordStore s;
    s.get_words(c.line);
    EXPECT_EQ(FileExpected(s, c.w), c.result == 1) << "FileExpected(" << c.w << ") in «" << c.line << "»";
  }
}

// The setting must match whole, whatever its case; a longer text such as "UPPERX" falls back to
// Leave.
TEST(KeyCase, ModeFromSetting) {
  EXPECT_EQ(CaseModeFrom("LOWER"), CaseMode::Lower);
  EXPECT_EQ(CaseModeFrom("lower"), CaseMode::Lower);
  EXPECT_EQ(CaseModeFrom("Upper"), CaseMode::Upper);
  EXPECT_EQ(CaseModeFrom("LEAVE"), CaseMode::Leave);
  EXPECT_EQ(CaseModeFrom(""), CaseMode::Leave);
  EXPECT_EQ(CaseModeFrom("UPPERX"), CaseMode::Leave);
}

// A keyword under LEAVE stays as written and does not fall through to WORDCASE: "RePlace" is kept
// although WORDCASE is UPPER. Only ASCII letters change, so the byte \xc9 survives lowering.
TEST(KeyCase, SetCase) {
  struct {
    const char* keycase;
    const char* wordcase;
    const char* word;
    const char* result;
  } cases[] = {
      {"UPPER", "LOWER", "Replace", "REPLACE"},
      {"UPPER", "LOWER", "nTotal", "ntotal"},
      {"UPPER", "LOWER", "\"Total\"", "\"Total\""},
      {"UPPER", "LOWER", "[Total]", "[Total]"},
      {"UPPER", "LOWER", "'Total'", "'Total'"},
      {"UPPER", "LOWER", "retu", "RETU"},
      {"UPPER", "LOWER", ".and.", ".AND."},
      {"UPPER", "LOWER", "...", "..."},
      {"UPPER", "LOWER", "Caf\xc9", "caf\xc9"},
      {"LEAVE", "UPPER", "RePlace", "RePlace"},
      {"LEAVE", "UPPER", "nTotal", "NTOTAL"},
      {"lower", "", "REPLACE", "replace"},
      {"lower", "", "nTotal", "nTotal"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    CaseControl cc;
    // Both modes start as Leave, so SetCase would change nothing before this call.
    cc.Choose(c.keycase, c.wordcase);
    std::string w = c.word;
    std::string& r = cc.SetCase(w);
    // The address comparison proves that the result is the caller's own string and not a copy.
    EXPECT_TRUE(&r == &w && w == c.result) << "KEYCASE=" << c.keycase << " WORDCASE=" << c.wordcase << " «"
                                           << c.word << "» gave «" << w << "»";
  }
}

// The names the compiler answered with E0008 when a routine of that name was defined: whole
// names and abbreviations of four letters or more; DBSELECTAREA only whole.
TEST(KeyReservedFunction, NamesTheCompilerRefusesToSeeDefined) {
  // "SUB" is one letter short of an abbreviation and "SUBSTRX" runs past the name, so neither
  // counts. "DBSELECT" would pass the four-letter rule, but that name must be whole.
  struct {
    const char* name;
    bool reserved;
  } cases[] = {
      {"ROW", true},       {"row", true},          {"At", true},        {"TYPE", true},     {"SUBS", true},
      {"substr", true},    {"FIELD", true},        {"Dele", true},      {"repl", true},     {"DbSelectArea", true},
      {"SUB", false},      {"SUBSTRX", false},     {"ROWS", false},     {"ATX", false},     {"DBSELECT", false},
      {"FILTER", false},   {"ALIAS", false},       {"cName", false},    {"", false},        {"_row", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsReservedFunction(c.name), c.reserved) << c.name;
  for (const char* r : ReservedFunctions) EXPECT_TRUE(IsReservedFunction(r)) << r;
}

}  // namespace
}  // namespace tarvx
