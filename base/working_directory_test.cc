/*
 * Runs CurrentWorkingDirectory from POSIX directories entered with chdir, checking a mapped path,
 * a removed directory and a path longer than the buffer.
 */
#include "base/working_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace base {
namespace {

// Runs in `directory`, then returns to where it was.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& directory) {
    // getcwd with a null buffer allocates the string, so it is copied and then freed.
    char* previous = getcwd(nullptr, 0);
    previous_ = previous;
    std::free(previous);
    EXPECT_EQ(chdir(directory.c_str()), 0);
  }
  ~ScopedCurrentDirectory() { EXPECT_EQ(chdir(previous_.c_str()), 0); }

 private:
  std::string previous_;
};

TEST(WorkingDirectoryTest, IsAWindowsPathThroughTheDriveMapping) {
  ScopedCurrentDirectory in("/tmp");
  std::string directory = "unchanged";
  ASSERT_TRUE(CurrentWorkingDirectory(&directory));
  EXPECT_EQ(directory, "C:\\tmp");
}

TEST(WorkingDirectoryTest, FailsLeavingTheOutputWhenTheDirectoryIsGone) {
  char pattern[] = "/tmp/working_directory_test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  ScopedCurrentDirectory in(pattern);
  // Removed while current, so the directory can no longer be read.
  ASSERT_EQ(rmdir(pattern), 0);
  std::string directory = "unchanged";
  EXPECT_FALSE(CurrentWorkingDirectory(&directory));
  EXPECT_EQ(directory, "unchanged");
}

TEST(WorkingDirectoryTest, FailsForADirectoryTooLongForTheBuffer) {
  std::string path = "/tmp/working_directory_test_long";
  mkdir(path.c_str(), 0700);
  const std::string component(100, 'd');
  // 32 characters plus three components of 101 give a 335-character path, beyond the 259 that fit.
  for (int i = 0; i < 3; ++i) {
    path += "/" + component;
    mkdir(path.c_str(), 0700);
  }
  {
    ScopedCurrentDirectory in(path);
    std::string directory = "unchanged";
    EXPECT_FALSE(CurrentWorkingDirectory(&directory));
    EXPECT_EQ(directory, "unchanged");
  }
  // Removes the three components and the base, deepest first, after the scope has left them.
  for (int i = 0; i < 4; ++i) {
    rmdir(path.c_str());
    path.resize(path.rfind('/'));
  }
}

}  // namespace
}  // namespace base
