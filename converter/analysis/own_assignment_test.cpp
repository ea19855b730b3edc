#include "analysis/own_assignment.h"

#include <gtest/gtest.h>

namespace tarvx {
namespace {

// Which "=" of a statement assigns, by its word position (-1: none).
TEST(OwnAssignment, TheOneEqualsThatAssigns) {
  struct Case {
    const char* statement;
    int position;
  } cases[] = {
      {"x = 5", 1},
      {"x = y = 5", 1},
      {"aList[3] = 0", 4},
      {"aList[ n = 1 ] = 0", 6},
      {"M->nSum = nSum + 1", 3},
      {"Cust->Amount = 0", 3},
      {"f( a = 1 ) = 2", 6},
      {"? x = 5", -1},
      {"?? x = 5", -1},
      {"DO WHILE n = 1", -1},
      {"LOCATE FOR NAME = \"BOB\"", -1},
      {"SET FILTER TO NAME = \"BOB\"", -1},
      {"IF x = 5", -1},
      {"@ 1, 1 SAY x = 5", -1},
      {"x == 5", -1},
      {"x >= 5", -1},
      {"a ) = 5", -1},            // an unmatched ")": the rest stands inside brackets
      {"cVar WHILE x = 5", -1},   // after a condition word "=" compares
      {"x", -1},
  };
  for (const Case& c : cases) {
    WordStore words;
    words.get_words(c.statement);
    words.FlushOpenString();
    EXPECT_EQ(OwnAssignment(words), c.position) << c.statement;
  }
}

}  // namespace
}  // namespace tarvx
