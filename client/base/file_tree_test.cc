/*
 * Tests the tree functions on a temporary drive, building trees, links and held-open files from
 * the host side with POSIX calls and checking the results there. MakeTree gives three nested
 * directories with one file each. The captured log records show which failures are logged and in
 * what order.
 */
#include "client/base/file_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "client/base/file_operations.h"
#include "client/base/testing/scoped_log_capture.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/testing/scoped_temp_drive.h"

namespace pelko::filesystem {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class FileTreeTest : public ::testing::Test {
 protected:
  // lstat does not follow links, so a link counts as present even when it leads nowhere.
  bool HostExists(const std::string& name) {
    struct stat status;
    return lstat(drive_.Host(name).c_str(), &status) == 0;
  }
  // a\x.txt, a\b\y.txt, a\b\c\z.txt
  void MakeTree() {
    for (const char* dir : {"a", "a\\b", "a\\b\\c"}) {
      // Parents come first in the list, so each mkdir finds its parent already there.
      mkdir(drive_.Host(dir).c_str(), 0777);
    }
    drive_.WriteHostFile("a\\x.txt", "x");
    drive_.WriteHostFile("a\\b\\y.txt", "y");
    drive_.WriteHostFile("a\\b\\c\\z.txt", "z");
  }

  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  win32::ScopedTempDrive drive_;
};

TEST_F(FileTreeTest, ListDirAppendsNamesWithoutDots) {
  MakeTree();
  // The "kept" element shows ListDir appends; only the rest is sorted, since the order is the
  // system's.
  std::vector<std::string> names = {"kept"};
  ASSERT_EQ(ListDir(drive_.Path("a"), &names), haldo::ds::SUCCESS);
  std::sort(names.begin() + 1, names.end());
  EXPECT_THAT(names, ElementsAre("kept", "b", "x.txt"));

  mkdir(drive_.Host("empty").c_str(), 0777);
  names.clear();
  // A trailing separator on the path is accepted, and an empty directory lists nothing.
  EXPECT_EQ(ListDir(drive_.Path("empty\\"), &names), haldo::ds::SUCCESS);
  EXPECT_THAT(names, IsEmpty());
  EXPECT_THAT(log_.entries(), IsEmpty());
}

TEST_F(FileTreeTest, ListDirFailures) {
  MakeTree();
  std::vector<std::string> names;
  // A missing directory fails in StatFile and nothing is logged; only the file case gets a log
  // line.
  EXPECT_EQ(ListDir(drive_.Path("missing"), &names),
            haldo::ds::UNAVAILABLE_RESOURCE);
  EXPECT_THAT(log_.entries(), IsEmpty());
  EXPECT_EQ(ListDir(drive_.Path("a\\x.txt"), &names),
            haldo::ds::FILE_IS_NOT_A_DIRECTORY);
  EXPECT_THAT(log_.texts(), ElementsAre("Called ReadDir on non-directory."));
}

TEST_F(FileTreeTest, ListDirWithMetadataJoinsThePaths) {
  MakeTree();
  std::vector<FileMetadata> entries;
  ASSERT_EQ(ListDirWithMetadata(drive_.Path("a"), &entries),
            haldo::ds::SUCCESS);
  std::vector<std::string> seen;
  for (const FileMetadata& entry : entries) {
    // A "/" suffix marks directories, so the match checks each entry's type as well as its joined
    // path.
    seen.push_back(entry.path + (entry.type == FileType::DIRECTORY ? "/" : ""));
  }
  EXPECT_THAT(seen, UnorderedElementsAre(drive_.Path("a\\b/"),
                                         drive_.Path("a\\x.txt")));
}

// Every field is what StatFile gives: a link reports its target, and a link
// that leads nowhere is left out as StatFile does not find it.
TEST_F(FileTreeTest, ListDirWithMetadataAgreesWithStatFile) {
  MakeTree();
  drive_.WriteHostFile("a\\big.bin", std::string(70'000, 'x'));
  // The entries differ in size, hidden flag, read-only mode and link kind, so each compared field
  // sees differing values.
  ASSERT_EQ(SetHidden(drive_.Path("a\\big.bin"), true), haldo::ds::SUCCESS);
  ASSERT_EQ(SetFileMode(drive_.Path("a\\x.txt"), 0444), haldo::ds::SUCCESS);
  // A relative link to b inside a, and a link to a name that does not exist.
  ASSERT_EQ(symlink("b", drive_.Host("a\\dir_link").c_str()), 0);
  ASSERT_EQ(symlink("missing", drive_.Host("a\\dangling").c_str()), 0);
  std::vector<FileMetadata> entries;
  ASSERT_EQ(ListDirWithMetadata(drive_.Path("a"), &entries),
            haldo::ds::SUCCESS);
  std::vector<std::string> paths;
  for (const FileMetadata& entry : entries) {
    paths.push_back(entry.path);
    FileMetadata stat;
    ASSERT_EQ(StatFile(entry.path, &stat), haldo::ds::SUCCESS) << entry.path;
    EXPECT_EQ(entry.type, stat.type) << entry.path;
    EXPECT_EQ(entry.size, stat.size) << entry.path;
    EXPECT_EQ(entry.is_hidden, stat.is_hidden) << entry.path;
    EXPECT_EQ(entry.modification_time, stat.modification_time) << entry.path;
    EXPECT_EQ(entry.file_id, stat.file_id) << entry.path;
    EXPECT_EQ(entry.volume_id, stat.volume_id) << entry.path;
  }
  // The directory link appears with its target's record, and the dangling link is left out.
  EXPECT_THAT(paths,
              UnorderedElementsAre(drive_.Path("a\\b"), drive_.Path("a\\x.txt"),
                                   drive_.Path("a\\big.bin"),
                                   drive_.Path("a\\dir_link")));
}

// Only a vanished entry is skipped: any other failure to inspect one ends the
// listing with its status, and what was appended before it stays.
TEST_F(FileTreeTest, ListDirWithMetadataStopsAtAnEntryItCannotInspect) {
  ASSERT_EQ(mkdir(drive_.Host("d").c_str(), 0777), 0);
  // A link to itself: the assertions establish that StatFile fails on it with a status other than
  // UNAVAILABLE_RESOURCE, without naming which.
  ASSERT_EQ(symlink("loop", drive_.Host("d\\loop").c_str()), 0);
  FileMetadata stat;
  const haldo::ds::Status loop_status = StatFile(drive_.Path("d\\loop"), &stat);
  ASSERT_NE(loop_status, haldo::ds::SUCCESS);
  ASSERT_NE(loop_status, haldo::ds::UNAVAILABLE_RESOURCE);
  // One preset record shows that earlier contents are kept and that nothing was appended.
  std::vector<FileMetadata> entries(1);
  entries[0].path = "kept";
  EXPECT_EQ(ListDirWithMetadata(drive_.Path("d"), &entries), loop_status);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, "kept");
}

TEST_F(FileTreeTest, CreateDirRecursiveCreatesTheMissingOnes) {
  ASSERT_EQ(CreateDirRecursive(drive_.Path("a\\b\\c")), haldo::ds::SUCCESS);
  EXPECT_TRUE(IsDirectory(drive_.Path("a\\b\\c")));
  // A path that already exists in full succeeds.
  EXPECT_EQ(CreateDirRecursive(drive_.Path("a\\b")), haldo::ds::SUCCESS);
  drive_.WriteHostFile("file", "");
  EXPECT_EQ(CreateDirRecursive(drive_.Path("file\\d")),
            haldo::ds::FILE_IS_NOT_A_DIRECTORY);
  // Unlike CreateDirRecursive, CreateDir reports an existing directory as FILE_EXISTS.
  EXPECT_EQ(CreateDir(drive_.Path("a")), haldo::ds::FILE_EXISTS);
}

TEST_F(FileTreeTest, CreateDirRecursiveWorksOnRelativePaths) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  // The working directory is restored right after the call, before any check, so no later step
  // runs from inside the temporary drive.
  ASSERT_EQ(chdir(drive_.Host().c_str()), 0);
  const haldo::ds::Status status = CreateDirRecursive("r\\s\\t");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(status, haldo::ds::SUCCESS);
  EXPECT_TRUE(IsDirectory(drive_.Path("r\\s\\t")));
}

TEST_F(FileTreeTest, RemoveDirRemovesEverythingItCan) {
  MakeTree();
  // y.txt is held open without delete sharing.
  const HANDLE held =
      CreateFileW(drive_.Wide("a\\b\\y.txt").c_str(), GENERIC_READ,
                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RemoveDir(drive_.Path("a")),
            haldo::ds::FILE_SHARING_VIOLATION_ERROR);
  CloseHandle(held);
  // Every other entry was removed despite the failure.
  EXPECT_FALSE(HostExists("a\\x.txt"));
  EXPECT_FALSE(HostExists("a\\b\\c"));
  EXPECT_TRUE(HostExists("a\\b\\y.txt"));
  const std::string status = ", Status::FILE_SHARING_VIOLATION_ERROR.";
  // The log order traces the recursion: y.txt fails inside a\b, so a\b is logged as a directory it
  // could not remove, then the parent logs a\b as a failed entry, and finally a itself is logged.
  EXPECT_THAT(
      log_.texts(),
      ElementsAre("Failed to remove " + drive_.Path("a\\b\\y.txt") + status,
                  "Failed to remove directory " + drive_.Path("a\\b") + status,
                  "Failed to remove " + drive_.Path("a\\b") + status,
                  "Failed to remove directory " + drive_.Path("a") + status));
  // Once the handle is closed, a second call removes what was left.
  EXPECT_EQ(RemoveDir(drive_.Path("a")), haldo::ds::SUCCESS);
  EXPECT_FALSE(HostExists("a"));
}

TEST_F(FileTreeTest, RemoveDirRemovesLinksNotWhatTheyLeadTo) {
  MakeTree();
  mkdir(drive_.Host("outside").c_str(), 0777);
  drive_.WriteHostFile("outside\\keep.txt", "keep");
  // Absolute links from inside the tree to a directory and a file outside it.
  ASSERT_EQ(symlink(drive_.Host("outside").c_str(),
                    drive_.Host("a\\linked_dir").c_str()),
            0);
  ASSERT_EQ(symlink(drive_.Host("outside\\keep.txt").c_str(),
                    drive_.Host("a\\linked_file").c_str()),
            0);
  EXPECT_EQ(RemoveDir(drive_.Path("a")), haldo::ds::SUCCESS);
  EXPECT_FALSE(HostExists("a"));
  // Only the links went; the file they led to is intact.
  EXPECT_EQ(drive_.ReadHostFile("outside\\keep.txt"), "keep");
}

TEST_F(FileTreeTest, CopyDirCopiesTheTreeAndOverwrites) {
  MakeTree();
  // An existing target with a stale x.txt checks that files are overwritten.
  mkdir(drive_.Host("copy").c_str(), 0777);
  drive_.WriteHostFile("copy\\x.txt", "old");
  ASSERT_EQ(CopyDir(drive_.Path("a"), drive_.Path("copy")), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("copy\\x.txt"), "x");
  EXPECT_EQ(drive_.ReadHostFile("copy\\b\\y.txt"), "y");
  EXPECT_EQ(drive_.ReadHostFile("copy\\b\\c\\z.txt"), "z");
}

TEST_F(FileTreeTest, CopyDirRefusesATargetInsideItsSource) {
  MakeTree();
  EXPECT_EQ(CopyDir(drive_.Path("a"), drive_.Path("a\\b\\copy")),
            haldo::ds::INVALID_ARGUMENT);
  // The same path for both is refused too, and nothing is created.
  EXPECT_EQ(CopyDir(drive_.Path("a"), drive_.Path("a")),
            haldo::ds::INVALID_ARGUMENT);
  EXPECT_FALSE(HostExists("a\\b\\copy"));
}

TEST_F(FileTreeTest, CopyDirCopiesLinksAsLinks) {
  MakeTree();
  // a\b\loop leads back to a itself, so following it would copy without end.
  ASSERT_EQ(
      symlink(drive_.Host("a").c_str(), drive_.Host("a\\b\\loop").c_str()), 0);
  ASSERT_EQ(symlink("../x.txt", drive_.Host("a\\b\\file_link").c_str()), 0);
  ASSERT_EQ(CopyDir(drive_.Path("a"), drive_.Path("copy")), haldo::ds::SUCCESS);
  EXPECT_EQ(drive_.ReadHostFile("copy\\b\\y.txt"), "y");
  // The links lead where the originals did.
  struct stat status;
  ASSERT_EQ(lstat(drive_.Host("copy\\b\\loop").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  // canonical resolves both sides, showing the copied link reaches the same directory.
  EXPECT_EQ(std::filesystem::canonical(drive_.Host("copy\\b\\loop")),
            std::filesystem::canonical(drive_.Host("a")));
  ASSERT_EQ(lstat(drive_.Host("copy\\b\\file_link").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  // Reading through the copied file link gives a\x.txt's contents.
  EXPECT_EQ(drive_.ReadHostFile("copy\\b\\file_link"), "x");
}

TEST_F(FileTreeTest, CopyDirReportsAMissingSource) {
  EXPECT_EQ(CopyDir(drive_.Path("missing"), drive_.Path("copy")),
            haldo::ds::UNAVAILABLE_RESOURCE);
  // Only CopyDir logs here, because ListDir returns the failure from StatFile without a log line.
  EXPECT_THAT(log_.texts(),
              ElementsAre("Failed to read dir '" + drive_.Path("missing") +
                          "': Status::UNAVAILABLE_RESOURCE"));
}

}  // namespace
}  // namespace pelko::filesystem
