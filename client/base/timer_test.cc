/*
 * Tests BackoffTimer against a virtual steady clock and a recording executor. A table of named
 * cases drives one parameterized test: for each step the clock moves by the step's interval,
 * Backoff is called, and the resulting delay is compared. The table pins the growth rule, the
 * sub-second scaling, the 1 ms floor, clamping at the maximum and an infinite maximum. Separate
 * tests cover Reset, the delay and location Schedule hands the executor, and the FINE line
 * Schedule logs.
 */
#include "client/base/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/testing/recording_task_executor.h"
#include "client/base/testing/scoped_log_capture.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// A step of the backoff: the time since the previous step, and the delay
// the step must give.
struct Step {
  absl::Duration interval;
  absl::Duration delay;
};

// One named sequence: the timer's settings and its steps, applied in order to a fresh timer; the
// name also labels the generated test.
struct BackoffCase {
  std::string name;
  absl::Duration initial_delay;
  absl::Duration max_delay;
  std::int64_t multiplier;
  std::vector<Step> steps;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const BackoffCase& c, std::ostream* os) { *os << c.name; }

class BackoffSequenceTest : public ::testing::TestWithParam<BackoffCase> {};

// Example of the rule: with a 1 s delay and multiplier 2 the full increment is 1 s; a step 100 ms
// after the previous one divides it by floor(1000 / 100) = 10 and adds 100 ms, one 250 ms after
// divides by 4 and adds 250 ms.
TEST_P(BackoffSequenceTest, StepsGiveTheDelays) {
  const BackoffCase& c = GetParam();
  // The intervals between steps come from this clock, which moves only through Advance.
  ScopedVirtualSteadyClock clock;
  RecordingTaskExecutor executor;
  BackoffTimer backoff(c.initial_delay, c.max_delay, c.multiplier, &executor);
  EXPECT_EQ(backoff.current_delay(), absl::ZeroDuration());
  // The clock moves before each step, including the first, whose interval does not matter because
  // a zero delay becomes the initial delay.
  for (size_t i = 0; i < c.steps.size(); ++i) {
    clock.Advance(c.steps[i].interval);
    backoff.Backoff();
    // In DoublesUpToTheMaximum, for instance, the seventh step doubles 32 s to 64 s, which is held
    // at the 60 s maximum.
    EXPECT_EQ(backoff.current_delay(), c.steps[i].delay) << "step " << i;
  }
  // Stepping only changes the delay; nothing is posted to the executor.
  EXPECT_EQ(executor.pending(), 0u);
}

const absl::Duration kMs = absl::Milliseconds(1);
const absl::Duration kSecond = absl::Seconds(1);

