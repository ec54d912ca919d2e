/*
 * Checks NaturalOrderCompare through both overloads on a table of pairs. Only the sign of each
 * result is compared, because the function promises just negative, zero or positive.
 */
#include "strings/natural_order.h"

#include <gtest/gtest.h>

namespace {

// Maps any int to -1, 0 or 1 by subtracting two boolean comparisons.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(NaturalOrderCompareTest, ComparesDigitRunsByValue) {
  struct Case {
    const char* a;
    const char* b;
    bool zeros_matter;
    int order;
  };
  const Case cases[] = {
      {"file2", "file10", false, -1},  {"file10", "file2", false, 1},
      {"file007", "file07", true, -1}, {"file07", "file007", true, 1},
      {"file007", "file07", false, 0}, {"a10b2", "a10b10", false, -1},
      {"a99", "a100", false, -1},      {"abc", "abd", false, -1},
      {"ab", "abc", false, -1},        {"", "", false, 0},
      {"x\xFF", "x1", false, 1},  // bytes compare unsigned
      {"a0", "a00", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        Sign(NaturalOrderCompare(std::string_view(c.a), c.b, c.zeros_matter)),
        c.order)
        << c.a << " " << c.b;
    EXPECT_EQ(Sign(NaturalOrderCompare(c.a, c.b, c.zeros_matter)), c.order)
        << c.a << " " << c.b;
  }
}

}  // namespace
