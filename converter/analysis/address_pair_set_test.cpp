#include <gtest/gtest.h>

#include <vector>

#include "analysis/pass1.h"

namespace tarvx {
namespace {

// The pairs are told apart by both addresses and in their order; a null second address (an
// assignment with no text) is a pair like any other.
TEST(AddressPairSet, KeepsEachPairOnce) {
  const char names[4] = {};
  const char* a = &names[0];
  const char* b = &names[1];
  AddressPairSet set;
  EXPECT_TRUE(set.Insert(a, b));
  EXPECT_FALSE(set.Insert(a, b));
  EXPECT_TRUE(set.Insert(b, a));
  EXPECT_TRUE(set.Insert(a, nullptr));
  EXPECT_FALSE(set.Insert(a, nullptr));
  EXPECT_TRUE(set.Insert(b, nullptr));
  EXPECT_EQ(set.size(), 4u);
}

// Growing keeps every pair of the filling; Clear forgets them all, however many there were,
// and the set fills again as if new.
TEST(AddressPairSet, GrowsAndClears) {
  std::vector<int> cells(1000);
  AddressPairSet set;
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(set.Insert(&cells[i], &cells[(i * 7) % cells.size()]));
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_FALSE(set.Insert(&cells[i], &cells[(i * 7) % cells.size()]));
    EXPECT_EQ(set.size(), cells.size());
    set.Clear();
    EXPECT_EQ(set.size(), 0u);
    // A small filling after a large one: the slots of the large one are free.
    EXPECT_TRUE(set.Insert(&cells[0], &cells[0]));
    EXPECT_FALSE(set.Insert(&cells[0], &cells[0]));
    set.Clear();
  }
}

}  // namespace
}  // namespace tarvx
