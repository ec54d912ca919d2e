/*
 * Checks GetCurrentDirectoryA against the real working directory and the drive mapping, including
 * the size query that leaves the buffer alone.
 */
#include "platform/win32/processenv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/win32/drive_mapping.h"

namespace {

TEST(GetCurrentDirectoryATest, GivesTheWindowsPathOrTheSizeItNeeds) {
  ASSERT_EQ(chdir("/tmp"), 0);
  char buffer[260] = "untouched";
  // One short of the 7 needed, so the call reports 7 and "untouched" survives.
  EXPECT_EQ(GetCurrentDirectoryA(6, buffer), 7u);  // "C:\tmp" and its NUL
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(GetCurrentDirectoryA(7, buffer), 6u);
  EXPECT_STREQ(buffer, "C:\\tmp");
}

TEST(GetCurrentDirectoryATest, UsesTheDriveThatHoldsTheDirectoryClosest) {
  // With T mapped to /tmp itself, the test expects "T:\" rather than the "C:\tmp" seen above.
  ASSERT_TRUE(pelko::win32::SetDriveDirectory('T', "/tmp"));
  ASSERT_EQ(chdir("/tmp"), 0);
  char buffer[260];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(buffer), buffer), 3u);
  EXPECT_STREQ(buffer, "T:\\");
  pelko::win32::SetDriveDirectory('T', "");
}

}  // namespace
