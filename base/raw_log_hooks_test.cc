/*
 * Tests the raw log prefix before start-up, its drop rules for silent_init and for lack of room,
 * and its letter for an unknown severity. In child processes, it also tests the one-way start-up
 * steps and a raw FATAL message.
 */
#include "base/raw_log_hooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/str_format.h"
#include "absl/time/clock.h"
#include "base/log_severity.h"
#include "base/logging.h"
#include "base/logging_flags.h"
#include "platform/win32/processthreadsapi.h"

namespace base {
namespace {

using ::testing::EndsWith;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// The prefix RawLogPrefix writes with `room` bytes, or "<dropped>".
std::string Prefix(int severity, const char* file, int line, int room = 200) {
  char buffer[200] = {};
  char* position = buffer;
  int size = room;
  if (!RawLogPrefix(severity, file, line, &position, &size)) {
    return "<dropped>";
  }
  // The size must drop by exactly the bytes the pointer advanced.
  EXPECT_EQ(size, room - (position - buffer));
  return std::string(buffer, static_cast<std::size_t>(position - buffer));
}

TEST(RawLogHooksTest, BeforeStartUpThePrefixHasNoDate) {
  const std::int64_t before = absl::ToUnixSeconds(absl::Now());
  const std::string prefix = Prefix(WARNING, "a/b.src", 9);
  ASSERT_THAT(prefix, MatchesRegex("W0000 00:00:[0-9]+\\.[0-9]{6} +[0-9]+ "
                                   "b\\.src:9\\] RAW: "));
  // The 12 characters "W0000 00:00:" come before the seconds field, and stoll stops at the '.'.
  const std::int64_t seconds = std::stoll(prefix.substr(12));
  EXPECT_GE(seconds, before);
  // The prefix was made at most a second after `before` was read.
  EXPECT_LE(seconds, before + 1);
  EXPECT_THAT(prefix, ::testing::HasSubstr(
                          absl::StrFormat(" %7u b.src", GetCurrentThreadId())));
}

TEST(RawLogHooksTest, SilentInitDropsOnlyInfo) {
  // FlagSaver restores silent_init when the test ends.
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_silent_init, true);
  EXPECT_EQ(Prefix(INFO, "x.src", 1), "<dropped>");
  EXPECT_THAT(Prefix(WARNING, "x.src", 1), StartsWith("W0000"));
}

TEST(RawLogHooksTest, APrefixThatDoesNotFitDropsTheMessage) {
  // Ten bytes cannot hold a prefix of this layout.
  EXPECT_EQ(Prefix(ERROR, "x.src", 1, 10), "<dropped>");
}

TEST(RawLogHooksTest, APrefixThatWouldFillTheRoomExactlyIsDropped) {
  // The formatter ends its text with a NUL, so the last byte of a prefix
  // exactly as long as the room would be cut off.
  const int length = static_cast<int>(Prefix(ERROR, "x.src", 1).size());
  EXPECT_EQ(Prefix(ERROR, "x.src", 1, length), "<dropped>");
  // One more byte leaves room for the NUL.
  EXPECT_THAT(Prefix(ERROR, "x.src", 1, length + 1), EndsWith("] RAW: "));
}

TEST(RawLogHooksTest, UnknownSeveritiesUseTheLetterU) {
  // 7 is used as a severity with no letter of its own.
  EXPECT_THAT(Prefix(7, "x.src", 1), StartsWith("U0000"));
}

// Start-up steps are one-way: each runs in a child.
TEST(RawLogHooksDeathTest, AfterStartUpRoutingFiltersAndDatesShow) {
  // In the child, stderr copying is off and stderrthreshold is 2, so INFO and WARNING are dropped.
  // Only the ERROR line, now dated, must reach standard error.
  EXPECT_EXIT(
      {
        absl::SetFlag(&FLAGS_logtostderr, false);
        absl::SetFlag(&FLAGS_alsologtostderr, false);
        absl::SetFlag(&FLAGS_stderrthreshold, 2);
        MarkCommandLineFlagsParsed();
        InitRawLogTimeZone();
        BASE_RAW_LOG("r.src", INFO, "info");
        BASE_RAW_LOG("r.src", WARNING, "warning");
        BASE_RAW_LOG("r.src", ERROR, "error");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^E[01][0-9][0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9]{6} +"
      "[0-9]+ r\\.src:[0-9]+\\] RAW: error\n$");
}

TEST(RawLogHooksDeathTest, RawFatalDumpsTheStackAndAborts) {
  // The message line must be followed by stack frame lines, each starting with "    @ ".
  EXPECT_DEATH(BASE_RAW_LOG("r.src", FATAL, "fatal %d", 5),
               "r\\.src:[0-9]+\\] RAW: fatal 5\n    @ ");
}

}  // namespace
}  // namespace base
