/*
 * Drives both HandleStatus overloads against a virtual-time executor. The BackoffTimer starts at 1
 * s, doubles, and is capped at 8 s; the OnlineStatusTracker is fresh. Each closure notes in
 * `events_` when it runs, `executor_.delays()` gives the posted delays, and a log capture yields
 * the lines. Parameterized suites cover one case per status branch and several retry limits. Other
 * tests trace growth, resets, counting, the offline path and the destruction of dropped retries.
 */
#include "invalidations/retry_policy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/logger.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/testing/virtual_time_task_executor.h"
#include "client/base/timer.h"
#include "invalidations/online_status_tracker.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr char kGenericRetry[] =
    "WTP failed with error Status::GENERIC_ERROR, schedule retry";

class RetryPolicyTest : public testing::Test {
 protected:
  // The dispatching handler, noting each closure that runs in `events_`.
  void Dispatch(Status status) {
    HandleStatus(
        backoff_, tracker_, status, [this] { events_.push_back("failure"); },
        [this] { events_.push_back("retry"); },
        [this] { events_.push_back("success"); });
  }

  // The counting handler, with `retry_count_` as its count.
  void Count(Status status, std::int64_t max_retries) {
    HandleStatus(
        backoff_, tracker_, status, max_retries, retry_count_,
        [this] { events_.push_back("failure"); },
        [this] { events_.push_back("retry"); },
        [this] { events_.push_back("success"); });
  }

  // Each failure's retry, run when it is due.
  void FailAndRetry(Status status, std::int64_t max_retries) {
    Count(status, max_retries);
    executor_.RunUntilIdle();
  }

  // The messages that the handlers logged, in order. They are the
  // manager's lines.
  std::vector<std::string> PolicyLines() const {
    std::vector<std::string> lines;
    // Only entries located in "push_notification_manager.cc" are kept. Each must come from
    // HandleStatus at ERROR, so a stray line elsewhere in that file fails the test.
    for (const auto& entry : log_.entries()) {
      if (std::string(entry.location.file_name) ==
          "push_notification_manager.cc") {
        EXPECT_STREQ(entry.location.function_name, "HandleStatus");
        EXPECT_EQ(entry.level, LogLevel::ERROR);
        lines.push_back(entry.text);
      }
    }
    return lines;
  }

  // FINE captures the timer's own scheduling line as well. Being declared first, the capture is
  // built before, and destroyed after, the executor and timer.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords,
                              LogLevel::FINE};
  VirtualTimeTaskExecutor executor_;
  // Start 1 s, limit 8 s, multiplier 2: successive delays are 1, 2, 4, 8, 8 seconds.
  BackoffTimer backoff_{absl::Seconds(1), absl::Seconds(8), 2, &executor_};
  // A fresh tracker answers online: the OfflineWhileOnline case below takes the delay path.
  OnlineStatusTracker tracker_;
  std::int64_t retry_count_ = 0;
  std::vector<std::string> events_;
};

struct DispatchCase {
  const char* name;
  // An int rather than Status, so values with no name (0, 300) can be listed; the test casts it
  // back.
  int status;
  std::vector<std::string> events;  // once every posted retry has run
  std::vector<absl::Duration> delays;
  std::vector<std::string> lines;
};

class RetryPolicyDispatchTest
    : public RetryPolicyTest,
      public testing::WithParamInterface<DispatchCase> {};