// Worked numbers: 600 ms after the last step gives floor(1000 / 600) = 1, the full 1 s increment,
// held to half, so 1 s becomes 1.5 s; at 999 ms, 1.5 s gains 750 ms. With 10 s and a 1 ms interval
// the share is 1/1000, or 10 ms; a zero interval then adds a thousandth of 10.01 s. Multipliers of
// 1, 0 or below give no growth, so the 1 ms floor applies; a product too large is held at the
// maximum, and becomes infinite when the maximum is.
INSTANTIATE_TEST_SUITE_P(
    Backoff, BackoffSequenceTest,
    ::testing::Values(
        BackoffCase{"DoublesUpToTheMaximum",
                    kSecond,
                    absl::Seconds(60),
                    2,
                    {{kSecond, kSecond},
                     {kSecond, 2 * kSecond},
                     {kSecond, 4 * kSecond},
                     {absl::Seconds(5), 8 * kSecond},
                     {kSecond, 16 * kSecond},
                     {kSecond, 32 * kSecond},
                     {kSecond, 60 * kSecond},
                     {kSecond, 60 * kSecond}}},
        BackoffCase{"TriplesAtMultiplierThree",
                    kSecond,
                    absl::Minutes(1),
                    3,
                    {{kSecond, kSecond},
                     {kSecond, 3 * kSecond},
                     {kSecond, 9 * kSecond}}},
        BackoffCase{"StopsExactlyAtTheMaximum",
                    kSecond,
                    absl::Seconds(3),
                    2,
                    {{kSecond, kSecond},
                     {kSecond, 2 * kSecond},
                     {kSecond, 3 * kSecond},
                     {kSecond, 3 * kSecond}}},
        // The first step gives the initial delay however soon it comes.
        BackoffCase{"StepAfter100msAddsATenth",
                    kSecond,
                    absl::Seconds(60),
                    2,
                    {{absl::ZeroDuration(), kSecond}, {100 * kMs, 1100 * kMs}}},
        BackoffCase{"StepAfter250msAddsAQuarter",
                    kSecond,
                    absl::Seconds(60),
                    2,
                    {{kSecond, kSecond}, {250 * kMs, 1250 * kMs}}},
        // Under a second, never more than half the increment.
        BackoffCase{"StepsUnderASecondApartAddHalf",
                    kSecond,
                    absl::Seconds(60),
                    2,
                    {{kSecond, kSecond},
                     {600 * kMs, 1500 * kMs},
                     {999 * kMs, 2250 * kMs},
                     {kSecond, 4500 * kMs}}},
        BackoffCase{"StepsAMillisecondOrLessApartAddAThousandth",
                    absl::Seconds(10),
                    absl::Seconds(60),
                    2,
                    {{kSecond, absl::Seconds(10)},
                     {kMs, absl::Seconds(10) + 10 * kMs},
                     {absl::ZeroDuration(),
                      absl::Seconds(10) + absl::Microseconds(20'010)}}},
        BackoffCase{"MultiplierOneAddsAMillisecond",
                    kSecond,
                    absl::Seconds(60),
                    1,
                    {{kSecond, kSecond},
                     {kSecond, 1001 * kMs},
                     {absl::Seconds(30), 1002 * kMs}}},
        BackoffCase{"MultiplierZeroAddsAMillisecond",
                    kSecond,
                    absl::Seconds(60),
                    0,
                    {{kSecond, kSecond}, {kSecond, 1001 * kMs}}},
        BackoffCase{"NegativeMultiplierAddsAMillisecond",
                    kSecond,
                    absl::Seconds(60),
                    std::numeric_limits<std::int64_t>::min(),
                    {{kSecond, kSecond}, {kSecond, 1001 * kMs}}},
        BackoffCase{"HugeMultiplierSaturatesToTheMaximum",
                    kSecond,
                    absl::Seconds(60),
                    std::numeric_limits<std::int64_t>::max(),
                    {{kSecond, kSecond}, {kSecond, 60 * kSecond}}},
        BackoffCase{"InfiniteMaximumGrowsToInfinity",
                    absl::Hours(1'000'000),
                    absl::InfiniteDuration(),
                    std::numeric_limits<std::int64_t>::max(),
                    {{kSecond, absl::Hours(1'000'000)},
                     {kSecond, absl::InfiniteDuration()},
                     {kSecond, absl::InfiniteDuration()}}},
        // A clock that goes back counts as a step a millisecond apart.
        BackoffCase{"ClockGoingBackCountsAsAMillisecond",
                    absl::Seconds(10),
                    absl::Seconds(60),
                    2,
                    {{kSecond, absl::Seconds(10)},
                     {-kSecond, absl::Seconds(10) + 10 * kMs}}}),
    [](const ::testing::TestParamInfo<BackoffCase>& info) {
      // Names each generated test after its case, so case names must be unique valid identifiers.
      return info.param.name;
    });

TEST(BackoffTimerTest, ResetStartsAgainFromTheInitialDelay) {
  ScopedVirtualSteadyClock clock;
  RecordingTaskExecutor executor;
  BackoffTimer backoff(kSecond, absl::Seconds(60), 2, &executor);
  // Three steps 1 s apart give 1 s, 2 s and 4 s; the advance after the third step precedes the
  // reset.
  for (int i = 0; i < 3; ++i) {
    backoff.Backoff();
    clock.Advance(kSecond);
  }
  EXPECT_EQ(backoff.current_delay(), 4 * kSecond);

  backoff.Reset();
  EXPECT_EQ(backoff.current_delay(), absl::ZeroDuration());
  // The step after a reset yields the initial delay however soon it comes,
  // and restarts the interval measure.
  clock.Advance(kMs);
  backoff.Backoff();
  EXPECT_EQ(backoff.current_delay(), kSecond);
  clock.Advance(100 * kMs);
  backoff.Backoff();
  // This step comes only 100 ms after the restarting step, so it adds a tenth of the 1 s
  // increment. Timed from the third step, 1.101 s earlier, it would have added the full increment
  // and given 2 s.
  EXPECT_EQ(backoff.current_delay(), 1100 * kMs);
}

TEST(BackoffTimerTest, SchedulePostsAWrappedTaskAfterTheCurrentDelay) {
  ScopedVirtualSteadyClock clock;
  RecordingTaskExecutor executor;
  BackoffTimer backoff(absl::Seconds(2), absl::Seconds(60), 2, &executor);
  const Location retry{"HandleStatus", "manager.cc", 12};
  int runs = 0;

  backoff.Schedule(retry, [&runs] { ++runs; });  // a fresh timer: no delay
  backoff.Backoff();
  backoff.Schedule(retry, [&runs] { ++runs; });
  EXPECT_EQ(backoff.current_delay(), absl::Seconds(2));

  const auto calls = executor.calls();
  ASSERT_THAT(calls, SizeIs(2));
  // Schedule posts the delay as it stands: zero before any step, 2 s after one.
  EXPECT_EQ(calls[0].delay, absl::ZeroDuration());
  EXPECT_EQ(calls[1].delay, absl::Seconds(2));
  EXPECT_STREQ(calls[1].location.function_name, "HandleStatus");
  EXPECT_EQ(calls[1].location.line, 12);

  // Wrapped as every posted task: counted, and skipped once stopped.
  executor.RunNext();
  EXPECT_EQ(runs, 1);
  // The wrapper counted the run in the executor's shared state.
  EXPECT_EQ(executor.state()->tasks_run.load(), 1);
  executor.state()->stopped.store(true);
  executor.RunNext();
  EXPECT_EQ(runs, 1);
}

TEST(BackoffTimerTest, ScheduleLogsTheDelayInWholeMilliseconds) {
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords,
                             LogLevel::FINE);
  ScopedVirtualSteadyClock clock;
  RecordingTaskExecutor executor;
  // 2,500,900 µs is logged as 2500, the remaining 900 µs dropped.
  BackoffTimer backoff(absl::Microseconds(2'500'900), absl::Seconds(60), 2,
                       &executor);
  backoff.Schedule({"HandleStatus", "manager.cc", 12}, [] {});
  backoff.Backoff();
  backoff.Schedule({"HandleStatus", "manager.cc", 12}, [] {});
  // A null function name prints as nothing, which leaves two spaces in the line.
  backoff.Schedule({nullptr, "manager.cc", 13}, [] {});

  std::vector<std::string> texts;
  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.level, LogLevel::FINE);
    EXPECT_STREQ(entry.location.file_name, "timer.cc");
    EXPECT_STREQ(entry.location.function_name, "Schedule");
    texts.push_back(entry.text);
  }
  EXPECT_THAT(texts, ElementsAre("Scheduling HandleStatus with delay 0 (ms)",
                                 "Scheduling HandleStatus with delay 2500 (ms)",
                                 "Scheduling  with delay 2500 (ms)"));
}

}  // namespace
}  // namespace pelko
