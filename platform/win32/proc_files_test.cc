/*
 * Feeds the /proc parsers hand-written texts that cover blanks and parentheses in paths and
 * commands, the " (deleted)" mark, the merging of a file's mappings, and lines that must be
 * refused. It then checks the readers against this test process's own /proc entries.
 */
#include "platform/win32/proc_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace pelko::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::Optional;

// The expected base and end are cast to uintptr_t, so hexadecimal literals compare with the fields
// without sign or width mismatches.
MATCHER_P3(IsImage, base, end, path, "") {
  return arg.base == static_cast<std::uintptr_t>(base) &&
         arg.end == static_cast<std::uintptr_t>(end) && arg.path == path;
}

TEST(ParseImageMappingsTest, JoinsTheMappingsOfEachExecutableFile) {
  // libc has three mappings but only one of them is r-xp, and they merge into one image. The
  // anonymous line has no path. The path of the app keeps its blanks and "(1)". data.bin is never
  // executable and "[vdso]" is not a file, so both are dropped. The last line has no newline and
  // loses its deleted mark.
  const std::string maps =
      "7f0000001000-7f0000003000 r-xp 00001000 08:01 12 /lib/libc.so.6\n"
      "7f0000000000-7f0000001000 r--p 00000000 08:01 12 /lib/libc.so.6\n"
      "7f0000003000-7f0000004000 rw-p 00003000 08:01 12 /lib/libc.so.6\n"
      "7f0000004000-7f0000005000 rw-p 00000000 00:00 0 \n"
      "55aa00000000-55aa00002000 r-xp 00000000 08:01 7   "
      "/opt/my app/bin (1)\n"
      "7f0000010000-7f0000011000 r--s 00000000 08:01 9 /usr/share/data.bin\n"
      "7ffc00000000-7ffc00001000 r-xp 00000000 00:00 0  [vdso]\n"
      "7f0000020000-7f0000021000 r-xp 00000000 00:05 3 /tmp/gone (deleted)";
  EXPECT_THAT(
      ParseImageMappings(maps),
      ElementsAre(
          IsImage(0x55aa00000000, 0x55aa00002000, "/opt/my app/bin (1)"),
          IsImage(0x7f0000000000, 0x7f0000004000, "/lib/libc.so.6"),
          IsImage(0x7f0000020000, 0x7f0000021000, "/tmp/gone")));
}

TEST(ParseImageMappingsTest, SkipsLinesThatDoNotParse) {
  for (const char* line : {
           "",
           "garbage",
           "1000 r-xp 0 0:0 1 /bin/a",                    // no range
           "2000-1000 r-xp 0 0:0 1 /bin/a",               // reversed
           "1000-2000 r-x 0 0:0 1 /bin/a",                // short flags
           "1000-2000 r-xp 0 0:0",                        // no inode
           "1000-1ffffffffffffffff r-xp 0 0:0 1 /bin/a",  // overflow
           "0x1000-0x2000 r-xp 0 0:0 1 /bin/a",
       }) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(ParseImageMappings(line).empty());
  }
}

TEST(ParseProcessStatTest, ReadsTheFieldsAroundAnyCommand) {
  // Counting from "S" as 0, field 1 is 41 (the parent), field 16 is -5 (nice) and field 17 is 7
  // (threads).
  const std::string rest =
      " S 41 42 42 0 -1 4194560 100 0 0 0 5 3 0 0 20 -5 7 0 1000 2000 30";
  EXPECT_THAT(ParseProcessStat("1234 (a) b) (c)" + rest),
              Optional(AllOf(Field(&ProcessStat::process_id, 1234u),
                             Field(&ProcessStat::parent_process_id, 41u),
                             Field(&ProcessStat::nice, -5),
                             Field(&ProcessStat::thread_count, 7u),
                             Field(&ProcessStat::command, "a) b) (c"))));
}

TEST(ParseProcessStatTest, RefusesTextsThatAreNotStatLines) {
  for (const char* text : {
           "", "1234", "1234 (cat",
           "x (cat) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",
           "1234 (cat) S 1 2 3",                                     // short
           "1234 (cat) S -1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 1",  // parent
           "1234 (cat) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 x 1",   // nice
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseProcessStat(text), std::nullopt);
  }
}

TEST(ParseStatmSizeTest, ReadsTheFirstNumber) {
  EXPECT_THAT(ParseStatmSize("2345 100 50 1 0 60 0\n"), Optional(2345u));
  EXPECT_EQ(ParseStatmSize(""), std::nullopt);
  // The size is unsigned, so "-1" is refused.
  EXPECT_EQ(ParseStatmSize("-1 2"), std::nullopt);
}

TEST(ProcFilesTest, ReadsThisProcessAndListsIt) {
  const std::optional<std::string> stat = ReadProcFile("/proc/self/stat");
  ASSERT_TRUE(stat.has_value());
  // The parent field in this process's own stat must equal getppid.
  EXPECT_THAT(ParseProcessStat(*stat),
              Optional(Field(&ProcessStat::parent_process_id,
                             static_cast<DWORD>(getppid()))));
  EXPECT_EQ(ReadProcFile("/proc/self/no-such-file"), std::nullopt);

  char self[4096];
  // A plain readlink gives the reference value to compare with ReadProcLink.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self));
  ASSERT_GT(length, 0);
  EXPECT_THAT(ReadProcLink("/proc/self/exe"),
              Optional(std::string(self, static_cast<std::size_t>(length))));

  // The listing must include this very process.
  EXPECT_THAT(ListProcessIds(),
              ::testing::Contains(static_cast<DWORD>(getpid())));
}

}  // namespace
}  // namespace pelko::win32