TEST_P(RetryPolicyDispatchTest, RunsOneClosure) {
  Dispatch(static_cast<Status>(GetParam().status));
  // Running the executor fires any posted retry, so "retry" appears only for the statuses that
  // schedule one.
  executor_.RunUntilIdle();
  EXPECT_THAT(events_, ElementsAreArray(GetParam().events));
  EXPECT_THAT(executor_.delays(), ElementsAreArray(GetParam().delays));
  EXPECT_THAT(PolicyLines(), ElementsAreArray(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RetryPolicyDispatchTest,
    testing::Values(
        DispatchCase{"Success", haldo::ds::SUCCESS, {"success"}, {}, {}},
        DispatchCase{"AuthError", haldo::ds::AUTH_ERROR, {"failure"}, {}, {}},
        DispatchCase{"Cancelled", haldo::ds::CANCELLED, {"failure"}, {}, {}},
        DispatchCase{"OfflineWhileOnline",
                     haldo::ds::UNAVAILABLE_WHILE_OFFLINE,
                     {"retry"},
                     {absl::Seconds(1)},
                     {}},
        DispatchCase{"GenericError",
                     haldo::ds::GENERIC_ERROR,
                     {"retry"},
                     {absl::Seconds(1)},
                     {kGenericRetry}},
        DispatchCase{"Unnamed0",
                     0,
                     {"retry"},
                     {absl::Seconds(1)},
                     {"WTP failed with error Status::, schedule retry"}},
        DispatchCase{"Unnamed300",
                     300,
                     {"retry"},
                     {absl::Seconds(1)},
                     {"WTP failed with error Status::, schedule retry"}}),
    [](const testing::TestParamInfo<DispatchCase>& info) {
      return info.param.name;
    });

TEST_F(RetryPolicyTest, RetryIsScheduledUnderTheHandlersName) {
  Dispatch(haldo::ds::TEMPORARILY_UNAVAILABLE);
  // The policy's line comes first because the switch logs before Backoff and Schedule.
  EXPECT_THAT(log_.texts(),
              ElementsAre("WTP failed with error "
                          "Status::TEMPORARILY_UNAVAILABLE, schedule retry",
                          "Scheduling HandleStatus with delay 1000 (ms)"));
}

TEST_F(RetryPolicyTest, DelayGrowsUpToTheLimitAndSuccessResetsIt) {
  // Five failures give 1, 2, 4, 8, then 8 again at the cap. SUCCESS then resets the timer, so the
  // sixth delay is back to 1 s.
  for (int i = 0; i < 5; ++i) {
    Dispatch(haldo::ds::TEMPORARILY_UNAVAILABLE);
    executor_.RunUntilIdle();
  }
  Dispatch(haldo::ds::SUCCESS);
  Dispatch(haldo::ds::TEMPORARILY_UNAVAILABLE);
  EXPECT_THAT(
      executor_.delays(),
      ElementsAre(absl::Seconds(1), absl::Seconds(2), absl::Seconds(4),
                  absl::Seconds(8), absl::Seconds(8), absl::Seconds(1)));
}

TEST_F(RetryPolicyTest, OfflineRetryWaitsForTheNetworkAndResetsTheDelay) {
  Dispatch(haldo::ds::GENERIC_ERROR);
  executor_.RunUntilIdle();
  // Offline now, the next dispatch queues its retry with the tracker instead of the executor, and
  // resets the delay.
  tracker_.OnNetworkStatusChange(false);
  Dispatch(haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  EXPECT_EQ(executor_.pending(), 0u);
  EXPECT_THAT(events_, ElementsAre("retry"));

  // The tracker runs the queued retry synchronously inside this notification.
  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_, ElementsAre("retry", "retry"));

  // The next failure starts from the initial delay again.
  Dispatch(haldo::ds::GENERIC_ERROR);
  EXPECT_THAT(executor_.delays(),
              ElementsAre(absl::Seconds(1), absl::Seconds(1)));
  EXPECT_THAT(PolicyLines(), ElementsAre(kGenericRetry, kGenericRetry));
}

TEST_F(RetryPolicyTest, CountingStopsWhenTheLimitIsReached) {
  // Trace with limit 2: count 0 becomes 1 (retry), 1 becomes 2 (retry), then 2 >= 2 stops and the
  // count returns to 0.
  FailAndRetry(haldo::ds::GENERIC_ERROR, 2);
  EXPECT_EQ(retry_count_, 1);
  FailAndRetry(haldo::ds::GENERIC_ERROR, 2);
  EXPECT_EQ(retry_count_, 2);
  FailAndRetry(haldo::ds::GENERIC_ERROR, 2);

  EXPECT_EQ(retry_count_, 0);
  EXPECT_THAT(events_, ElementsAre("retry", "retry", "failure"));
  EXPECT_THAT(PolicyLines(),
              ElementsAre(kGenericRetry, kGenericRetry,
                          "WTP failed with error Status::GENERIC_ERROR and "
                          "exceeded maximum number of retries (2), stop"));
  // The stop reset the delay.
  FailAndRetry(haldo::ds::GENERIC_ERROR, 2);
  EXPECT_THAT(
      executor_.delays(),
      ElementsAre(absl::Seconds(1), absl::Seconds(2), absl::Seconds(1)));
}

TEST_F(RetryPolicyTest, SuccessRestartsTheCount) {
  FailAndRetry(haldo::ds::GENERIC_ERROR, 2);
  // SUCCESS sets the count to 0. The next two failures then both retry, where a count of 2 would
  // have stopped the second.
  FailAndRetry(haldo::ds::SUCCESS, 2);
  EXPECT_EQ(retry_count_, 0);
  FailAndRetry(haldo::ds::GENERIC_ERROR, 2);
  FailAndRetry(haldo::ds::GENERIC_ERROR, 2);
  EXPECT_EQ(retry_count_, 2);
  EXPECT_THAT(events_, ElementsAre("retry", "success", "retry", "retry"));
}

struct LimitCase {
  std::int64_t max_retries;
  int retries_before_stop;  // -1: never stops
};

class RetryPolicyLimitTest : public RetryPolicyTest,
                             public testing::WithParamInterface<LimitCase> {};

TEST_P(RetryPolicyLimitTest, LetsThatManyRetriesGo) {
  constexpr int kFailures = 12;
  for (int i = 0; i < kFailures; ++i) {
    FailAndRetry(haldo::ds::GENERIC_ERROR, GetParam().max_retries);
  }
  // Every failure is expected to retry, except those that reach the limit.
  std::vector<std::string> expected(kFailures, "retry");
  if (GetParam().retries_before_stop >= 0) {
    // Stops, then starts counting afresh.
    const int cycle = GetParam().retries_before_stop + 1;
    for (int i = cycle - 1; i < kFailures; i += cycle) expected[i] = "failure";
  }
  EXPECT_THAT(events_, ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Limits, RetryPolicyLimitTest,
                         testing::Values(LimitCase{3, 3}, LimitCase{0, 0},
                                         LimitCase{-5, 0}, LimitCase{-1, -1}));

TEST_F(RetryPolicyTest, StopMessageNamesUnnamedStatusesAndNegativeLimits) {
  // Status 300 with limit -5 stops at once, and the message prints both the empty name and the
  // negative limit.
  Count(static_cast<Status>(300), -5);
  EXPECT_THAT(PolicyLines(),
              ElementsAre("WTP failed with error Status:: and exceeded "
                          "maximum number of retries (-5), stop"));
}

TEST_F(RetryPolicyTest, AuthErrorAndCancelledEndAtAnyCountWithoutALine) {
  // Each loop starts at count 0, because the closing AUTH_ERROR or CANCELLED resets it. Two
  // failures stay under the limit of 5, so no stop message is logged.
  for (const Status status : {haldo::ds::AUTH_ERROR, haldo::ds::CANCELLED}) {
    FailAndRetry(haldo::ds::GENERIC_ERROR, 5);
    FailAndRetry(haldo::ds::GENERIC_ERROR, 5);
    FailAndRetry(status, 5);
    EXPECT_EQ(retry_count_, 0);
  }
  EXPECT_THAT(events_, ElementsAre("retry", "retry", "failure", "retry",
                                   "retry", "failure"));
  EXPECT_THAT(PolicyLines(), ElementsAre(kGenericRetry, kGenericRetry,
                                         kGenericRetry, kGenericRetry));
}

TEST_F(RetryPolicyTest, OfflineIsNeverCounted) {
  FailAndRetry(haldo::ds::GENERIC_ERROR, 1);
  for (int i = 0; i < 3; ++i) {
    // With the default-online tracker, these retries go through the executor, yet leave the count
    // at 1. Were they counted, the first of them would stop at the limit of 1.
    FailAndRetry(haldo::ds::UNAVAILABLE_WHILE_OFFLINE, 1);
  }
  EXPECT_EQ(retry_count_, 1);
  EXPECT_THAT(events_, ElementsAre("retry", "retry", "retry", "retry"));
  EXPECT_THAT(PolicyLines(), ElementsAre(kGenericRetry));
}

TEST_F(RetryPolicyTest, DroppedRetryIsDestroyedUnrun) {
  // The retries capture `held`. A use count of 1 afterwards shows that each of those copies was
  // destroyed rather than kept by the timer or tracker.
  const auto held = std::make_shared<int>(0);
  for (const Status status : {haldo::ds::SUCCESS, haldo::ds::AUTH_ERROR}) {
    HandleStatus(
        backoff_, tracker_, status, [] {}, [held] { ++*held; }, [] {});
  }
  // With limit 0, this first failure stops, so its retry is dropped as well.
  HandleStatus(
      backoff_, tracker_, haldo::ds::GENERIC_ERROR, 0, retry_count_, [] {},
      [held] { ++*held; }, [] {});
  EXPECT_EQ(*held, 0);
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace pelko::invalidations::internal
