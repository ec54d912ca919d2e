/*
 * Tests the file functions end to end on a temporary drive. ScopedTempDrive gives each test its
 * own files, with Wide names as Windows paths for the functions under test and Host names as host
 * paths for setup and checks made directly on the host. Most tests open through the fixture's Open
 * and check both results and the last-error code Windows would set. Together they cover
 * dispositions, access and share modes, the read-only, hidden and sparse attribute records, file
 * times, directory search and removal, moves, copies and links, relative paths, a handle adopted
 * by the C runtime, and GetTempPathW.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/win32/crt_io.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/ioapiset.h"
#include "platform/win32/testing/scoped_temp_drive.h"
#include "platform/win32/winbase.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::ScopedTempDrive;

// A handle opened with this share mode never refuses a later handle because of its own sharing.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class FileHandlesTest : public ::testing::Test {
 protected:
  // The security attributes and template handle are always null here; disposition and flags vary
  // per test.
  HANDLE Open(const std::string& name, DWORD access, DWORD share,
              DWORD disposition, DWORD flags = 0) {
    return CreateFileW(drive_.Wide(name).c_str(), access, share, nullptr,
                       disposition, flags, nullptr);
  }

  ScopedTempDrive drive_;
};

TEST_F(FileHandlesTest, OpenFailuresSetTheWindowsCodes) {
  drive_.WriteHostFile("file", "x");
  mkdir(drive_.Host("dir").c_str(), 0777);
  const struct {
    const char* name;
    DWORD disposition;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {"missing", OPEN_EXISTING, 0, ERROR_FILE_NOT_FOUND},
      {"missing\\deeper", OPEN_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
      {"file\\below", OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {"file", CREATE_NEW, 0, ERROR_FILE_EXISTS},
      {"dir", OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    // Each case starts from ERROR_SUCCESS so a code left by an earlier case cannot pass for this
    // one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Open(c.name, GENERIC_READ, kShareAll, c.disposition, c.flags),
              INVALID_HANDLE_VALUE)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // The same directory opens once FILE_FLAG_BACKUP_SEMANTICS is given.
  const HANDLE directory = Open("dir", GENERIC_READ, kShareAll, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(directory, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(directory));
}

TEST_F(FileHandlesTest, CreateAlwaysOnAnExistingFileTruncatesAndSays183) {
  drive_.WriteHostFile("file", "old bytes");
  // A share mode of 0 is admitted because no other handle is open on the file.
  const HANDLE file = Open("file", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(file);
  EXPECT_EQ(drive_.ReadHostFile("file"), "");
}

TEST_F(FileHandlesTest, ReadsWritesSeeksAndCutsAtThePointer) {
  // CREATE_NEW on a name not yet present creates the file with read and write access.
  const HANDLE file = Open("file", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD count = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &count, nullptr));
  EXPECT_EQ(count, 11u);
  LARGE_INTEGER distance;
  distance.QuadPart = 6;
  LARGE_INTEGER position;
  ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_BEGIN));
  char buffer[16] = {};
  // Reading 16 bytes from offset 6 returns the 5 bytes left and still succeeds.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &count, nullptr));
  EXPECT_EQ(std::string(buffer, count), "world");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &count, nullptr));
  EXPECT_EQ(count, 0u);  // the end

  distance.QuadPart = -6;
  // 11 bytes from the end minus 6 leaves the pointer at 5.
  ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_END));
  EXPECT_EQ(position.QuadPart, 5);
  // Cutting at the pointer leaves the first five bytes.
  ASSERT_TRUE(SetEndOfFile(file));
  distance.QuadPart = -1;
  // -1 from the start would be negative, so the move fails and the pointer stays at 5.
  EXPECT_FALSE(SetFilePointerEx(file, distance, nullptr, FILE_BEGIN));
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  CloseHandle(file);
  EXPECT_EQ(drive_.ReadHostFile("file"), "hello");
}

TEST_F(FileHandlesTest, HandleWithoutTheAccessIsRefused) {
  drive_.WriteHostFile("file", "x");
  // GENERIC_READ alone gives this handle no write access.
  const HANDLE file = Open("file", GENERIC_READ, kShareAll, OPEN_EXISTING);
  DWORD count = 0;
  EXPECT_FALSE(WriteFile(file, "y", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Marking the file sparse also needs write access.
  EXPECT_FALSE(DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0,
                               &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(file);
  // After CloseHandle the value names no handle, so even a zero-byte read fails with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(ReadFile(file, nullptr, 0, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileHandlesTest, ShareModesBetweenHandles) {
  drive_.WriteHostFile("file", "x");
  // The reader shares only reading, which decides every case below.
  const HANDLE reader =
      Open("file", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const struct {
    const char* what;
    DWORD access;
    DWORD share;
    bool admitted;
  } cases[] = {
      {"reader sharing read", GENERIC_READ, FILE_SHARE_READ, true},
      {"writer: the open handle does not share write", GENERIC_WRITE, kShareAll,
       false},
      {"reader not sharing the open handle's read", GENERIC_READ,
       FILE_SHARE_WRITE, false},
      {"no data access", FILE_READ_ATTRIBUTES, 0, true},
      {"delete: not shared", DELETE, kShareAll, false},
  };
  for (const auto& c : cases) {
    SetLastError(ERROR_SUCCESS);
    const HANDLE other = Open("file", c.access, c.share, OPEN_EXISTING);
    EXPECT_EQ(other != INVALID_HANDLE_VALUE, c.admitted) << c.what;
    if (other != INVALID_HANDLE_VALUE) {
      CloseHandle(other);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << c.what;
    }
  }
  // Deleting and moving count as delete access, which the open reader does not share.
  EXPECT_FALSE(DeleteFileW(drive_.Wide("file").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileExW(drive_.Wide("file").c_str(),
                           drive_.Wide("moved").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  CloseHandle(reader);
  // Once the reader is closed, nothing holds the file and the delete succeeds.
  EXPECT_TRUE(DeleteFileW(drive_.Wide("file").c_str()));
}

TEST_F(FileHandlesTest, ReadOnlyIsEnforcedAndReportedEverywhere) {
  drive_.WriteHostFile("file", "x");
  const std::u16string path = drive_.Wide("file");
  // Both bits go into the file's attribute record and are read back unchanged by
  // GetFileAttributesW.
  ASSERT_TRUE(SetFileAttributesW(
      path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(path.c_str()),
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

  // Write access to a file whose record is read-only is refused at open, as are deleting it and
  // replacing it by a move.
  EXPECT_EQ(Open("file", GENERIC_WRITE, kShareAll, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  drive_.WriteHostFile("other", "y");
  EXPECT_FALSE(MoveFileExW(drive_.Wide("other").c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Reading is still allowed, and the handle reports the same two attributes.
  const HANDLE reader = Open("file", GENERIC_READ, kShareAll, OPEN_EXISTING);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(reader, &info));
  EXPECT_EQ(info.dwFileAttributes,
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  CloseHandle(reader);

  // FILE_ATTRIBUTE_NORMAL clears both bits, which makes the delete possible again.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(FileHandlesTest, SparseMarkIsKeptInTheAttributeRecord) {
  const HANDLE file =
      Open("file", GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW);
  DWORD returned = 1;
  // FSCTL_SET_SPARSE stores the mark in the attribute record, where the handle's information
  // reports it.
  ASSERT_TRUE(DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0,
                              &returned, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(file, &info));
  EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_SPARSE_FILE);
  CloseHandle(file);
  // Setting other attributes keeps it.
  ASSERT_TRUE(
      SetFileAttributesW(drive_.Wide("file").c_str(), FILE_ATTRIBUTE_HIDDEN));
  // SetFileAttributesW keeps the stored sparse bit while replacing read-only and hidden.
  EXPECT_EQ(GetFileAttributesW(drive_.Wide("file").c_str()),
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SPARSE_FILE);
}

TEST_F(FileHandlesTest, FileTimesKeep100Nanoseconds) {
  drive_.WriteHostFile("file", "x");
  // No data access at all: only the attribute-write right, which SetFileTime requires.
  const HANDLE file =
      Open("file", FILE_WRITE_ATTRIBUTES, kShareAll, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const FILETIME access{0x12345671, 0x01D00000};
  const FILETIME write{0x76543213, 0x01D10000};
  // Both times must survive the round trip through SetFileTime and GetFileInformationByHandle
  // exactly, in 100-nanosecond units; the null creation time is left alone.
  ASSERT_TRUE(SetFileTime(file, nullptr, &access, &write));
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(file, &info));
  CloseHandle(file);
  EXPECT_EQ(info.ftLastAccessTime.dwLowDateTime, access.dwLowDateTime);
  EXPECT_EQ(info.ftLastAccessTime.dwHighDateTime, access.dwHighDateTime);
  EXPECT_EQ(info.ftLastWriteTime.dwLowDateTime, write.dwLowDateTime);
  EXPECT_EQ(info.ftLastWriteTime.dwHighDateTime, write.dwHighDateTime);
}

TEST_F(FileHandlesTest, FindListsEveryEntryWithDotAndDotDot) {
  mkdir(drive_.Host("dir").c_str(), 0777);
  drive_.WriteHostFile("dir\\a.txt", "abc");
  mkdir(drive_.Host("dir\\sub").c_str(), 0777);
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(drive_.Wide("dir\\*").c_str(), &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::map<std::u16string, DWORD> found;
  do {
    // Keyed by name, so the listing order does not matter.
    found[entry.cFileName] = entry.dwFileAttributes;
  } while (FindNextFileW(search, &entry));
  // The search ends with FindNextFileW failing and setting ERROR_NO_MORE_FILES.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  // "." and ".." appear as directories, and a plain file with no stored attributes reports
  // FILE_ATTRIBUTE_NORMAL.
  EXPECT_EQ(found, (std::map<std::u16string, DWORD>{
                       {u".", FILE_ATTRIBUTE_DIRECTORY},
                       {u"..", FILE_ATTRIBUTE_DIRECTORY},
                       {u"a.txt", FILE_ATTRIBUTE_NORMAL},
                       {u"sub", FILE_ATTRIBUTE_DIRECTORY}}));

  // A pattern in a missing directory fails with ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(drive_.Wide("missing\\*").c_str(), &entry),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileHandlesTest, DirectoriesAreCreatedAndRemovedWithTheWindowsCodes) {
  const std::u16string dir = drive_.Wide("dir");
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  // Creating an existing directory again fails with ERROR_ALREADY_EXISTS; creating one under a
  // missing parent fails with ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(drive_.Wide("no\\dir").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  drive_.WriteHostFile("dir\\file", "x");
  // Each removal error matches Windows: a non-empty directory, DeleteFileW on a directory, and
  // RemoveDirectoryW on a file each give their own code.
  EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileW(dir.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(RemoveDirectoryW(drive_.Wide("dir\\file").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  ASSERT_TRUE(DeleteFileW(drive_.Wide("dir\\file").c_str()));
  EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
}

TEST_F(FileHandlesTest, MoveCopyAndLink) {
  drive_.WriteHostFile("a", "first");
  drive_.WriteHostFile("b", "second");
  // Without MOVEFILE_REPLACE_EXISTING an existing target is kept and the move fails.
  EXPECT_FALSE(
      MoveFileExW(drive_.Wide("a").c_str(), drive_.Wide("b").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(MoveFileExW(drive_.Wide("a").c_str(), drive_.Wide("b").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(drive_.ReadHostFile("b"), "first");

  ASSERT_TRUE(
      SetFileAttributesW(drive_.Wide("b").c_str(), FILE_ATTRIBUTE_HIDDEN));
  // With failure on an existing target requested, the copy carries both content and the attribute
  // record: "c" is hidden like "b".
  ASSERT_TRUE(
      CopyFileW(drive_.Wide("b").c_str(), drive_.Wide("c").c_str(), TRUE));
  EXPECT_EQ(drive_.ReadHostFile("c"), "first");
  EXPECT_EQ(GetFileAttributesW(drive_.Wide("c").c_str()),
            FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(
      CopyFileW(drive_.Wide("b").c_str(), drive_.Wide("c").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  // The link names the same file as "b"; linking again onto the existing name fails.
  ASSERT_TRUE(CreateHardLinkW(drive_.Wide("d").c_str(),
                              drive_.Wide("b").c_str(), nullptr));
  EXPECT_EQ(drive_.ReadHostFile("d"), "first");
  EXPECT_FALSE(CreateHardLinkW(drive_.Wide("d").c_str(),
                               drive_.Wide("b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(FileHandlesTest, RelativePathsResolveAgainstTheCurrentDirectory) {
  // The host working directory is saved and restored, because relative Windows paths resolve
  // against it.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(chdir(drive_.Host().c_str()), 0);
  drive_.WriteHostFile("file", "x");
  const DWORD attributes = GetFileAttributesW(u"file");
  const DWORD missing = GetFileAttributesW(u"missing\\file");
  // The code is captured right away, before anything else can run.
  const DWORD missing_error = GetLastError();
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(attributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(missing, INVALID_FILE_ATTRIBUTES);
  // A relative path whose directory is missing gives ERROR_PATH_NOT_FOUND, not
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(missing_error, ERROR_PATH_NOT_FOUND);
}

TEST_F(FileHandlesTest, StdioStreamOwnsTheHandleAndItsShareRecord) {
  const HANDLE file = Open("file", GENERIC_WRITE, 0, CREATE_NEW);
  // The C runtime adopts the handle as a descriptor, and _fdopen wraps that descriptor in a
  // stream.
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file),
                                 _O_WRONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  std::FILE* stream = _fdopen(fd, "wb");
  ASSERT_NE(stream, nullptr);
  std::fputs("through stdio", stream);
  // The handle was opened with a share mode of 0, so even a kShareAll reader is refused while the
  // stream holds it.
  EXPECT_EQ(Open("file", GENERIC_READ, kShareAll, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);  // shared with nobody
  // fclose closes the handle and releases its share record, so an open with a share mode of 0
  // succeeds afterwards.
  ASSERT_EQ(std::fclose(stream), 0);
  EXPECT_EQ(drive_.ReadHostFile("file"), "through stdio");
  const HANDLE again = Open("file", GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
  EXPECT_FALSE(CloseHandle(file));  // closed with the stream

  // A value that names no handle is refused with -1 and EBADF.
  EXPECT_EQ(_open_osfhandle(12345, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(FileHandlesTest, TempPathEndsWithABackslashAndTellsTheSizeNeeded) {
  // TMPDIR points at the drive's host directory, so the temporary path is that drive's root.
  setenv("TMPDIR", drive_.Host().c_str(), 1);
  char16_t small[3];
  // A 3-unit buffer is too small, so the call returns the size needed including the NUL. The
  // second call returns the length without it.
  const DWORD needed = GetTempPathW(3, small);
  std::u16string path(needed, u'\0');
  const DWORD length = GetTempPathW(needed, path.data());
  unsetenv("TMPDIR");
  EXPECT_EQ(needed, 4u);  // "T:\" and its NUL
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(path.substr(0, length), u"T:\\");
}

}  // namespace
