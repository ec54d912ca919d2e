/*
 * Tests the file-opening helpers against files on a temporary mapped drive. The helpers are
 * OpenFileHandle, OpenStdioFile, OpenFstream and ReadFileToBuffer. Each fixture captures the raw
 * log records, so a test can check which lines an open or a read writes. Host files are written
 * and read back directly, which lets each test compare what an opened stream wrote, or what a read
 * returned, with the bytes on disk.
 */
#include "client/base/file_open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "client/base/testing/scoped_log_capture.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/testing/scoped_temp_drive.h"

namespace pelko::filesystem {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FileOpenTest : public ::testing::Test {
 protected:
  // Declared before the drive, so it is built first and already captures any lines logged while
  // the drive is set up.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  win32::ScopedTempDrive drive_;
};

TEST_F(FileOpenTest, OpenFileHandleGivesTheCallersHandle) {
  HANDLE handle = nullptr;
  ASSERT_EQ(OpenFileHandle(drive_.Path("new"), GENERIC_WRITE, 0, CREATE_NEW, 0,
                           &handle),
            haldo::ds::SUCCESS);
  EXPECT_TRUE(CloseHandle(handle));
  // The file made above still exists, so a second CREATE_NEW on the same name must report
  // FILE_EXISTS.
  EXPECT_EQ(OpenFileHandle(drive_.Path("new"), GENERIC_WRITE, 0, CREATE_NEW, 0,
                           &handle),
            haldo::ds::FILE_EXISTS);
  // The escaped bytes in this name are refused before any system call and come back as
  // INVALID_ARGUMENT.
  EXPECT_EQ(OpenFileHandle(drive_.Path("\xC3("), GENERIC_READ, 0, OPEN_EXISTING,
                           0, &handle),
            haldo::ds::INVALID_ARGUMENT);
}

TEST_F(FileOpenTest, StdioModesOpenAsFopenWould) {
  drive_.WriteHostFile("file", "abc");
  const struct {
    const char* mode;
    const char* written;
    const char* result;
  } cases[] = {
      {"rb", nullptr, "abc"}, {"r+b", "X", "Xbc"}, {"wb+", "new", "new"},
      {"a+", "!", "new!"},    {"a", "?", "new!?"},
  };
  for (const auto& c : cases) {
    std::FILE* stream = nullptr;
    ASSERT_EQ(OpenStdioFile(drive_.Path("file"), c.mode, &stream),
              haldo::ds::SUCCESS)
        << c.mode;
    if (c.written != nullptr) std::fputs(c.written, stream);
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(drive_.ReadHostFile("file"), c.result) << c.mode;
  }
  // None of the five modes logs anything on success.
  EXPECT_THAT(log_.entries(), IsEmpty());
}

TEST_F(FileOpenTest, StdioStreamClosesItsHandleAndShareRecord) {
  drive_.WriteHostFile("file", "abc");
  std::FILE* stream = nullptr;
  ASSERT_EQ(OpenStdioFile(drive_.Path("file"), "rb", &stream),
            haldo::ds::SUCCESS);
  std::fclose(stream);
  HANDLE exclusive = nullptr;
  // Share mode 0 only succeeds when no other handle is open, so this shows that fclose released
  // the handle OpenStdioFile took.
  EXPECT_EQ(OpenFileHandle(drive_.Path("file"), GENERIC_READ | GENERIC_WRITE, 0,
                           OPEN_EXISTING, 0, &exclusive),
            haldo::ds::SUCCESS);
  CloseHandle(exclusive);
}

TEST_F(FileOpenTest, BadModesAreRefused) {
  const struct {
    const char* mode;
    haldo::ds::Status status;
  } cases[] = {
      {"", haldo::ds::INVALID_ARGUMENT},
      {"rbbb", haldo::ds::INVALID_ARGUMENT},
      {"x", haldo::ds::INVALID_ARGUMENT},
      {"\xC3", haldo::ds::INVALID_UNICODE_VALUE},
  };
  for (const auto& c : cases) {
    // Preset to a non-null value to prove that every refusal writes null to the output.
    std::FILE* stream = reinterpret_cast<std::FILE*>(1);
    EXPECT_EQ(OpenStdioFile(drive_.Path("file"), c.mode, &stream), c.status)
        << c.mode;
    EXPECT_EQ(stream, nullptr);
  }
  std::vector<std::string> errors;
  for (const auto& entry : log_.entries()) {
    // Only ERROR lines whose text starts with "Failed" are tolerated, so any other error text
    // logged for a bad mode fails the test.
    if (entry.level == LogLevel::ERROR && entry.text.rfind("Failed", 0) != 0) {
      errors.push_back(entry.text);
    }
  }
  EXPECT_THAT(errors, IsEmpty());

  std::FILE* stream = nullptr;
  // A second, local capture records only the calls below, so the single-entry check is not
  // disturbed by the lines from the loop.
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  EXPECT_EQ(OpenStdioFile(drive_.Path("file"), "rt", &stream),
            haldo::ds::INVALID_ARGUMENT);
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "Unrecognized mode character t in mode line rt");
  // The recorded source location shows the mode is rejected inside ModeToHandleFlags.
  EXPECT_STREQ(entries[0].location.function_name, "ModeToHandleFlags");
  // A well-formed mode on a name that does not exist gives UNAVAILABLE_RESOURCE rather than
  // INVALID_ARGUMENT.
  EXPECT_EQ(OpenStdioFile(drive_.Path("missing"), "rb", &stream),
            haldo::ds::UNAVAILABLE_RESOURCE);
}

