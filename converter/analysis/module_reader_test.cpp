#include "analysis/module_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/test_support.h"

namespace tarvx {
namespace {

using testing::TempDir;

// A statement's words and line number, and the tags the tagger gave it, as one text.
std::string Describe(const LexedModule& m) {
  std::string s = m.opened ? "open" : "closed";
  s += " lines " + std::to_string(m.lines);
  for (const LexedModule::Statement& st : m.statements) {
    s += "\n" + std::to_string(st.lineNo) + (m.tags.empty() ? "" : "#" + std::to_string(st.tag)) + ":";
    for (uint32_t k = st.first; k < st.first + st.count; ++k) {
      s += " " + m.text.substr(m.words[k].first, m.words[k].second);
      if (k < m.tags.size()) s += "/" + std::to_string(m.tags[k]);
    }
  }
  return s;
}

// Tags every word with its length and the statement with its number of words, so that
// tags visibly belong to their words and statements.
uint8_t LengthTagger(const WordStore& words, std::vector<uint8_t>& tags) {
  for (int i = 0; i < words.wcount; ++i) tags.push_back(static_cast<uint8_t>(words.Word(i).size()));
  return static_cast<uint8_t>(words.wcount);
}

// Modules taken in order from any number of lexing threads are the modules lexed one after
// the other: the same statements, line numbers and tags, and a module that cannot be read
// comes as not opened in its place. There are more modules than any of these thread counts
// may lex ahead, so every thread also waits for the analysis and is woken again.
TEST(ModuleReader, ThreadsHandOverTheModulesInOrder) {
  TempDir d;
  std::vector<std::string> paths;
  for (int k = 0; k < 50; ++k) {
    const std::string name = "M" + std::to_string(k) + ".PRG";
    if (k == 9) {  // never written
      paths.push_back(d / name);
      continue;
    }
    std::string src = "* module " + std::to_string(k) + "\r\nx" + std::to_string(k) + " = 1\r\n";
    for (int j = 0; j < k; ++j) src += "? a" + std::to_string(j) + ", ;\r\n  b\r\nTEXT\r\nx = 2\r\nENDTEXT\r\n";
    d.Write(name, src);
    paths.push_back(d / name);
  }
  std::vector<std::string> expected;
  WordStore scratch;
  for (const std::string& p : paths) {
    LexedModule m;
    LexModule(p, scratch, m, &LengthTagger);
    expected.push_back(Describe(m));
  }
  EXPECT_EQ(expected[9], "closed lines 0");
  EXPECT_EQ(expected[2], "open lines 12\n2#3: x2/2 =/1 1/1\n4#4: ?/1 a0/2 ,/1 b/1\n9#4: ?/1 a1/2 ,/1 b/1");
  for (int threads : {1, 2, 3, 5}) {
    ModuleReader reader(paths, &LengthTagger, threads);
    ASSERT_TRUE(reader.started());
    for (size_t k = 0; k < paths.size(); ++k)
      ASSERT_EQ(Describe(reader.Take(k)), expected[k]) << threads << " threads, module " << k;
  }
}

// A reader left before all modules are taken stops its threads.
TEST(ModuleReader, StopsWhenLeftEarly) {
  TempDir d;
  std::vector<std::string> paths;
  for (int k = 0; k < 40; ++k) {
    d.Write("M" + std::to_string(k) + ".PRG", "x = 1\r\n");
    paths.push_back(d / ("M" + std::to_string(k) + ".PRG"));
  }
  ModuleReader reader(paths, nullptr, 3);
  EXPECT_EQ(Describe(reader.Take(0)), "open lines 1\n1: x = 1");
}

}  // namespace
}  // namespace tarvx

namespace tarvx {
namespace {

// The statements pass 1 takes from a module, «line: word word ...» each (both passes split
// lines by the same rule). A ";" that code follows ends a statement, except where the rest
// of the line is text to the compiler; a last ";" (comments after it allowed) continues it;
// nothing of a line is lost, and every statement gets the line it ends on.
TEST(ModuleReader, StatementsOfALine) {
  struct {
    const char* source;
    const char* statements;
  } cases[] = {
      {"nTop++ ; nBottom++\n", "1: nTop ++|1: nBottom ++|"},
      {"DevPos(r, c); DevOut(s)\n", "1: DevPos ( r , c )|1: DevOut ( s )|"},
      {"a := 1 ; b := 2 + ;\n  3 ; c := 4\n", "1: a := 1|2: b := 2 + 3|2: c := 4|"},
      {"x = 1 + ;  && why\n  2\n", "2: x = 1 + 2|"},
      {"x = 1 ; /* why */\n + 2\n", "2: x = 1 + 2|"},
      {"? 'a;b' ; ? \"c;d\" + [;]\n", "1: ? 'a;b'|1: ? \"c;d\" + [;]|"},
      {"a ; b := \"open\n", "1: a|1: b := \"open|"},
      {"s := \"open ; t\n", "1: s := \"open ; t|"},
      {"x = 1 // a ; b\n", "1: x = 1 // a ; b|"},
      {"; a ; ; b\n", "1:|1: a|1:|1: b|"},
      // A file name keeps its "/" in any statement of the line, as in the first.
      {"x := 1 ; USE data/T ; y := a/b\n", "1: x := 1|1: USE data/T|1: y := a / b|"},
      {"USE ;\n data/T\n", "2: USE data/T|"},
      // The compiler reads these to the end of the line as text.
      {"SET PATH TO a;b\n", "1: SET PATH TO a ; b|"},
      {"SET COLOR TO W/N;N/W\n", "1: SET COLOR TO W / N ; N / W|"},
      {"RUN a ; b\n! c;d\nFIND e;f\nNOTE g ; h\n", "1: RUN a ; b|2: ! c ; d|3: FIND e ; f|4: NOTE g ; h|"},
      {"ENDIF ; n++\nENDD ; n++\nENDCASE ; n++\n", "1: ENDIF ; n ++|2: ENDD ; n ++|3: ENDCASE ; n ++|"},
      {"RUN a ; b ;\n c\n", "2: RUN a ; b c|"},
      // These it does not: the rest of the line runs.
      {"NEXT ; n++\nEND ; n++\n", "1: NEXT|1: n ++|2: END|2: n ++|"},
      // Comments of the C kind are no words, whatever they hold.
      {"/*Function Main()\n* x\n*/\nFunction F\n", "3:|4: Function F|"},
      {"x := 1 /* a ; b */ + 2 ; y := 3\n", "1: x := 1 + 2|1: y := 3|"},
  };
  for (const auto& c : cases) {
    SourceFile src;
    src.SetText(c.source);
    WordStore words;
    std::string got;
    ForEachStatement(src, words, [&](int32_t lineNo) {
      got += std::to_string(lineNo) + ":";
      for (int k = 0; k < words.wcount; ++k) got += " " + std::string(words.Word(k));
      got += "|";
    });
    EXPECT_EQ(got, c.statements) << c.source;
  }
}

}  // namespace
}  // namespace tarvx
