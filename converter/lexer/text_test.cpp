#include "lexer/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvx {
namespace {

// EqualsNoCase answers as a comparison of the upper-cased bytes does, for every pair of
// bytes (alone, and behind a common prefix, where the loop reaches them), and for texts
// of different lengths.
TEST(Text, EqualsNoCaseIsComparisonOfUpperCasedBytes) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const char a = static_cast<char>(x), b = static_cast<char>(y);
      const bool want = UpperAscii(a) == UpperAscii(b);
      ASSERT_EQ(EqualsNoCase(std::string(1, a), std::string(1, b)), want) << x << " " << y;
      ASSERT_EQ(EqualsNoCase(std::string("nTot") + a + "z", std::string("NtOT") + b + "Z"), want) << x << " " << y;
    }
  }
  EXPECT_FALSE(EqualsNoCase("abc", "ab"));
  EXPECT_TRUE(EqualsNoCase("", ""));
  EXPECT_FALSE(EqualsNoCase("a", ""));
}

}  // namespace
}  // namespace tarvx
