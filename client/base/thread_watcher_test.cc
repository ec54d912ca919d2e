#include "client/base/thread_watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/testing/recording_task_executor.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST(ThreadWatcherPeriodTest, IsATenthOfTheThresholdAndAtLeastOneSecond) {
  const struct {
    absl::Duration threshold;
    absl::Duration period;
  } cases[] = {
      {absl::Seconds(5), absl::Seconds(1)},
      {absl::Seconds(10), absl::Seconds(1)},
      {absl::Seconds(30), absl::Seconds(3)},
      {absl::Seconds(60), absl::Seconds(6)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThreadWatcher::CheckPeriod(c.threshold), c.period) << c.threshold;
  }
}

// Keeps each report as "hung <ids>" or "ended <ids>", ids in order.
class RecordingDelegate : public ThreadWatcher::Delegate {
 public:
  explicit RecordingDelegate(std::vector<std::string>* reports)
      : reports_(reports) {}

  void OnHung(const std::vector<std::uint64_t>& ids) override {
    Record("hung", ids);
    if (on_hung) on_hung();
  }
  void OnHangEnded(const std::vector<std::uint64_t>& ids) override {
    Record("ended", ids);
  }

  std::function<void()> on_hung;

 private:
  void Record(const char* kind, std::vector<std::uint64_t> ids) {
    std::sort(ids.begin(), ids.end());
    reports_->push_back(absl::StrCat(kind, " ", absl::StrJoin(ids, ",")));
  }

  std::vector<std::string>* const reports_;
};

// Every check below is a direct call, on virtual time. The watcher's own
// periodic check is scheduled while the clock stands far ahead, then the
// clock is set back: the tests never reach its due time, so the watcher
// thread never checks in between, however late it first looks.
class ThreadWatcherTest : public ::testing::Test {
 protected:
  static constexpr absl::Duration kThreshold = absl::Seconds(100);
  static constexpr absl::Duration kPeriod = absl::Seconds(10);

  ThreadWatcherTest() { clock_.SetNow(0); }

  // A task starts on `executor` and keeps running.
  static void StartTask(TaskExecutor& executor) {
    executor.state()->tasks_run.fetch_add(1);
    executor.state()->busy = true;
  }
  static void EndTask(TaskExecutor& executor) {
    executor.state()->busy = false;
  }

  // `count` checks, one period apart, the first after one period.
  void CheckEveryPeriod(int count) {
    for (int i = 0; i < count; ++i) {
      clock_.Advance(kPeriod);
      watcher_.Check();
    }
  }

  ScopedVirtualSteadyClock clock_{TimePointPlus(0, absl::Hours(1000))};
  RecordingTaskExecutor a_;
  RecordingTaskExecutor b_;
  std::vector<std::string> reports_;
  RecordingDelegate* const delegate_ = new RecordingDelegate(&reports_);
  ThreadWatcher watcher_{nullptr, kThreshold,
                         std::unique_ptr<RecordingDelegate>(delegate_)};
};

TEST_F(ThreadWatcherTest, HungTaskIsReportedThreeTimesThenOnceEnded) {
  watcher_.Watch(&a_, 7);
  StartTask(a_);
  watcher_.Check();  // first seen
  CheckEveryPeriod(9);
  EXPECT_THAT(reports_, IsEmpty());

  CheckEveryPeriod(1);  // one threshold after the first sight
  EXPECT_THAT(reports_, ElementsAre("hung 7"));
  CheckEveryPeriod(10);  // up to 2 thresholds
  EXPECT_THAT(reports_, ElementsAre("hung 7", "hung 7", "hung 7"));

  EndTask(a_);
  CheckEveryPeriod(3);
  EXPECT_THAT(reports_, ElementsAre("hung 7", "hung 7", "hung 7", "ended 7"));
}

TEST_F(ThreadWatcherTest, ReportsListEveryExecutorOverTheThreshold) {
  watcher_.Watch(&a_, 1);
  watcher_.Watch(&b_, 2);
  StartTask(a_);
  watcher_.Check();
  CheckEveryPeriod(12);  // a reported three times
  reports_.clear();

  StartTask(b_);
  CheckEveryPeriod(1);
  CheckEveryPeriod(10);
  EXPECT_THAT(reports_, ElementsAre("hung 1,2"));
  CheckEveryPeriod(5);
  EXPECT_THAT(reports_, ElementsAre("hung 1,2", "hung 1,2", "hung 1,2"));
}

TEST_F(ThreadWatcherTest, AnotherTaskEndsTheHangAndStartsTimingAfresh) {
  watcher_.Watch(&a_, 7);
  StartTask(a_);
  watcher_.Check();
  CheckEveryPeriod(10);
  StartTask(a_);  // the next task, with no idle check between
  CheckEveryPeriod(1);
  EXPECT_THAT(reports_, ElementsAre("hung 7", "ended 7"));
  CheckEveryPeriod(9);
  EXPECT_THAT(reports_, ElementsAre("hung 7", "ended 7"));
  CheckEveryPeriod(1);
  EXPECT_THAT(reports_, ElementsAre("hung 7", "ended 7", "hung 7"));
}

TEST_F(ThreadWatcherTest, ExecutorWhoseTaskCountMovesIsNeverReported) {
  watcher_.Watch(&a_, 7);
  for (int i = 0; i < 50; ++i) {
    StartTask(a_);  // busy throughout, another task at every check
    CheckEveryPeriod(1);
  }
  EXPECT_THAT(reports_, IsEmpty());
}

TEST_F(ThreadWatcherTest, WatchingAgainKeepsTheFirstId) {
  watcher_.Watch(&a_, 7);
  watcher_.Watch(&a_, 8);
  StartTask(a_);
  watcher_.Check();
  CheckEveryPeriod(10);
  EXPECT_THAT(reports_, ElementsAre("hung 7"));
}

TEST_F(ThreadWatcherTest, UnwatchFromOnHungDoesNotDeadlock) {
  delegate_->on_hung = [this] { watcher_.Unwatch(&a_); };
  watcher_.Watch(&a_, 7);
  StartTask(a_);
  watcher_.Check();
  CheckEveryPeriod(10);
  EndTask(a_);
  CheckEveryPeriod(3);
  EXPECT_THAT(reports_, ElementsAre("hung 7"));
}

}  // namespace
}  // namespace pelko
