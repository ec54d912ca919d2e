/*
 * Checks how a Criticality prints, and that its class and flag, packed in one byte, read back and
 * change independently.
 */
#include "base/criticality.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace base {
namespace {

std::string Text(const Criticality& criticality) {
  std::ostringstream stream;
  stream << criticality;
  return stream.str();
}

TEST(CriticalityTest, TextNamesTheClassAndTheFlag) {
  const struct {
    Criticality criticality;
    const char* text;
  } kCases[] = {
      {Criticality(), "USER_FACING:critical"},
      {Criticality(0, false), "BEST_EFFORT:non-critical"},
      {Criticality(2, true), "TRANSFER:critical"},
      {Criticality(6, false), "CONTROL:non-critical"},
      {Criticality(3, true), ":critical"},
      {Criticality(9, false), ":non-critical"},
      {Criticality(127, true), ":critical"},
  };
  // Classes 3, 9 and 127 have no name, so only the colon and the flag remain.
  for (const auto& c : kCases) EXPECT_EQ(Text(c.criticality), c.text);
}

TEST(CriticalityTest, ClassAndFlagChangeIndependently) {
  Criticality criticality(0, true);
  criticality.set_traffic_class(6);
  EXPECT_EQ(criticality.traffic_class(), 6);
  EXPECT_TRUE(criticality.is_critical());
  criticality.set_critical(false);
  EXPECT_EQ(criticality.traffic_class(), 6);
  EXPECT_FALSE(criticality.is_critical());
  // The class keeps to the seven bits of the byte.
  criticality.set_traffic_class(129);
  // 129 shifted left is 258, which the byte cast cuts to 2; shifting right gives 1, and the flag
  // bit stays clear.
  EXPECT_EQ(criticality.traffic_class(), 1);
}

TEST(CriticalityTest, SwapExchangesValues) {
  // `b` is default-constructed, so it starts as USER_FACING and critical.
  Criticality a(0, false), b;
  swap(a, b);
  EXPECT_EQ(Text(a), "USER_FACING:critical");
  EXPECT_EQ(Text(b), "BEST_EFFORT:non-critical");
}

}  // namespace
}  // namespace base
