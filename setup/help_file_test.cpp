/*
 * Checks the help code from single header lines up to the help file named by TARVXSET_HELP_FILE.
 * Header parsing, topic extraction and wrapping run on tables of small inputs, while the search
 * order is tried with temporary directories. The last file-based test reads the real help text and
 * checks that each topic can be found and has a body, so editing that text can make it fail.
 */
#include "help_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_util.h"

namespace tarvxset {
namespace {

using testing::TempDir;
using testing::WriteText;

TEST(HelpFile, HeaderNumberReadsTheFirstTwoCharacters) {
  // The rows cover the two-character window from both sides: "123" loses its third digit, and "
  // 3" has its digit just outside.
  const struct {
    const char* line;
    int want;
  } cases[] = {
      {"07 Publics", 7}, {" 7", 7}, {"7 x", 7},  {"7", 7},   {"123", 12}, {"3x", 3},
      {"x3", -1},        {"  3", -1}, {"", -1},  {"* end", -1}, {"+3", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HeaderNumber(c.line), c.want) << "line «" << c.line << "»";
}

TEST(HelpFile, TopicTextIsItsLinesEachAfterOneBlank) {
  const struct {
    const char* file;
    int topic;
    const char* want;
  } cases[] = {
      {"01 First\nnot this\n*\n03 Source\nline one\nline two\n*\n04 Next\nx\n*\n", 3,
       " line one line two"},
      {"03 Source\r\nline one\r\n*\r\n", 3, " line one"},
      {"03 Last\nno closing line\nat the end", 3, " no closing line at the end"},
      {"01 First\n*\n", 3, ""},
      {"03 Empty\n*\n", 3, ""},
      // A text line of another topic that begins with the digits is taken as the header.
      {"02 Dirs\n3 files are read\nmore\n*\n03 Source\nreal\n*\n", 3, " more"},
      {"header\n 9 Nine\nnine text\n* end\n", 9, " nine text"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.file);
    const std::optional<std::string> got = ReadHelpTopic(in, c.topic);
    ASSERT_TRUE(got.has_value()) << c.file;
    EXPECT_EQ(*got, c.want) << "topic " << c.topic << " of «" << c.file << "» gave «" << *got
                            << "»";
  }
}

TEST(HelpFile, TitlesOfTheTopicTable) {
  EXPECT_EQ(TopicLine(3), "TOPIC : Source directory");
  // A topic without a title still gets the prefix, with its trailing blank.
  EXPECT_EQ(TopicLine(27), "TOPIC : ");
  EXPECT_EQ(TopicLine(28), "TOPIC : ");
  EXPECT_EQ(TopicTitle(29), "Scope of Getlists");
  EXPECT_EQ(TopicTitle(0), "");
  EXPECT_EQ(TopicTitle(31), "");
  EXPECT_EQ(TopicTitle(-4), "");
}

TEST(HelpFile, TarvxDirectoryIsTheOnlyPlaceWhenSet) {
  EXPECT_EQ(HelpFileCandidates("/opt/tvx", "/usr/bin"),
            (std::vector<std::string>{"/opt/tvx/tarvxhlx.txt"}));
  EXPECT_EQ(HelpFileCandidates(nullptr, "/usr/local/bin"),
            (std::vector<std::string>{"tarvxhlx.txt", "/usr/local/bin/tarvxhlx.txt",
                                      "/usr/local/share/tarvx/tarvxhlx.txt"}));
  // An empty TARVX counts as not set, and an empty program directory adds no candidates.
  EXPECT_EQ(HelpFileCandidates("", ""), (std::vector<std::string>{"tarvxhlx.txt"}));

  // One directory holds the file and the other stays empty. Swapping their roles below shows which
  // of the two was searched.
  TempDir with, without;
  WriteText(with.File("tarvxhlx.txt"), "03 Source\nfrom file\n*\n");
  EXPECT_EQ(LoadHelpTopic(HelpFileCandidates(with.path().c_str(), without.path()), 3),
            std::optional<std::string>(" from file"));
  // TARVX names a directory without the file: not found, whatever lies elsewhere.
  EXPECT_EQ(LoadHelpTopic(HelpFileCandidates(without.path().c_str(), with.path()), 3),
            std::nullopt);
  // Without TARVX the installation directory is tried after the current directory.
  EXPECT_EQ(LoadHelpTopic({without.File("tarvxhlx.txt"), with.File("tarvxhlx.txt")}, 3),
            std::optional<std::string>(" from file"));
}

TEST(HelpFile, ShippedFileHasEveryTopicOnceWithText) {
  std::ifstream in(TARVXSET_HELP_FILE);
  ASSERT_TRUE(in) << TARVXSET_HELP_FILE;
  std::ostringstream all;
  all << in.rdbuf();
  // Indexed by topic number, so topic 30 needs at least 31 slots; slot 0 takes lines that read as
  // zero.
  int headers[kLastTopic + 2] = {};
  std::istringstream lines(all.str());
  for (std::string line; std::getline(lines, line);) {
    const int n = HeaderNumber(line);
    // Lines without a number give -1 and must not be used as an index; numbers above the last
    // topic are left out as well.
    if (n >= 0 && n <= kLastTopic) ++headers[n];
  }
  for (int topic = kFirstTopic; topic <= kLastTopic; ++topic) {
    // A second match could be a text line that happens to begin with the topic's digits.
    // ReadHelpTopic stops at the first match, so such a line placed before the real header would
    // hide it.
    EXPECT_EQ(headers[topic], 1) << "header lines of topic " << topic;
    // Reading uses up the stream, and headers are searched from the current position onward, so
    // each topic gets a fresh one.
    std::istringstream file(all.str());
    const std::optional<std::string> text = ReadHelpTopic(file, topic);
    ASSERT_TRUE(text.has_value());
    // The length includes the blank put before each line.
    EXPECT_GT(text->size(), 40u) << "topic " << topic << ": «" << *text << "»";
  }
}

TEST(HelpFile, WrapBreaksAtBlanksAndKeepsTheOpeningBlank) {
  const struct {
    const char* text;
    size_t width;
    // In the first row " one two" takes 8 of 9 columns, and adding " three" would make 14, so the
    // line breaks there. In the fourth row "ab" is closed before the long word is cut, so the word
    // starts on a line of its own.
    std::vector<std::string> want;
  } cases[] = {
      {" one two three", 9, {" one two", "three"}},
      {"one two", 7, {"one two"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
      {"", 5, {}},
      {"   ", 5, {}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> got = WrapText(c.text, c.width);
    std::string shown;
    // The brackets make blanks at the ends of a line visible in the failure message.
    for (const std::string& l : got) shown += "[" + l + "]";
    EXPECT_EQ(got, c.want) << "«" << c.text << "» at " << c.width << " gave " << shown;
  }
}

}  // namespace
}  // namespace tarvxset
