/*
 * Checks the errno-to-status table entry by entry, the INFO-logged GENERIC_ERROR for numbers
 * outside it, the empty message text, and the reverse table, whose many-to-one entries and EIO
 * fallback keep it from being an inverse. The errno values come from <cerrno> by name, so the
 * expectations hold for whatever numbers the run time assigns.
 */
#include "client/base/posix_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "client/base/testing/scoped_log_capture.h"

namespace pelko {
namespace {

using haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ConvertErrnoToStatusTest, MapsTheTableByName) {
  const struct {
    int error;
    Status status;
  } cases[] = {
      {0, haldo::ds::SUCCESS},
      {EPERM, haldo::ds::PERMISSION_DENIED},
      {ENOENT, haldo::ds::UNAVAILABLE_RESOURCE},
      {EIO, haldo::ds::FILE_IO_ERROR},
      {EACCES, haldo::ds::AUTH_ERROR},
      {EEXIST, haldo::ds::FILE_EXISTS},
      {ENOTDIR, haldo::ds::FILE_IS_NOT_A_DIRECTORY},
      {EINVAL, haldo::ds::INVALID_ARGUMENT},
      {EMFILE, haldo::ds::TOO_MANY_OPEN_FILES},
      {ENOSPC, haldo::ds::DISK_FULL},
      {EROFS, haldo::ds::CANT_WRITE_ON_READ_ONLY_MODE},
      {ECANCELED, haldo::ds::CANCELLED},
      {ENODATA, haldo::ds::MISSING_ATTRIBUTE},
      {ENOTSUP, haldo::ds::UNSUPPORTED},
  };
  // Every mapped number, 0 included, must convert without logging; a table miss would leave an
  // INFO entry in this capture.
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertErrnoToStatus(c.error), c.status) << c.error;
  }
  EXPECT_THAT(log.entries(), IsEmpty());
}

TEST(ConvertErrnoToStatusTest, UnknownNumberIsAGenericErrorLoggedAtInfo) {
  // EINTR; also the Windows run time's numbers of ECANCELED, ENODATA and
  // ENOTSUP, which are other errors (or none) here.
  for (int error : {EINTR, 105, 120, 129, -1}) {
    // A fresh capture for each number, so each miss must log exactly one entry of its own.
    const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
    EXPECT_EQ(ConvertErrnoToStatus(error), haldo::ds::GENERIC_ERROR) << error;
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u) << error;
    EXPECT_EQ(entries[0].level, LogLevel::INFO);
    // The expected text ends after "Error ", so the number itself is not part of the captured
    // record's text.
    EXPECT_EQ(entries[0].text, "Returning GENERIC_ERROR for unknown Error ");
    EXPECT_STREQ(entries[0].location.file_name, "posix_util.cc");
    EXPECT_STREQ(entries[0].location.function_name, "ConvertErrnoToStatus");
  }
}

TEST(GetErrnoMessageTest, IsEmpty) { EXPECT_EQ(GetErrnoMessage(ENOENT), ""); }

// Several statuses share one errno (UNAVAILABLE_RESOURCE and DELETED_RESOURCE both give ENOENT),
// and a status with no entry gives EIO, FILE_IO_ERROR among them, even though EIO converts forward
// to it.
TEST(ConvertStatusToErrnoTest, MapsTheReverseTable) {
  const struct {
    Status status;
    int error;
  } cases[] = {
      {haldo::ds::SUCCESS, 0},
      {haldo::ds::PERMISSION_DENIED, EPERM},
      {haldo::ds::UNAVAILABLE_RESOURCE, ENOENT},
      {haldo::ds::DELETED_RESOURCE, ENOENT},
      {haldo::ds::AUTH_ERROR, EACCES},
      {haldo::ds::FILE_IS_NOT_A_DIRECTORY, ENOTDIR},
      {haldo::ds::INVALID_ARGUMENT, EINVAL},
      {haldo::ds::INVALID_LOCAL_TITLE, EINVAL},
      {haldo::ds::TOO_MANY_OPEN_FILES, EMFILE},
      {haldo::ds::DISK_FULL, ENOSPC},
      {haldo::ds::DISK_FREE_SPACE_TOO_LOW, ENOSPC},
      {haldo::ds::NO_PERMISSION_TO_CREATE_FILE, EROFS},
      {haldo::ds::CANCELLED, ECANCELED},
      {haldo::ds::MISSING_ATTRIBUTE, ENODATA},
      {haldo::ds::UNSUPPORTED, ENOTSUP},
      {haldo::ds::UNSUPPORTED_FOR_SPOTLIGHT, ENOTSUP},
      // Not the inverse of the forward table: these fall to EIO.
      {haldo::ds::FILE_EXISTS, EIO},
      {haldo::ds::FILE_IO_ERROR, EIO},
      {haldo::ds::CANT_WRITE_ON_READ_ONLY_MODE, EIO},
      {haldo::ds::GENERIC_ERROR, EIO},
  };
  // Status_Name labels a failure with the enum's name rather than its number.
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertStatusToErrno(c.status), c.error)
        << haldo::ds::Status_Name(c.status);
  }
}

}  // namespace
}  // namespace pelko
