/*
 * Drives the ANSI file functions against a fresh host directory mapped to drive S:. Contents are
 * read back through host paths with std::ifstream. Each test makes its own directory in SetUp and
 * removes it in TearDown, so no files carry over between tests. The cases cover creating and
 * replacing files, the Win32 error codes for failed opens, access checks, attributes, and the
 * temporary path taken from TMPDIR.
 */
#include "platform/win32/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/winerror.h"

namespace {

// A scratch directory mapped to drive S:.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_io_test.XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so `pattern` afterwards holds the name of the created
    // directory.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    ASSERT_TRUE(pelko::win32::SetDriveDirectory('S', directory_));
  }
  void TearDown() override {
    // The S: mapping is cleared before the directory goes, so no later test can reach the removed
    // directory through it.
    pelko::win32::SetDriveDirectory('S', "");
    std::system(("rm -rf '" + directory_ + "'").c_str());
  }

  std::string Contents(const std::string& name) {
    std::ifstream file(directory_ + "/" + name);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

  std::string directory_;
};

TEST_F(FileIoTest, CreatesWritesCutsAndCloses) {
  HANDLE file = CreateFileA("S:\\out.txt", GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A CREATE_ALWAYS open that makes a new file leaves ERROR_SUCCESS. The second open below expects
  // ERROR_ALREADY_EXISTS instead.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ(Contents("out.txt"), "hello world");

  // An existing file is replaced, and says so.
  file = CreateFileA("S:\\out.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
  // Writing 3 bytes over the 11 leaves "abclo world". SetEndOfFile then cuts the file at the
  // current position, 3.
  ASSERT_TRUE(SetEndOfFile(file));
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ(Contents("out.txt"), "abc");
  // The handle is already closed, so the lookup fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileIoTest, OpeningFailuresGiveWindowsCodes) {
  const struct {
    const char* path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  } kCases[] = {
      {"S:\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"S:\\no\\dir.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"Q:\\unmapped.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"S:\\x.txt", GENERIC_WRITE, 9, ERROR_INVALID_PARAMETER},
      {"S:\\", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(
        CreateFileA(c.path, c.access, 0, nullptr, c.disposition, 0, nullptr),
        INVALID_HANDLE_VALUE)
        << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  HANDLE file = CreateFileA("S:\\new.txt", GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // CREATE_NEW on an existing file fails with ERROR_FILE_EXISTS. This differs from the
  // ERROR_ALREADY_EXISTS that CREATE_ALWAYS reports while still succeeding.
  EXPECT_EQ(CreateFileA("S:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
}

TEST_F(FileIoTest, WritingNeedsWriteAccess) {
  std::ofstream(directory_ + "/in.txt") << "data";
  HANDLE file = CreateFileA("S:\\in.txt", GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Starting at 7 shows that a refused write resets the count to 0.
  DWORD written = 7;
  EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(SetEndOfFile(file));
  CloseHandle(file);
  EXPECT_EQ(Contents("in.txt"), "data");
}

TEST_F(FileIoTest, AttributesTellDirectoriesFilesAndNothing) {
  std::ofstream(directory_ + "/f.txt") << "x";
  EXPECT_EQ(GetFileAttributesA("S:\\"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("S:\\f.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("S:\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing parent directory gives ERROR_PATH_NOT_FOUND, while a missing last component gives
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesA("S:\\none\\f"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileIoTest, TempPathFollowsTmpdirThroughTheDrives) {
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_value = saved != nullptr ? saved : "";
  // The trailing slash is stripped on the host side, and the directory maps to the root of S:, so
  // the result is "S:\".
  setenv("TMPDIR", (directory_ + "/").c_str(), 1);
  char buffer[260] = "untouched";
  // A 3-byte buffer cannot hold the 4 bytes needed, so only the needed size is returned and the
  // buffer is left as it was.
  EXPECT_EQ(GetTempPathA(3, buffer), 4u);  // "S:\" and its NUL
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(GetTempPathA(sizeof(buffer), buffer), 3u);
  EXPECT_STREQ(buffer, "S:\\");
  unsetenv("TMPDIR");
  pelko::win32::SetDriveDirectory('S', "");
  // With neither TMPDIR nor the S: mapping, /tmp maps to "C:\tmp\", which is 7 characters.
  EXPECT_EQ(GetTempPathA(sizeof(buffer), buffer), 7u);
  EXPECT_STREQ(buffer, "C:\\tmp\\");
  if (saved != nullptr) setenv("TMPDIR", saved_value.c_str(), 1);
}

}  // namespace
