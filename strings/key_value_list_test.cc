/*
 * Checks pair reading, empty keys and values, and how much survives a bad piece.
 */
#include "strings/key_value_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

TEST(SplitKeyValuePairListTest, ReadsPairsAndStopsAtTheFirstBadPiece) {
  std::vector<std::pair<std::string, std::string>> pairs;
  EXPECT_TRUE(SplitKeyValuePairList("a:1,,b:", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1"), Pair("b", "")));

  pairs.clear();
  EXPECT_FALSE(SplitKeyValuePairList("a:1,b,c:2", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1")));

  pairs.clear();
  // Two colons make three parts, so the first piece already fails and nothing is appended.
  EXPECT_FALSE(SplitKeyValuePairList("a:b:c", &pairs));
  EXPECT_THAT(pairs, IsEmpty());

  EXPECT_TRUE(SplitKeyValuePairList("", &pairs));
  // A lone ":" splits into an empty key and an empty value.
  EXPECT_TRUE(SplitKeyValuePairList(":", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("", "")));
}

}  // namespace
