#include "tables/RowIndex.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// Filled without a size given up front, the index grows past several capacities; keys that
// share home slots (multiples of a power of two) form long probe runs across the growths.
TEST(RowIndex, GrowsKeepsTheLaterRowAndFindsNoStrangers) {
  RowIndex<int> index;
  EXPECT_EQ(index.Find(1), RowIndex<int>::kNone);
  constexpr int kKeys = 5000;
  for (int row = 0; row < kKeys; ++row) index.Insert(row * 1024, static_cast<std::uint32_t>(row));
  for (int row = 0; row < kKeys; row += 2) index.Insert(row * 1024, static_cast<std::uint32_t>(kKeys + row));
  EXPECT_EQ(index.Size(), static_cast<std::size_t>(kKeys));
  for (int row = 0; row < kKeys; ++row) {
    const std::uint32_t expected = row % 2 == 0 ? kKeys + row : row;
    ASSERT_EQ(index.Find(row * 1024), expected) << row;
    ASSERT_EQ(index.Find(row * 1024 + 1), RowIndex<int>::kNone) << row;
  }
  EXPECT_EQ(index.Find(-1024), RowIndex<int>::kNone);
}

TEST(RowIndex, TextKeysAndAReset) {
  RowIndex<std::string> index;
  index.Reset(2);
  index.Insert("Zoë", 0);
  index.Insert("tapToPlay", 1);
  index.Insert("Zoë", 2);
  EXPECT_EQ(index.Find("Zoë"), 2u);
  EXPECT_EQ(index.Find("tapToPlay"), 1u);
  EXPECT_EQ(index.Find(""), RowIndex<std::string>::kNone);
  index.Reset(0);
  EXPECT_EQ(index.Find("Zoë"), RowIndex<std::string>::kNone);
  EXPECT_EQ(index.Size(), 0u);
}

}  // namespace