TEST_F(FileOpenTest, OpenFstreamOpensTheMappedFile) {
  drive_.WriteHostFile("file", "abc");
  std::fstream stream;
  OpenFstream(drive_.Path("file"), std::ios::in | std::ios::binary, &stream);
  ASSERT_TRUE(stream.good());
  std::string text;
  stream >> text;
  EXPECT_EQ(text, "abc");

  std::fstream missing;
  OpenFstream(drive_.Path("missing"), std::ios::in, &missing);
  // OpenFstream reports a missing file through the stream's failbit rather than through a return
  // value.
  EXPECT_TRUE(missing.fail());
  std::fstream throwing;
  // With failbit set in exceptions(), the refused path surfaces as a std::ios::failure throw.
  throwing.exceptions(std::ios::failbit);
  EXPECT_THROW(OpenFstream(drive_.Path("\xC3("), std::ios::in, &throwing),
               std::ios::failure);
}

TEST_F(FileOpenTest, ReadFileToBufferReadsTheWholeFile) {
  const struct {
    const char* name;
    std::size_t size;
  } cases[] = {{"empty", 0}, {"small", 10}, {"pieces", 2500}};
  for (const auto& c : cases) {
    std::string bytes(c.size, '\0');
    // Each byte holds its index cast to char, so a dropped or shifted byte at any offset changes
    // the compared text.
    for (std::size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>(i);
    drive_.WriteHostFile(c.name, bytes);
    Buffer buffer;
    ASSERT_EQ(ReadFileToBuffer(drive_.Path(c.name), &buffer),
              haldo::ds::SUCCESS);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), bytes) << c.name;
  }
}

TEST_F(FileOpenTest, ReadFileToBufferLeavesTheBufferOnFailure) {
  // The buffer starts with four known bytes, so the test can show that a failed read leaves them
  // untouched.
  Buffer buffer("kept", 4);
  EXPECT_EQ(ReadFileToBuffer(drive_.Path("missing"), &buffer),
            haldo::ds::UNAVAILABLE_RESOURCE);
  // A file that opens and then fails its first read: this process's memory
  // at address 0.
  ASSERT_TRUE(win32::SetDriveDirectory('P', "/proc/self"));
  const haldo::ds::Status status = ReadFileToBuffer("P:\\mem", &buffer);
  // The drive letter is unmapped before the checks run, so later tests see P: free whatever the
  // result.
  win32::SetDriveDirectory('P', "");
  EXPECT_EQ(status, haldo::ds::FILE_IO_ERROR);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "kept");
}

}  // namespace
}  // namespace pelko::filesystem
