/*
 * Checks the stack dumpers' text line by line through AppendToString: the frame layouts with and
 * without symbols, the hook, the capture limit and the register stub. It then checks the
 * temporary-directory and file helpers against a scratch directory mapped as drive C:. Lines turns
 * a dump into one element per dumped line, and TraceFromNamedFrame gives the dump a known
 * innermost frame. TempFilesTest sets the drive mapping and TMPDIR before each test and restores
 * both afterwards.
 */
#include "base/examine_stack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/str_split.h"
#include "base/logging_flags.h"
#include "platform/win32/drive_mapping.h"
#include "platform/win32/handleapi.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Empty pieces are skipped, so the newline that ends the last line adds no empty element.
std::vector<std::string> Lines(const std::string& text) {
  return absl::StrSplit(text, '\n', absl::SkipEmpty());
}

// Kept out of line so that it stays a frame of its own; with skip 0 it is the innermost frame of
// the dump, which the symbol test looks for.
ABSL_ATTRIBUTE_NOINLINE std::string TraceFromNamedFrame() {
  std::string trace;
  DumpStackTrace(0, AppendToString, &trace);
  // Blocks tail-call optimisation here, so this function's frame stays on the stack while the dump
  // runs.
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return trace;
}

TEST(ExamineStackTest, SymbolisedFramesNameTheirFunctions) {
  const std::string trace = TraceFromNamedFrame();
  const std::vector<std::string> lines = Lines(trace);
  ASSERT_FALSE(lines.empty());
  // "    @ ", the address in 18 columns, two spaces, the symbol.
  EXPECT_THAT(lines[0].substr(0, 26), MatchesRegex("    @  *0x[0-9a-f]+  "));
  // Skip 0 leaves out the dumper's own frames, so the first line names the caller and
  // DumpStackTrace appears nowhere.
  EXPECT_THAT(lines[0], HasSubstr("TraceFromNamedFrame"));
  EXPECT_THAT(trace, Not(HasSubstr("DumpStackTrace")));
}

TEST(ExamineStackTest, UnsymbolisedFramesPadTheAddressTo18Columns) {
  absl::FlagSaver saver;
  // The FlagSaver restores the flag when the test ends.
  absl::SetFlag(&FLAGS_symbolize_stacktrace, false);
  // Confirms that internal::SymbolizeCopy follows the flag before the loop relies on unsymbolised
  // output.
  EXPECT_FALSE(internal::SymbolizeCopy());
  for (const std::string& line : Lines(TraceFromNamedFrame())) {
    EXPECT_THAT(line, MatchesRegex("    @  *0x[0-9a-f]+"));
    // Four spaces, "@ " and the 18-column address make 24 characters, with nothing after them.
    EXPECT_EQ(line.size(), 4u + 2u + 18u) << line;
  }
}

TEST(ExamineStackTest, CurrentStackTraceStartsWithItsHeader) {
  EXPECT_THAT(CurrentStackTrace(), StartsWith("Stack trace:\n    @ "));
}

TEST(ExamineStackTest, UnknownAddressesAreNamedUnknown) {
  // Small addresses with no symbol, so both lines end in "(unknown)"; 0x20 fills the 18 columns as
  // 14 spaces and then "0x20".
  void* frames[] = {reinterpret_cast<void*>(0x10)};
  std::string trace;
  DumpPCAndStackTrace(reinterpret_cast<void*>(0x20), frames, 1, AppendToString,
                      &trace);
  EXPECT_THAT(Lines(trace), ElementsAre("PC: @               0x20  (unknown)",
                                        "    @               0x10  (unknown)"));
}

TEST(ExamineStackTest, FramesWithSizesShowKnownSizesAndDroppedFrames) {
  void* frames[] = {reinterpret_cast<void*>(0x1001),
                    reinterpret_cast<void*>(0x2001)};
  // 32 is right-aligned in 9 columns; 0 is not above 0, so the second frame shows "(unknown)" in
  // place of a size.
  const int sizes[] = {32, 0};
  std::string trace;
  // With symbolize false there is no symbol column; dropped 5 adds the closing "at least 5 more
  // frames" line.
  DumpStackFramesAndSizes(nullptr, frames, sizes, 2, 5, false, AppendToString,
                          &trace);
  EXPECT_THAT(Lines(trace),
              ElementsAre("    @             0x1001         32",
                          "    @             0x2001  (unknown)",
                          "    @ ... and at least 5 more frames"));
  trace.clear();
  // Depth 1 prints only the first frame, and dropped 0 adds no closing line. Symbolize true
  // appends a symbol column, so the PC line, which has no size, shows "(unknown)" twice.
  DumpStackFramesAndSizes(reinterpret_cast<void*>(0x30), frames, sizes, 1, 0,
                          true, AppendToString, &trace);
  EXPECT_THAT(Lines(trace),
              ElementsAre("PC: @               0x30  (unknown)  (unknown)",
                          "    @             0x1001         32  (unknown)"));
}

