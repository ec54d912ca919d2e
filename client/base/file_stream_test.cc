/*
 * Tests FileStream against a temporary drive whose files the test also writes and reads directly
 * from the host side, checking statuses, file contents and captured log records. The open-file
 * count and limit are process-wide, so each test compares counts against a value read at its
 * start, and the fixture restores the limit when it ends. Failures of the layer below are provoked
 * in three ways: a handle opened for reading only, a drive mapped onto a device directory, and a
 * host file-size limit that makes writes fail or fall short.
 */
#include "client/base/file_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/base/testing/scoped_log_capture.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/testing/scoped_temp_drive.h"

namespace pelko {
namespace {

using ::testing::EndsWith;
using ::testing::IsEmpty;

// Limits the size of the files this process writes (beyond it writes fail
// with EFBIG) while it lives.
class ScopedFileSizeLimit {
 public:
  // Saves the current limit so the destructor can restore it; only the soft limit changes. SIGXFSZ
  // is ignored so that a write past the limit fails with an error instead of ending the test
  // process.
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  // The saved limit comes back before the default signal action does, so no write over the low
  // limit can meet that default action.
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  struct rlimit saved_;
};

class FileStreamTest : public ::testing::Test {
 protected:
  // The limit is shared by the whole process, so a test that lowers it would otherwise leave every
  // later test unable to open anything; 10,000 is the default the header names.
  ~FileStreamTest() override { FileStream::SetMaxOpenFiles(10'000); }

  // Takes exactly size() bytes, so the comparison does not depend on a terminating zero in the
  // buffer.
  static std::string Text(const Buffer& buffer) {
    return std::string(buffer.data(), buffer.size());
  }

  // Declared before the drive, so it is still capturing while the drive is destroyed.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  win32::ScopedTempDrive drive_;
};

TEST_F(FileStreamTest, OpenModes) {
  // A 4-byte file checks that kRead and kReadWrite open an existing file and that neither changes
  // it.
  drive_.WriteHostFile("existing", "data");
  const int before = FileStream::GetOpenFileCount();
  const struct {
    const char* name;
    FileStream::Mode mode;
    haldo::ds::Status status;
  } cases[] = {
      {"missing", FileStream::kRead, haldo::ds::UNAVAILABLE_RESOURCE},
      {"existing", FileStream::kRead, haldo::ds::SUCCESS},
      {"existing", FileStream::kReadWrite, haldo::ds::SUCCESS},
      {"created", FileStream::kReadWrite, haldo::ds::SUCCESS},
      {"existing", FileStream::kCreateNew, haldo::ds::FILE_EXISTS},
      {"new", FileStream::kCreateNew, haldo::ds::SUCCESS},
      {"no\\dir", FileStream::kCreateNew, haldo::ds::UNAVAILABLE_RESOURCE},
  };
  // Each stream lives for one iteration, so its destructor closes it before the next case; the
  // count check shows that only a successful Open is counted.
  for (const auto& c : cases) {
    FileStream stream(drive_.Path(c.name));
    EXPECT_EQ(stream.Open(c.mode), c.status) << c.name << " " << c.mode;
    EXPECT_EQ(FileStream::GetOpenFileCount(),
              before + (c.status == haldo::ds::SUCCESS ? 1 : 0));
  }
  EXPECT_EQ(FileStream::GetOpenFileCount(), before);
  // Opening with kReadWrite left the existing file's bytes as they were.
  EXPECT_EQ(drive_.ReadHostFile("existing"), "data");
  // kCreateNew makes an empty file whose attributes are exactly the sparse flag and nothing else.
  EXPECT_EQ(drive_.ReadHostFile("new"), "");
  EXPECT_EQ(GetFileAttributesW(drive_.Wide("new").c_str()),
            FILE_ATTRIBUTE_SPARSE_FILE);
}

TEST_F(FileStreamTest, FailedSparseMarkKeepsTheStreamOpen) {
  // A device cannot be sparse.
  ASSERT_TRUE(win32::SetDriveDirectory('V', "/dev"));
  // Drive V is mapped to the host's /dev, so this path names the null device, which opens for
  // writing but cannot be marked sparse.
  FileStream stream("V:\\null");
  const haldo::ds::Status opened = stream.Open(FileStream::kReadWrite);
  const haldo::ds::Status written = stream.Write(Buffer("x", 1), 0);
  // All results are kept and the mapping is removed before any check, so the mapping is undone
  // even when the ASSERT below stops the test.
  stream.Close();
  win32::SetDriveDirectory('V', "");
  EXPECT_EQ(opened, haldo::ds::SUCCESS);
  EXPECT_EQ(written, haldo::ds::SUCCESS);
  const auto entries = log_.entries();
  // The failed sparse mark is the only record: it is logged from Open, which still succeeds, and
  // the write afterwards works.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "DeviceIoControl() failed, error=0x1");
  EXPECT_STREQ(entries[0].location.function_name, "Open");
}

TEST_F(FileStreamTest, OpenLimit) {
  FileStream first(drive_.Path("a"));
  FileStream second(drive_.Path("b"));
  // Leaves room for exactly one more stream beyond those already open in the process.
  FileStream::SetMaxOpenFiles(FileStream::GetOpenFileCount() + 1);
  ASSERT_EQ(first.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  // The limit is checked for every mode, kCreateNew included.
  EXPECT_EQ(second.Open(FileStream::kReadWrite),
            haldo::ds::TOO_MANY_OPEN_FILES);
  EXPECT_EQ(second.Open(FileStream::kCreateNew),
            haldo::ds::TOO_MANY_OPEN_FILES);
  // Closing frees the one slot, so the stream that was refused can now open.
  EXPECT_EQ(first.Close(), haldo::ds::SUCCESS);
  EXPECT_EQ(second.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  // A limit of 0 refuses the next Open while `second`, opened earlier, stays open.
  FileStream::SetMaxOpenFiles(0);
  EXPECT_EQ(first.Open(FileStream::kRead), haldo::ds::TOO_MANY_OPEN_FILES);
  EXPECT_EQ(FileStream::GetMaxOpenFiles(), 0);
}

TEST_F(FileStreamTest, CloseCountsOnce) {
  FileStream stream(drive_.Path("a"));
  const int before = FileStream::GetOpenFileCount();
  ASSERT_EQ(stream.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  // A second Close on a closed stream succeeds without lowering the count again, so the count ends
  // where it began rather than one below.
  EXPECT_EQ(stream.Close(), haldo::ds::SUCCESS);
  EXPECT_EQ(stream.Close(), haldo::ds::SUCCESS);
  EXPECT_EQ(FileStream::GetOpenFileCount(), before);
}

TEST_F(FileStreamTest, MovesKeepTheCount) {
  const int before = FileStream::GetOpenFileCount();
  FileStream a(drive_.Path("a"));
  FileStream b(drive_.Path("b"));
  ASSERT_EQ(a.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  ASSERT_EQ(b.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  // Moving hands over the counted handle, so the total stays at two, and the moved-from stream
  // keeps no path.
  FileStream moved(std::move(a));
  EXPECT_EQ(a.path(), "");
  EXPECT_EQ(FileStream::GetOpenFileCount(), before + 2);
  // Move assignment closes b's own file first, so one of the two counted streams is gone and b now
  // holds a's file.
  b = std::move(moved);  // b's own file is closed
  EXPECT_EQ(b.path(), drive_.Path("a"));
  EXPECT_EQ(FileStream::GetOpenFileCount(), before + 1);
  EXPECT_EQ(b.Close(), haldo::ds::SUCCESS);
  EXPECT_EQ(FileStream::GetOpenFileCount(), before);
}

TEST_F(FileStreamTest, ReadsWithinTheFile) {
  drive_.WriteHostFile("ten", "0123456789");
  FileStream stream(drive_.Path("ten"));
  ASSERT_EQ(stream.Open(FileStream::kRead), haldo::ds::SUCCESS);
  const struct {
    std::int64_t offset;
    std::int64_t size;
    const char* bytes;
  } cases[] = {
      {0, 100, "0123456789"}, {2, 3, "234"}, {10, 5, ""},
      {50, 10, ""},           {0, 0, ""},
  };
  // Offset 10 is exactly the end and 50 is past it: both succeed with no bytes. A size of 100 from
  // 0 gives all ten.
  for (const auto& c : cases) {
    // Starting from "old" shows that Read replaces the buffer's contents rather than appending to
    // them.
    Buffer out("old", 3);
    ASSERT_EQ(stream.Read(c.offset, c.size, &out), haldo::ds::SUCCESS);
    EXPECT_EQ(Text(out), c.bytes) << c.offset;
  }
  // Even a size near the limit takes no more room than the file has.
  Buffer out;
  // 0xFFFFFFFF is one byte under 4 GiB, the largest size Read accepts; the capacity check shows
  // the buffer is sized by what is read, not by the request.
  ASSERT_EQ(stream.Read(0, 0xFFFFFFFF, &out), haldo::ds::SUCCESS);
  EXPECT_EQ(Text(out), "0123456789");
  EXPECT_LE(out.capacity(), 64);
}

TEST_F(FileStreamTest, ReadRefusesSizesOutsideOneCall) {
  drive_.WriteHostFile("ten", "0123456789");
  FileStream stream(drive_.Path("ten"));
  ASSERT_EQ(stream.Open(FileStream::kRead), haldo::ds::SUCCESS);
  // -1 is negative and 1 << 32 is exactly 4 GiB, the first size refused; in both cases `out` keeps
  // "kept".
  for (const auto& [offset, size] :
       std::vector<std::pair<int64_t, int64_t>>{{0, -1}, {0, 1LL << 32}}) {
    Buffer out("kept", 4);
    EXPECT_EQ(stream.Read(offset, size, &out), haldo::ds::INVALID_ARGUMENT);
    EXPECT_EQ(Text(out), "kept");
  }
}

TEST_F(FileStreamTest, NegativeOffsetFailsAtTheSeek) {
  drive_.WriteHostFile("file", "data");
  FileStream stream(drive_.Path("file"));
  ASSERT_EQ(stream.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  Buffer out("kept", 4);
  const struct {
    const char* operation;
    std::function<haldo::ds::Status()> call;
  } cases[] = {
      {"Read", [&] { return stream.Read(-1, 5, &out); }},
      {"Write", [&] { return stream.Write(Buffer("x", 1), -1); }},
      {"Write chunks",
       [&] { return stream.Write(ChunkedBuffer(Buffer("x", 1)), -1); }},
      {"Truncate", [&] { return stream.Truncate(-1); }},
  };
  std::vector<std::string> lines;
  // Each of the four calls seeks to -1 first, so each adds the same pair of log lines: the seek
  // failure, then the fallback status conversion.
  for (const auto& c : cases) {
    // The system's negative-seek error has no status of its own.
    EXPECT_EQ(c.call(), haldo::ds::FILE_IO_ERROR) << c.operation;
    lines.push_back("Error setting file pointer of opened file: 0x83");
    lines.push_back("Returning GENERIC_ERROR for unknown Windows Error 0x83");
  }
  EXPECT_EQ(log_.texts(), lines);
  // No operation reached the data: the read buffer and the file are unchanged.
  EXPECT_EQ(Text(out), "kept");
  EXPECT_EQ(drive_.ReadHostFile("file"), "data");
}

TEST_F(FileStreamTest, WritesBuffersAndChunksAtOffsets) {
  FileStream stream(drive_.Path("file"));
  ASSERT_EQ(stream.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  // An empty write succeeds and leaves the new file empty.
  ASSERT_EQ(stream.Write(Buffer(), 0), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("file"), "");
  ChunkedBuffer chunks;
  chunks.Append(Buffer("abc", 3));
  chunks.Append(Buffer("defg", 4));
  // Writing at 10 into an empty file leaves bytes 0 to 9 as zeros, then the chunks follow in
  // order: 17 bytes in all.
  ASSERT_EQ(stream.Write(std::move(chunks), 10), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("file"), std::string(10, '\0') + "abcdefg");
  // "XY" overwrites bytes 1 and 2 of the zero gap, and Append adds "!" after the last byte, making
  // 18 bytes.
  ASSERT_EQ(stream.Write(Buffer("XY", 2), 1), haldo::ds::SUCCESS);
  ASSERT_EQ(stream.Append(Buffer("!", 1)), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("file"),
            std::string("\0XY", 3) + std::string(7, '\0') + "abcdefg!");

  ASSERT_EQ(stream.Truncate(3), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("file"), std::string("\0XY", 3));
  // Extending from 3 to 5 bytes adds zeros at the end.
  ASSERT_EQ(stream.Truncate(5), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("file"), std::string("\0XY\0\0", 5));
  ASSERT_EQ(stream.Truncate(0), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("file"), "");
  // None of these operations logs anything when it succeeds.
  EXPECT_THAT(log_.entries(), IsEmpty());
}

TEST_F(FileStreamTest, LayerFailuresAreLoggedAndReported) {
  drive_.WriteHostFile("file", "data");
  FileStream stream(drive_.Path("file"));
  // Opened with kRead, so every change through this handle is refused.
  ASSERT_EQ(stream.Open(FileStream::kRead), haldo::ds::SUCCESS);

  // Writing through a handle opened for reading: access denied.
  EXPECT_EQ(stream.Write(Buffer("x", 1), 0), haldo::ds::AUTH_ERROR);
  ChunkedBuffer chunks(Buffer("abc", 3));
  EXPECT_EQ(stream.Write(std::move(chunks), 0), haldo::ds::AUTH_ERROR);
  EXPECT_EQ(stream.Truncate(0), haldo::ds::AUTH_ERROR);
  const auto entries = log_.entries();
  // The plain write and Truncate log one line each; the chunked write logs the layer's line and
  // then its own summary from Write, naming the byte count and the path.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].text, "Failed to write to file: 0x5");
  EXPECT_EQ(entries[1].text, "Failed to write to file: 0x5");
  EXPECT_EQ(entries[2].text, "Could not write 3 bytes to file " +
                                 drive_.Path("file") + ": Status::AUTH_ERROR");
  EXPECT_STREQ(entries[2].location.function_name, "Write");
  EXPECT_EQ(entries[3].text, "Failed to send end of file: 0x5");
}

TEST_F(FileStreamTest, GenericErrorReachesTheCallerAsFileIoError) {
  FileStream stream(drive_.Path("file"));
  ASSERT_EQ(stream.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  // Past the file size limit: a code the status table lacks.
  haldo::ds::Status status;
  {
    // A limit of 0 makes even a 1-byte write fail with an error the status table has no entry for;
    // the block lifts the limit before the checks.
    const ScopedFileSizeLimit limit(0);
    status = stream.Write(ChunkedBuffer(Buffer("x", 1)), 0);
  }
  // The log names GENERIC_ERROR, but the caller is given FILE_IO_ERROR.
  EXPECT_EQ(status, haldo::ds::FILE_IO_ERROR);
  EXPECT_THAT(
      log_.texts(),
      ::testing::Contains("Could not write 1 bytes to file " +
                          drive_.Path("file") + ": Status::GENERIC_ERROR"));
}

TEST_F(FileStreamTest, ShortWriteIsAFailure) {
  // The system takes 1 byte of 2.
  FileStream stream(drive_.Path("file"));
  ASSERT_EQ(stream.Open(FileStream::kReadWrite), haldo::ds::SUCCESS);
  haldo::ds::Status status;
  {
    // A limit of 1 lets the system take the first byte of "ab" and refuse the second.
    const ScopedFileSizeLimit limit(1);
    status = stream.Write(Buffer("ab", 2), 0);
  }
  // A short count is reported as a failure, and the byte that was written stays in the file.
  EXPECT_EQ(status, haldo::ds::FILE_IO_ERROR);
  EXPECT_EQ(drive_.ReadHostFile("file"), "a");
}

}  // namespace
}  // namespace pelko
