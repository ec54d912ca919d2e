/*
 * Tests the single-step file operations on a temporary mapped drive. Results are checked through
 * the host's view of the files and through raw attribute reads. Log capture confirms that only
 * GetDiskSpace writes an error line.
 */
#include "client/base/file_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "absl/time/civil_time.h"
#include "client/base/file_metadata.h"
#include "client/base/testing/scoped_log_capture.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/testing/scoped_temp_drive.h"

namespace pelko::filesystem {
namespace {

class FileOperationsTest : public ::testing::Test {
 protected:
  DWORD Attributes(const std::string& name) {
    // Raw attribute bits, so the tests can compare exact combinations such as READONLY|HIDDEN.
    return GetFileAttributesW(drive_.Wide(name).c_str());
  }

  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  win32::ScopedTempDrive drive_;
};

TEST_F(FileOperationsTest, CreateNewFileLeavesAnExistingFileAlone) {
  ASSERT_EQ(CreateNewFile(drive_.Path("file")), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("file"), "");
  drive_.WriteHostFile("file", "data");
  EXPECT_EQ(CreateNewFile(drive_.Path("file")), haldo::ds::FILE_EXISTS);
  EXPECT_EQ(drive_.ReadHostFile("file"), "data");
}

TEST_F(FileOperationsTest, SetFileModeFollowsTheOwnerWriteBit) {
  drive_.WriteHostFile("file", "data");
  // HIDDEN is set first so the checks below can show that SetFileMode changes only the read-only
  // bit.
  ASSERT_EQ(SetHidden(drive_.Path("file"), true), haldo::ds::SUCCESS);
  ASSERT_EQ(SetFileMode(drive_.Path("file"), 0444), haldo::ds::SUCCESS);
  EXPECT_EQ(Attributes("file"),
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  // A read-only file refuses deletion, which maps to AUTH_ERROR.
  EXPECT_EQ(RemoveFile(drive_.Path("file")), haldo::ds::AUTH_ERROR);
  ASSERT_EQ(SetFileMode(drive_.Path("file"), 0644), haldo::ds::SUCCESS);
  EXPECT_EQ(Attributes("file"), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(SetFileMode(drive_.Path("missing"), 0644),
            haldo::ds::UNAVAILABLE_RESOURCE);
  EXPECT_EQ(RemoveFile(drive_.Path("file")), haldo::ds::SUCCESS);
}

TEST_F(FileOperationsTest, SetFileTimesClampsIntoTheStorableRange) {
  drive_.WriteHostFile("file", "");
  const absl::Time in_1970 =
      absl::FromCivil(absl::CivilSecond(1970, 6, 1), absl::UTCTimeZone());
  const absl::Time in_1980 =
      absl::FromCivil(absl::CivilSecond(1980, 1, 1), absl::UTCTimeZone());
  const absl::Time in_2020 = absl::FromUnixSeconds(1'600'000'000);
  ASSERT_EQ(SetFileTimes(drive_.Path("file"), in_2020, in_1970),
            haldo::ds::SUCCESS);
  FileMetadata metadata;
  ASSERT_EQ(StatFile(drive_.Path("file"), &metadata), haldo::ds::SUCCESS);
  // The mid-1970 modification time lies before the storable range and comes back clamped up to
  // in_1980.
  EXPECT_EQ(metadata.modification_time, in_1980);
  EXPECT_EQ(metadata.access_time, in_2020);
  EXPECT_EQ(SetFileTimes(drive_.Path("missing"), in_2020, in_2020),
            haldo::ds::UNAVAILABLE_RESOURCE);
}

TEST_F(FileOperationsTest, RenameCopyAndLink) {
  drive_.WriteHostFile("a", "first");
  drive_.WriteHostFile("b", "second");
  // Renaming onto the existing "b" replaces its contents.
  ASSERT_EQ(RenamePath(drive_.Path("a"), drive_.Path("b")), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("b"), "first");
  drive_.WriteHostFile("c", "old");
  ASSERT_EQ(CopySingleFile(drive_.Path("b"), drive_.Path("c")),
            haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("c"), "first");
  ASSERT_EQ(MakeHardLink(drive_.Path("b"), drive_.Path("d")),
            haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("d"), "first");
  // A second link with an existing name fails with FILE_EXISTS.
  EXPECT_EQ(MakeHardLink(drive_.Path("b"), drive_.Path("d")),
            haldo::ds::FILE_EXISTS);
  EXPECT_EQ(RenamePath(drive_.Path("\xC3("), drive_.Path("x")),
            haldo::ds::INVALID_ARGUMENT);
}

TEST_F(FileOperationsTest, GetDiskSpaceStoresOnlyWhatIsAsked) {
  std::uint64_t available = 0;
  std::uint64_t total = 0;
  ASSERT_EQ(GetDiskSpace(drive_.Path(), &available, &total),
            haldo::ds::SUCCESS);
  EXPECT_GT(total, 0u);
  EXPECT_LE(available, total);
  EXPECT_EQ(GetDiskSpace(drive_.Path(), nullptr, nullptr), haldo::ds::SUCCESS);

  std::uint64_t kept = 7;
  // Q: is not mapped, so the call fails, `kept` stays 7, and exactly one error line is logged.
  EXPECT_EQ(GetDiskSpace("Q:\\nowhere", &kept, nullptr),
            haldo::ds::UNAVAILABLE_RESOURCE);
  EXPECT_EQ(kept, 7u);
  EXPECT_THAT(
      log_.texts(),
      ::testing::ElementsAre(
          "GetDiskFreeSpaceExW() failed: Status::UNAVAILABLE_RESOURCE"));
}

}  // namespace
}  // namespace pelko::filesystem
