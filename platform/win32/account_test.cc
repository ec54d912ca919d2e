/*
 * Checks GetUserNameA against a direct password lookup of the effective user. A large buffer gets
 * the name and its size. A short one stays untouched and gets the size needed, and a null size
 * pointer is refused.
 */
#include "platform/win32/account.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/winerror.h"

namespace {

TEST(GetUserNameATest, WritesTheAccountNameAndItsSize) {
  const std::string expected = getpwuid(geteuid())->pw_name;
  char buffer[256];
  DWORD size = sizeof(buffer);
  ASSERT_TRUE(GetUserNameA(buffer, &size));
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(size, expected.size() + 1);
}

TEST(GetUserNameATest, ReportsTheSizeNeededWhenTheBufferIsShort) {
  const std::string expected = getpwuid(geteuid())->pw_name;
  char buffer[256] = "untouched";
  // This size is exactly one byte too few: the name fits but its NUL does not.
  DWORD size = static_cast<DWORD>(expected.size());
  EXPECT_FALSE(GetUserNameA(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_FALSE(GetUserNameA(buffer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
