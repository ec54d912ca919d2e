/*
 * Tests the win_util conversions and message text against fixed tables. The table test for Win32
 * codes also checks that mapped codes log nothing. The unknown-code test captures exactly one INFO
 * record per call and checks its hexadecimal text and its source location. The message tests
 * compare against the system's own message text.
 */
#include "client/base/win_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/base/testing/scoped_log_capture.h"

namespace pelko {
namespace {

using haldo::ds::Status;
using ::testing::IsEmpty;

// Each row pairs a numeric Win32 code with its expected status. The pairs 2 and 3, 39 and 112, and
// 80 and 183 exercise the branches where two codes share one status.
TEST(ConvertWin32ErrorToStatusTest, MapsTheTable) {
  const struct {
    std::uint32_t error;
    Status status;
  } cases[] = {
      {0, haldo::ds::SUCCESS},
      {2, haldo::ds::UNAVAILABLE_RESOURCE},
      {3, haldo::ds::UNAVAILABLE_RESOURCE},
      {5, haldo::ds::AUTH_ERROR},
      {19, haldo::ds::CANT_WRITE_ON_READ_ONLY_MODE},
      {21, haldo::ds::TEMPORARILY_UNAVAILABLE},
      {32, haldo::ds::FILE_SHARING_VIOLATION_ERROR},
      {39, haldo::ds::DISK_FULL},
      {80, haldo::ds::FILE_EXISTS},
      {87, haldo::ds::INVALID_ARGUMENT},
      {112, haldo::ds::DISK_FULL},
      {120, haldo::ds::UNSUPPORTED},
      {123, haldo::ds::INVALID_LOCAL_TITLE},
      {183, haldo::ds::FILE_EXISTS},
  };
  // One capture spans the whole loop, so a log line from any mapped code makes the final IsEmpty
  // check fail.
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertWin32ErrorToStatus(c.error), c.status) << c.error;
  }
  EXPECT_THAT(log.entries(), IsEmpty());
}

TEST(ConvertWin32ErrorToStatusTest, UnknownCodeIsLoggedInUpperCaseHex) {
  const struct {
    std::uint32_t error;
    const char* text;
  } cases[] = {
      {1450, "Returning GENERIC_ERROR for unknown Windows Error 0x5AA"},
      {1, "Returning GENERIC_ERROR for unknown Windows Error 0x1"},
      {0xFFFFFFFF,
       "Returning GENERIC_ERROR for unknown Windows Error 0xFFFFFFFF"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case means each check sees only the record written by its own call.
    const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
    EXPECT_EQ(ConvertWin32ErrorToStatus(c.error), haldo::ds::GENERIC_ERROR);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::INFO);
    EXPECT_EQ(entries[0].text, c.text);
    // The record carries the base file name and the function of the logging call inside
    // ConvertWin32ErrorToStatus, not those of the test.
    EXPECT_STREQ(entries[0].location.file_name, "win_util.cc");
    EXPECT_STREQ(entries[0].location.function_name,
                 "ConvertWin32ErrorToStatus");
  }
}

// Covers every case label of ConvertStatusToNtStatus, plus CANCELLED and GENERIC_ERROR. Those two
// have no label and reach the default kStatusNotImplemented.
TEST(ConvertStatusToNtStatusTest, MapsTheReverseTable) {
  const struct {
    Status status;
    std::uint32_t nt_status;
  } cases[] = {
      {haldo::ds::SUCCESS, 0},
      {haldo::ds::OPTIMISTIC_SUCCESS, 0},
      {haldo::ds::UNAVAILABLE_WHILE_OFFLINE, 0xC00000B5},
      {haldo::ds::AUTH_ERROR, 0xC0000022},
      {haldo::ds::NO_PERMISSION_TO_CREATE_FILE, 0xC0000022},
      {haldo::ds::TEMPORARILY_UNAVAILABLE, 0xC0000466},
      {haldo::ds::UNAVAILABLE_RESOURCE, 0xC0000034},
      {haldo::ds::INVALID_ARGUMENT, 0xC000000D},
      {haldo::ds::INVALID_LOCAL_TITLE, 0xC000000D},
      {haldo::ds::FILE_EXISTS, 0xC0000035},
      {haldo::ds::PERMISSION_DENIED, 0xC0000061},
      {haldo::ds::CANT_MOVE_UNOWNED_ITEM_INTO_TJ, 0xC0000061},
      {haldo::ds::CANT_MOVE_FOLDER_INTO_TJ, 0xC0000061},
      {haldo::ds::CANT_WRITE_ON_READ_ONLY_MODE, 0xC0000061},
      {haldo::ds::DISK_FULL, 0xC000007F},
      {haldo::ds::DISK_FREE_SPACE_TOO_LOW, 0xC000007F},
      {haldo::ds::FILE_IS_NOT_A_DIRECTORY, 0xC0000103},
      {haldo::ds::FILE_SHARING_VIOLATION_ERROR, 0xC0000043},
      {haldo::ds::CANCELLED, 0xC0000002},
      {haldo::ds::GENERIC_ERROR, 0xC0000002},
  };
  for (const auto& c : cases) {
    // Status_Name labels a failing row by its enum name.
    EXPECT_EQ(ConvertStatusToNtStatus(c.status), c.nt_status)
        << haldo::ds::Status_Name(c.status);
  }
}

// The expected strings include the trailing \r\n of the system message, so these checks rely on
// the system's English message text.
TEST(GetWin32ErrorMessageTest, DecimalCodeAndTheSystemTextWithItsLineBreak) {
  EXPECT_EQ(GetWin32ErrorMessage(2),
            "2: The system cannot find the file specified.\r\n");
  EXPECT_EQ(GetWin32ErrorMessage(32),
            "32: The process cannot access the file because it is being used "
            "by another process.\r\n");
}

// StrCat formats the unsigned code in decimal, so 0xFFFFFFFF shows as 4294967295, not -1.
TEST(GetWin32ErrorMessageTest, CodeWithoutTextIsTheDecimalAlone) {
  EXPECT_EQ(GetWin32ErrorMessage(1450), "1450");
  EXPECT_EQ(GetWin32ErrorMessage(0xFFFFFFFF), "4294967295");
}

}  // namespace
}  // namespace pelko
