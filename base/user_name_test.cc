/*
 * Checks UserName against the POSIX password entry for the effective user. Also checks that a
 * failing query yields an empty name with a raw WARNING line on standard error.
 */
#include "base/user_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace base {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(UserNameTest, IsTheAccountTheProcessRunsAs) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(UserName(), entry->pw_name);
}

TEST(UserNameTest, AFailedQueryGivesAnEmptyNameAndAWarning) {
  CaptureStderr();
  const std::string name = internal::UserNameFrom(
      [](char*, unsigned int* size) { return *size >= 300 ? 1 : 0; });
  EXPECT_EQ(name, "");
  EXPECT_THAT(GetCapturedStderr(),
              ::testing::MatchesRegex("W0000 00:00:[^\n]* user_name:[0-9]+\\] "
                                      "RAW: UserName\\(\\), name too long\n"));
}

}  // namespace
}  // namespace base
