#include "core/module_reader.h"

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
// comes as not opened in its place.
TEST(ModuleReader, ThreadsHandOverTheModulesInOrder) {
  TempDir d;
  std::vector<std::string> paths;
  for (int k = 0; k < 23; ++k) {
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
  for (int threads : {1, 2, 5}) {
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
