/*
 * Tests the metadata calls on a ScopedTempDrive that gtest builds anew for each fixture test. The
 * tests set files up through host paths (Host) with POSIX calls and query them through the Windows
 * paths (Path) that these functions take. The checks compare StatFile with host stat, cover
 * failure statuses and the link-following predicates, walk GetNearestExistingDir up absolute and
 * relative paths, and drive GetTempDir through TMPDIR.
 */
#include "client/base/file_metadata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "client/base/file_operations.h"
#include "platform/win32/testing/scoped_temp_drive.h"

namespace pelko::filesystem {
namespace {

class FileMetadataTest : public ::testing::Test {
 protected:
  win32::ScopedTempDrive drive_;
};

// A value outside the enumeration prints nothing, so only the last space stands before the dot.
TEST(FileTypeTest, PrintsItsName) {
  std::ostringstream text;
  text << FileType::REGULAR_FILE << " " << FileType::DIRECTORY << " "
       << FileType::SYMLINK << " " << FileType::OTHER << " "
       << static_cast<FileType>(7) << ".";
  EXPECT_EQ(text.str(), "REGULAR_FILE DIRECTORY SYMLINK OTHER .");
}

TEST_F(FileMetadataTest, StatFileFillsTheRecord) {
  drive_.WriteHostFile("file", "12345");
  ASSERT_EQ(SetHidden(drive_.Path("file"), true), haldo::ds::SUCCESS);
  // 1200 ns is twelve 100 ns FILETIME ticks, so the time survives the round trip exactly and
  // EXPECT_EQ can compare it.
  const absl::Time modified =
      absl::FromUnixSeconds(1'600'000'000) + absl::Nanoseconds(1200);
  // Both times are set to `modified`, which is why access_time is expected to match as well.
  ASSERT_EQ(SetFileTimes(drive_.Path("file"), modified, modified),
            haldo::ds::SUCCESS);

  FileMetadata metadata;
  ASSERT_EQ(StatFile(drive_.Path("file"), &metadata), haldo::ds::SUCCESS);
  struct stat status;
  ASSERT_EQ(stat(drive_.Host("file").c_str(), &status), 0);
  EXPECT_EQ(metadata.path, drive_.Path("file"));
  EXPECT_EQ(metadata.type, FileType::REGULAR_FILE);
  EXPECT_EQ(metadata.size, 5);
  EXPECT_TRUE(metadata.is_hidden);
  EXPECT_EQ(metadata.modification_time, modified);
  EXPECT_EQ(metadata.access_time, modified);
  // The file index that StatFile reports equals the host's inode number.
  EXPECT_EQ(metadata.file_id, status.st_ino);
  EXPECT_NE(metadata.volume_id, 0u);

  ASSERT_EQ(StatFile(drive_.Path(), &metadata), haldo::ds::SUCCESS);
  EXPECT_EQ(metadata.type, FileType::DIRECTORY);
}

TEST_F(FileMetadataTest, StatFileKeepsThePathOnFailure) {
  // A missing file, a path under a missing directory, and a name that is not UTF-8; each must
  // still leave its path in the record.
  const struct {
    std::string path;
    haldo::ds::Status status;
  } cases[] = {
      {drive_.Path("missing"), haldo::ds::UNAVAILABLE_RESOURCE},
      {drive_.Path("missing\\deeper"), haldo::ds::UNAVAILABLE_RESOURCE},
      {drive_.Path("\xC3("), haldo::ds::INVALID_ARGUMENT},
  };
  for (const auto& c : cases) {
    FileMetadata metadata;
    EXPECT_EQ(StatFile(c.path, &metadata), c.status) << c.path;
    EXPECT_EQ(metadata.path, c.path);
  }
}

TEST_F(FileMetadataTest, Predicates) {
  drive_.WriteHostFile("file", "");
  EXPECT_TRUE(PathExists(drive_.Path("file")));
  EXPECT_TRUE(IsRegularFile(drive_.Path("file")));
  EXPECT_FALSE(IsDirectory(drive_.Path("file")));
  EXPECT_TRUE(IsDirectory(drive_.Path()));
  EXPECT_FALSE(PathExists(drive_.Path("missing")));
  ASSERT_EQ(symlink(drive_.Host("file").c_str(), drive_.Host("link").c_str()),
            0);
  EXPECT_FALSE(IsSymlink(drive_.Path("link")));  // reports the target
  EXPECT_TRUE(IsRegularFile(drive_.Path("link")));
}

TEST_F(FileMetadataTest, GetNearestExistingDirWalksUp) {
  mkdir(drive_.Host("existing").c_str(), 0777);
  drive_.WriteHostFile("existing\\file", "");
  // The cases are a missing chain under a directory, an existing file (its parent is the answer),
  // the directory itself, and a path through a file, whose walk passes the file and stops at its
  // parent.
  const struct {
    std::string path;
    std::string dir;
  } cases[] = {
      {drive_.Path("existing\\missing\\deeper"), drive_.Path("existing")},
      {drive_.Path("existing\\file"), drive_.Path("existing")},
      {drive_.Path("existing"), drive_.Path("existing")},
      {drive_.Path("existing\\file\\below"), drive_.Path("existing")},
  };
  for (const auto& c : cases) {
    std::string dir;
    EXPECT_EQ(GetNearestExistingDir(c.path, &dir), haldo::ds::SUCCESS)
        << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
  }
}

TEST_F(FileMetadataTest, GetNearestExistingDirOfARelativePathStopsAtEmpty) {
  // The working directory differs only between the two chdir calls. The results are kept in locals
  // and checked after it is restored, so the remaining tests do not run inside the drive.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(chdir(drive_.Host().c_str()), 0);
  mkdir("here", 0777);
  std::string in_here;
  // It starts non-empty so that the empty answer proves the function wrote it.
  std::string in_current = "unset";
  const auto first = GetNearestExistingDir("here\\missing\\deeper", &in_here);
  const auto second = GetNearestExistingDir("missing\\deeper", &in_current);
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(first, haldo::ds::SUCCESS);
  EXPECT_EQ(in_here, "here");
  EXPECT_EQ(second, haldo::ds::SUCCESS);
  EXPECT_EQ(in_current, "");  // the current directory
}

TEST_F(FileMetadataTest, GetTempDirIsTheMappedTemporaryDirectory) {
  // GetTempPathW takes its answer from TMPDIR here, as the expected results show.
  setenv("TMPDIR", drive_.Host().c_str(), 1);
  std::string dir;
  const haldo::ds::Status status = GetTempDir(&dir);
  // A directory longer than the first buffer is asked for again.
  const std::string deep(300, 'd');
  setenv("TMPDIR", drive_.Host(deep).c_str(), 1);
  std::string deep_dir;
  const haldo::ds::Status deep_status = GetTempDir(&deep_dir);
  // TMPDIR is unset before any check, so no later test sees the drive as its temporary directory.
  unsetenv("TMPDIR");
  EXPECT_EQ(status, haldo::ds::SUCCESS);
  EXPECT_EQ(dir, drive_.Path());
  EXPECT_EQ(deep_status, haldo::ds::SUCCESS);
  EXPECT_EQ(deep_dir, drive_.Path(deep + "\\"));
}

}  // namespace
}  // namespace pelko::filesystem
