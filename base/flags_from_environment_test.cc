/*
 * Tests the environment readers with one variable that is set or unset for each case. Unset gives
 * the defaults, set values convert as flag texts, and a failed conversion exits with status 1 and
 * the error text.
 */
#include "base/flags_from_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace base {
namespace {

constexpr char kVariable[] = "PELKO_TEST_ENVIRONMENT_VALUE";

class FlagsFromEnvironmentTest : public ::testing::Test {
 protected:
  // Unsetting after each test keeps one test's value from reaching the next.
  void TearDown() override { unsetenv(kVariable); }
  // The third argument 1 overwrites an existing value, so successive Set calls replace each other.
  void Set(const char* value) { setenv(kVariable, value, 1); }
};

TEST_F(FlagsFromEnvironmentTest, UnsetGivesTheDefault) {
  // Unset explicitly in case the variable came from the outer environment.
  unsetenv(kVariable);
  EXPECT_TRUE(BoolFromEnvironment(kVariable, true));
  EXPECT_EQ(Int32FromEnvironment(kVariable, -3), -3);
  EXPECT_EQ(Int64FromEnvironment(kVariable, 1LL << 40), 1LL << 40);
  EXPECT_EQ(Uint64FromEnvironment(kVariable, 9u), 9u);
  EXPECT_EQ(DoubleFromEnvironment(kVariable, 0.5), 0.5);
  EXPECT_STREQ(StringFromEnvironment(kVariable, "dflt"), "dflt");
}

TEST_F(FlagsFromEnvironmentTest, ValuesConvertAsFlagTexts) {
  Set("0x1f");
  EXPECT_EQ(Int32FromEnvironment(kVariable, 0), 31);
  EXPECT_EQ(Uint64FromEnvironment(kVariable, 0), 31u);
  // Integers accept blanks around the digits.
  Set(" -12 ");
  EXPECT_EQ(Int64FromEnvironment(kVariable, 0), -12);
  Set("Yes");
  EXPECT_TRUE(BoolFromEnvironment(kVariable, false));
  Set("2.25");
  EXPECT_EQ(DoubleFromEnvironment(kVariable, 0), 2.25);
  // Strings come back unconverted, blanks included.
  Set(" as is ");
  EXPECT_STREQ(StringFromEnvironment(kVariable, ""), " as is ");
}

TEST_F(FlagsFromEnvironmentTest, AValueThatDoesNotConvertEndsTheProcess) {
  Set("twelve");
  EXPECT_EXIT(Int32FromEnvironment(kVariable, 0), ::testing::ExitedWithCode(1),
              "^ERROR: error parsing env variable "
              "'PELKO_TEST_ENVIRONMENT_VALUE' with value 'twelve'\n$");
  // 3000000000 is beyond the int32 range, so the conversion fails rather than wrapping.
  Set("3000000000");
  EXPECT_EXIT(Int32FromEnvironment(kVariable, 0), ::testing::ExitedWithCode(1),
              "with value '3000000000'");
  // "on" is not among the accepted bool texts.
  Set("on");
  EXPECT_EXIT(BoolFromEnvironment(kVariable, false),
              ::testing::ExitedWithCode(1), "with value 'on'");
}

}  // namespace
}  // namespace base