TEST(ExamineStackTest, TheHookSeesEveryDumpedTrace) {
  // Static so that the captureless lambda, which must convert to the StackDumpHook pointer, can
  // still write it.
  static int depth_seen;
  depth_seen = -1;
  SetStackDumpHook(
      [](const void* const*, int depth, DumpWriter writer, void* arg) {
        depth_seen = depth;
        // The hook writes through the dump's own writer, so its line lands in the same string
        // after the frame lines.
        writer("hooked\n", arg);
      });
  std::string trace;
  DumpStackTrace(0, AppendToString, &trace);
  // The hook is global, so it is cleared before the checks to keep it from reaching later tests.
  SetStackDumpHook(nullptr);
  EXPECT_GT(depth_seen, 0);
  // One line per frame plus the hook's line: the hook is given the same depth that the dumper
  // printed.
  EXPECT_EQ(static_cast<int>(Lines(trace).size()), depth_seen + 1);
  EXPECT_THAT(trace, ::testing::EndsWith("hooked\n"));
}

TEST(ExamineStackTest, StackTraceWithSizesListsFrames) {
  std::string trace;
  // A null context still yields frame lines.
  DumpStackTraceWithSizes(nullptr, AppendToString, &trace);
  EXPECT_THAT(trace, StartsWith("    @ "));
}

TEST(ExamineStackTest, CaptureKeepsAtMost32Frames) {
  CapturedStackTrace trace;
  CaptureStackTrace(&trace, 0);
  EXPECT_GT(trace.depth, 0);
  // 32 is the length of CapturedStackTrace::frames.
  EXPECT_LE(trace.depth, 32);
}

TEST(ExamineStackTest, RegisterDumpsAreNotSupported) {
  std::string text;
  DumpRegisters(nullptr, AppendToString, &text);
  EXPECT_EQ(text, "Register dump on this platform in not yet supported\n");
}

// A scratch directory standing in for drive C:, with $TMPDIR inside it.
class TempFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the directory it
    // created.
    char pattern[] = "/tmp/examine_stack_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_EQ(mkdir((root_ + "/sys").c_str(), 0700), 0);
    // Drive C: now resolves inside root_, so "C:\sys\" names root_/sys.
    ASSERT_TRUE(pelko::win32::SetDriveDirectory('C', root_));
    const char* tmpdir = std::getenv("TMPDIR");
    saved_tmpdir_ = tmpdir != nullptr ? tmpdir : "";
    setenv("TMPDIR", (root_ + "/sys").c_str(), 1);
  }
  void TearDown() override {
    // An unset TMPDIR was saved as empty, so it is unset again rather than set to an empty value.
    if (saved_tmpdir_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    }
    pelko::win32::SetDriveDirectory('C', "");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }

  std::string root_;
  std::string saved_tmpdir_;
};

TEST_F(TempFilesTest, ExistingTempDirectoriesKeepsTheOnesThatExist) {
  // The stale entry shows that the list is replaced rather than appended to.
  std::vector<std::string> directories = {"stale"};
  ExistingTempDirectories(&directories);
  EXPECT_THAT(directories, ElementsAre("C:\\sys\\"));
  ASSERT_EQ(mkdir((root_ + "/temp").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root_ + "/tmp").c_str(), 0700), 0);
  ExistingTempDirectories(&directories);
  // The order stays fixed (system path, tmp, temp) even though temp was created before tmp.
  EXPECT_THAT(directories, ElementsAre("C:\\sys\\", "C:\\tmp\\", "C:\\temp\\"));
}

TEST_F(TempFilesTest, OpenFileForWriteReplacesTheFile) {
  // The second text is shorter, so a file kept and overwritten would still end with the first
  // text's tail; equality proves it was replaced.
  for (const std::string text : {"first text", "second"}) {
    HANDLE file = OpenFileForWrite("C:\\sys\\dump.txt");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteFully(file, text.data(), text.size());
    CloseFile(file);
    std::ifstream written(root_ + "/sys/dump.txt");
    std::stringstream contents;
    contents << written.rdbuf();
    EXPECT_EQ(contents.str(), text);
  }
  // Creation fails because the directory missing does not exist under the mapped drive.
  EXPECT_EQ(OpenFileForWrite("C:\\missing\\dump.txt"), INVALID_HANDLE_VALUE);
}

}  // namespace
}  // namespace base
