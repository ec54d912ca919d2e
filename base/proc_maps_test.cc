/*
 * Tests the "maps" line layout with its width and fit rules. Also tests the module walk over this
 * process, over a child process and over a process id that does not exist, and the registration of
 * the procfs_prefix flag.
 */
#include "base/proc_maps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/reflection.h"
#include "platform/win32/testing/sleeping_child.h"

namespace base {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::Not;

// readlink writes no NUL, so the returned length bounds the text; a failure gives an empty path.
std::string SelfPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  return length > 0 ? std::string(path, static_cast<std::size_t>(length))
                    : std::string();
}

// Each name is copied at once, since the iterator's pointer is only good until the next call.
std::vector<std::string> Paths(std::uint32_t pid) {
  std::vector<std::string> paths;
  MemoryMapIterator it(pid);
  const char* filename = nullptr;
  while (it.Next(nullptr, nullptr, nullptr, nullptr, nullptr, &filename)) {
    paths.push_back(filename);
  }
  return paths;
}

struct LineCase {
  std::uint64_t start;
  std::uint64_t end;
  const char* flags;
  std::uint64_t offset;
  std::int64_t inode;
  const char* filename;
  std::uint32_t dev;
  const char* line;
};

TEST(FormatMemoryMapLineTest, WritesTheMapsLayout) {
  // The second case shows three things: addresses wider than eight digits printed whole, an inode
  // longer than its 11-character field printed unpadded, and a sharing 's' read as '-'. The other
  // cases cover null and empty flags, three-letter flags, letters out of place, a null filename
  // and device 0xFFFF splitting into "ff:ff".
  const LineCase cases[] = {
      {65536, 65536 + 4096, "r-xp", 0, 0, "/lib/a.so", 0,
       "00010000-00011000 r-xp 00000000 00:00 0           /lib/a.so\n"},
      {0x7f0012345000, 0x7f0012346000, "rw-s", 0x1000, 123456789012, "/x",
       0x0801,
       "7f0012345000-7f0012346000 rw-- 00001000 08:01 123456789012 /x\n"},
      {1, 2, nullptr, 0, 7, "", 0xFFFF,
       "00000001-00000002 ---p 00000000 ff:ff 7           \n"},
      {1, 2, "", 0, 0, "f", 0,
       "00000001-00000002 ---p 00000000 00:00 0"
       "           f\n"},
      {1, 2, "r-x", 0, 0, "f", 0,
       "00000001-00000002 r-x- 00000000 00:00 0"
       "           f\n"},
      {1, 2, "xwrp", 0, 0, nullptr, 0,
       "00000001-00000002 -w-p 00000000 00:00 0           \n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    char buffer[256];
    const int length =
        FormatMemoryMapLine(buffer, sizeof(buffer), c.start, c.end, c.flags,
                            c.offset, c.inode, c.filename, c.dev);
    // A 0 result compares as an empty string, so a line judged not to fit fails this check.
    EXPECT_EQ(std::string(buffer, length > 0 ? length : 0), c.line);
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.line)));
  }
}

TEST(FormatMemoryMapLineTest, GivesZeroForALineThatDoesNotFit) {
  const std::string line =
      "00010000-00011000 r-xp 00000000 00:00 0           /lib/a.so\n";
  const int size = static_cast<int>(line.size());
  char buffer[128];
  const auto format = [&buffer](int buffer_size) {
    return FormatMemoryMapLine(buffer, buffer_size, 65536, 65536 + 4096, "r-xp",
                               0, 0, "/lib/a.so", 0);
  };
  // A line of `size` characters needs size + 1 bytes with its NUL, so one byte less gives 0.
  EXPECT_EQ(format(size + 1), size);
  EXPECT_EQ(format(size), 0);
  // Nothing is written through a buffer of no size.
  for (const int buffer_size : {0, -1, -1000}) {
    // Filling with 'x' shows afterwards whether the first byte was written.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(format(buffer_size), 0);
    EXPECT_EQ(buffer[0], 'x');
  }
}

TEST(MemoryMapIteratorTest, ListsTheImagesOfThisProcess) {
  // Both 0 and this process's own id name the calling process.
  for (const std::uint32_t pid : {0u, static_cast<std::uint32_t>(getpid())}) {
    SCOPED_TRACE(pid);
    MemoryMapIterator::Buffer buffer;
    // The buffer is accepted and left unused on this platform.
    MemoryMapIterator it(pid, &buffer);
    ASSERT_TRUE(it.Valid());
    // An address inside this test's own code; the module whose path is this executable must
    // contain it.
    const auto code = reinterpret_cast<std::uint64_t>(&SelfPath);
    bool found = false;
    // dev starts at 7 so the check below sees NextExt overwrite it with 0.
    std::uint64_t start, end, offset, dev = 7;
    std::int64_t inode;
    const char* flags;
    const char* filename;
    while (it.NextExt(&start, &end, &flags, &offset, &inode, &filename, &dev)) {
      EXPECT_LT(start, end);
      EXPECT_STREQ(flags, "r-xp");
      EXPECT_EQ(offset, 0u);
      EXPECT_EQ(inode, 0);
      EXPECT_EQ(dev, 0u);
      if (filename == SelfPath()) found = start <= code && code < end;
    }
    EXPECT_TRUE(found);
    // Past the end nothing is written.
    start = 1;
    // The walk has finished, so start must keep its preset 1.
    EXPECT_FALSE(it.Next(&start, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(start, 1u);
  }
}

TEST(MemoryMapIteratorTest, ListsAnotherProcessAsItself) {
  pelko::win32::testing::SleepingChild child;
  ASSERT_NE(child.id(), 0u);
  // Until the child has run exec, its images are this process's.
  std::vector<std::string> paths;
  // Polls for up to about a second, in 10 ms steps, until the child lists some modules and they
  // differ from this process's own.
  for (int attempt = 0; attempt < 100; ++attempt) {
    paths = Paths(child.id());
    if (!paths.empty() && paths != Paths(0)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_THAT(paths, Contains(EndsWith("/sleep")));
  // Once the child has run exec, its list must not include this test's executable.
  EXPECT_THAT(paths, Not(Contains(SelfPath())));
}

TEST(MemoryMapIteratorTest, IsInvalidForAProcessThatDoesNotExist) {
  // A process id taken to be unused. The snapshot fails, and Next returns false without writing.
  MemoryMapIterator it(0x7FFFFFF0);
  EXPECT_FALSE(it.Valid());
  std::uint64_t start = 1;
  EXPECT_FALSE(it.Next(&start, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(start, 1u);
}

TEST(ProcMapsTest, RegistersTheProcfsPrefixFlag) {
  const absl::CommandLineFlag* flag =
      absl::FindCommandLineFlag("procfs_prefix");
  ASSERT_NE(flag, nullptr);
  // The #line directive in proc_maps.cc sets the file name checked here.
  EXPECT_EQ(flag->Filename(), "base/proc_maps");
  EXPECT_EQ(flag->DefaultValue(), "");
  EXPECT_EQ(flag->Help(),
            "string to prepend to /proc filenames opened via OpenProcFile");
}

}  // namespace
}  // namespace base
