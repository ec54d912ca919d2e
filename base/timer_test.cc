/*
 * Tests the cycle-clock constants against a fixed 3 GHz frequency, the failing check below 1 MHz,
 * agreement between the live clocks, and both scoped timers. A recording log sink shows what
 * ElapsedTimeLogger writes.
 */
#include "base/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "base/testing/recording_log_sink.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(TimerTest, ConstantsOfAThreeGigahertzClock) {
  const CycleClockConstants constants =
      internal::CycleClockConstantsFor(3000000000.0);
  EXPECT_EQ(constants.cycles_per_ms, 3000000);
  EXPECT_EQ(constants.cycles_per_usec, 3000);
  EXPECT_DOUBLE_EQ(constants.seconds_per_cycle, 1 / 3e9);
  // The smallest double whose product with the count truncates to 1.
  const double r = constants.ms_per_cycle;
  EXPECT_GE(static_cast<std::int64_t>(r * 3000000), 1);
  // One double lower truncates to 0, so the reciprocal was raised only as far as needed.
  EXPECT_EQ(static_cast<std::int64_t>(std::nextafter(r, 0.0) * 3000000), 0);
  EXPECT_GE(static_cast<std::int64_t>(constants.usec_per_cycle * 3000), 1);
}

TEST(TimerDeathTest, AClockSlowerThanOneMegahertzFailsTheCheck) {
  // 999999 / 1000000 truncates to 0 cycles per microsecond, which SafeReciprocal rejects.
  EXPECT_DEATH(internal::CycleClockConstantsFor(999999.0),
               "timer:[0-9]+\\] Check failed: x >= 1 ");
}

TEST(TimerTest, FrequencyAndWallClockAgree) {
  EXPECT_GT(CycleClockFrequency(), 0);
  EXPECT_DOUBLE_EQ(
      SecondsPerCycle() * GetCycleClockConstants().cycles_per_second, 1.0);
  const WallAndCycle first = WallAndCycleNow();
  const WallAndCycle second = WallAndCycleNow();
  EXPECT_LE(first.wall_seconds, second.wall_seconds);
  EXPECT_LE(first.cycles, second.cycles);
  EXPECT_GT(first.wall_seconds, 1.7e9);
}

TEST(TimerTest, ScopedWallTimerAddsItsScopeToTheTotal) {
  double total = 1.0;
  {
    ScopedWallTimer timer(&total);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The total starts at 1.0, so at least the 20 ms slept must have been added.
  EXPECT_GE(total, 1.02);
  EXPECT_LT(total, 2.0);
}

TEST(TimerTest, ElapsedTimeLoggerLogsOnlyPastTheThreshold) {
  testing::ScopedRecordingLogSink sink;
  const auto cycles_ago = [](double seconds) {
    // A start count that many seconds before now, so each logger sees that much time elapsed.
    return WallAndCycleNow().cycles -
           static_cast<std::int64_t>(seconds * CycleClockFrequency());
  };
  // Captures stderr while the loggers run and then discards it.
  CaptureStderr();
  { ElapsedTimeLogger logger("slow", 0.5, cycles_ago(0.75)); }
  { ElapsedTimeLogger logger("fast", 0.5, cycles_ago(0.25)); }
  { ElapsedTimeLogger logger("stopped", 0.0, 0); }
  { ElapsedTimeLogger logger(nullptr, 0.5, cycles_ago(2.0)); }
  GetCapturedStderr();
  const auto entries = sink.entries();
  // Only "slow" (0.75 s) and the unnamed logger (2 s) exceed 0.5 s; "fast" is under, and "stopped"
  // has start 0.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_THAT(
      entries[0].text,
      MatchesRegex("I.* timer:[0-9]+\\] slow: 75[0-9.]* ms \\(elapsed\\)"));
  // The bare text has no prefix, and a null name is written as (null).
  EXPECT_THAT(entries[1].text_message,
              MatchesRegex("\\(null\\): 200[0-9.]* ms \\(elapsed\\)"));
}

}  // namespace
}  // namespace base
