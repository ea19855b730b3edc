/*
 * Checks the tags of TagStatement from three sides. Pseudo-random statements compare each word's
 * byte with the single-word functions, which shows that the shortcuts of the one-pass walk change
 * no answer. Since that comparison cannot tell whether FileNameAt itself is right, a table of
 * fixed statements pins its answers, and a last table pins the statement's own tag.
 */
#include "analysis/word_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer/keywords.h"

namespace tarvx {
namespace {

// Every word's tag against the word-by-word tests it stands for, on statements put together
// from the words those tests look at (file commands, TO/INTO/FROM/ALIAS/LIKE and what may
// stand before them, abbreviations) and ordinary ones.
TEST(WordTags, AgreeWithTheWordByWordTests) {
  // Near misses stand among the real words: «tox», «froms» and «aliasx» against a match on the
  // beginning only, «::» against «:», and «ind», «pro» and «alt» against abbreviations that are
  // too short.
  const std::vector<std::string> pieces = {
      "copy", "COPY", "to", "TO", "into", "from", "FROM", "alias", "Alias", "like", ":", "::", "set", "SET",
      "index", "inde", "ind", "type", "text", "total", "sort", "save", "procedure", "proc", "pro", "alternate",
      "ALTE", "alt", "printer", "prin", "relation", "key", "join", "format", "default", "defa", "update",
      "restore", "report", "create", "use", "store", "x", "nTotal", "aList", "(", ")", "[", "]", ",", "=",
      ":=", "->", "M", "do", "WHILE", "whil", "note", "say", "get", "READ", "\"a.dbf\"", "10", "&cMac", "==", "=>", "(x",
      "tox", "froms", "aliasx", "ELSEIF", "elsei", "PARAMETERS", "para", "DBEDIT", "achoice", "Memoedit"};
  // The fixed seed makes each run build the same statements, so a failure can be repeated.
  uint32_t seed = 4711;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a short period, so they are shifted out before
    // the remainder is taken.
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    // One to eight pieces. The loop below goes by wcount instead, since the lexer decides how many
    // words they make.
    const uint32_t count = 1 + next(8);
    for (uint32_t k = 0; k < count; ++k) line += pieces[next(static_cast<uint32_t>(pieces.size()))] + " ";
    WordStore words;
    words.get_words(line);
    words.FlushOpenString();
    std::vector<uint8_t> tags = {0xEE};  // tags are appended behind what is there
    TagStatement(words, tags);
    ASSERT_EQ(tags.size(), static_cast<size_t>(words.wcount) + 1) << line;
    EXPECT_EQ(tags[0], 0xEE);
    for (int i = 0; i < words.wcount; ++i) {
      // The marker byte takes index 0, so word i has its tag at i + 1.
      const uint8_t tag = tags[static_cast<size_t>(i) + 1];
      const std::string_view w = words.Word(i);
      // KindOf is also what TagStatement calls, so this shows that the kind comes through the
      // packing unharmed by the flags above it.
      ASSERT_EQ(TagKind(tag), KindOf(w)) << line << " word " << i;
      ASSERT_EQ((tag & word_tag::kKeyword) != 0, IsKeyWord(w)) << line << " word " << i;
      ASSERT_EQ((tag & word_tag::kFileAt) != 0, FileNameAt(words, i)) << line << " word " << i;
      ASSERT_EQ((tag & word_tag::kBracket) != 0, !w.empty() && (w[0] == '(' || w[0] == ')' || w[0] == '='))
          << line << " word " << i;
    }
  }
}

// FileNameAt on its own, on statements whose answer is plain from the language.
TEST(WordTags, FileNamePositions) {
  // Words count from 0. In «copy file a to b» word 1 is not TO, so the COPY TO rule is off: a
  // (word 2) is no file, while b (word 4) is one by the TO before it. The two FROM rows and the
  // SET rows differ in words before the preposition, which is what has to settle the answer.
  struct Case {
    const char* line;
    int word;
    bool file;
  } cases[] = {
      {"use cust alias c", 3, true},         {"copy to backup", 2, true},
      {"copy file a to b", 2, false},        {"copy file a to b", 4, true},
      {"set index to cIdx", 3, true},
      {"set alte to log", 3, true},          {"x = y to z", 4, false},
      {"set color to cStd", 3, false},       {"append from old", 2, false},
      {"restore from mem", 2, true},         {"set procedure to lib", 3, true},
      {"set relation into orders", 3, true}, {"a : b", 2, true},
      {"sort on x to y", 4, true},           {"x = a", 0, false},
  };
  for (const Case& c : cases) {
    WordStore words;
    words.get_words(c.line);
    EXPECT_EQ(FileNameAt(words, c.word), c.file) << c.line << " word " << c.word;
  }
}

// The statement's tag: the first word's kind (keywords that may be abbreviated to four
// letters, and those that may not) and whether it makes every name a file.
TEST(WordTags, StatementTagFromTheFirstWord) {
  // «PRO» is too short to abbreviate PROCEDURE, and «retu» fails because RETURN must be written
  // out. The rows with `file_first` set reach it by two roads: «use» and «sele» through
  // PassOne::FileCommand, «GO» through FirstWordExpectsFile, as FileCommand takes no word in G.
  struct Case {
    const char* line;
    LineKind kind;
    bool file_first;
  } cases[] = {
      {"FUNCTION Calc( a )", LineKind::kRoutine, false}, {"func Calc", LineKind::kRoutine, false},
      {"PROC Main", LineKind::kRoutine, false},          {"PRO x", LineKind::kOther, false},
      {"external a, b", LineKind::kExtOrKeyboard, false}, {"KEYBOARD 'x'", LineKind::kExtOrKeyboard, false},
      {"RETURN x", LineKind::kReturn, false},             {"retu x", LineKind::kOther, false},
      {"Quit", LineKind::kReturn, false},                 {"PUBLIC a", LineKind::kPublic, false},
      {"static s", LineKind::kStatic, false},             {"COUNT TO n", LineKind::kTotals, false},
      {"average x TO y", LineKind::kTotals, false},       {"for i = 1 to 9", LineKind::kFor, false},
      {"loca x", LineKind::kLocal, false},                {"PRIVATE a", LineKind::kPrivate, false},
      {"arra a[3]", LineKind::kPrivate, false},           {"DECL a[2]", LineKind::kPrivate, false},
      {"use cust", LineKind::kOther, true},               {"sele 2", LineKind::kOther, true},
      {"GO TOP", LineKind::kOther, true},                 {"x = 1", LineKind::kOther, false},
  };
  for (const Case& c : cases) {
    WordStore words;
    words.get_words(c.line);
    std::vector<uint8_t> tags;
    const uint8_t tag = TagStatement(words, tags);
    // TagLineKind masks the flags off, so a statement that also carries kInput or kAmpersand still
    // compares equal by kind.
    EXPECT_EQ(TagLineKind(tag), c.kind) << c.line;
    EXPECT_EQ((tag & line_tag::kFileFirst) != 0, c.file_first) << c.line;
  }
}

}  // namespace
}  // namespace tarvx
