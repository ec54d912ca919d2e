#ifndef PELKO_CLIENT_BASE_TESTING_VIRTUAL_TIME_TASK_EXECUTOR_H_
#define PELKO_CLIENT_BASE_TESTING_VIRTUAL_TIME_TASK_EXECUTOR_H_

// A TaskExecutor on virtual time, for tests. It runs the steady clock on
// virtual time for its whole life, and its tasks run only when the test moves
// that time: in due order, first posted first among equal due times, each
// with the clock at its due time.
//
//   VirtualTimeTaskExecutor executor;
//   executor.PostDelayedTask(absl::Seconds(2), PELKO_HERE, [&] { Retry(); });
//   executor.AdvanceBy(absl::Seconds(1));  // nothing due yet
//   executor.AdvanceBy(absl::Seconds(1));  // Retry() runs at 2 s
//   EXPECT_THAT(executor.delays(), ElementsAre(absl::Seconds(2)));
//
// Tasks run on the thread that moves the time; ScheduleWork may be called
// from any thread. The executor installs its own ScopedVirtualSteadyClock, so
// a test reads the time from it rather than holding another one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/steady_clock.h"
#include "client/base/task_executor.h"

namespace pelko {

class VirtualTimeTaskExecutor : public TaskExecutor {
 public:
  // Virtual time starts at `start`.
  explicit VirtualTimeTaskExecutor(TimePoint start = 0) : clock_(start) {}

  // Queues `closure` due `delay` from now (a negative delay counts as zero)
  // and records the delay. Once stopped, records the delay and drops the
  // closure.
  void ScheduleWork(absl::Duration delay, const Location&,
                    std::function<void()> closure) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    delays_.push_back(delay);
    if (stopped_) return;
    const TimePoint due =
        TimePointPlus(clock_.Now(), std::max(delay, absl::ZeroDuration()));
    tasks_.emplace(std::make_pair(due, next_sequence_++), std::move(closure));
  }

  TimePoint Now() const { return clock_.Now(); }

  // Runs every task due now, including those that they post due now; the
  // time stays. Returns the number run.
  std::size_t RunDue() { return RunTasksDueBy(clock_.Now()); }

  // Moves the time forward by `duration` (a negative one counts as zero),
  // running on the way every task that falls due, each at its due time; the
  // time then stands at the end of the step. Returns the number run.
  std::size_t AdvanceBy(absl::Duration duration) {
    const TimePoint end =
        TimePointPlus(clock_.Now(), std::max(duration, absl::ZeroDuration()));
    const std::size_t run = RunTasksDueBy(end);
    clock_.SetNow(end);
    return run;
  }

  // Runs tasks until none is queued, moving the time to each one's due time.
  // A task that always posts another keeps it from returning. Returns the
  // number run.
  std::size_t RunUntilIdle() { return RunTasksDueBy(TimePointMax()); }

  // Stops the executor for good: the shared state is marked stopped, so that
  // posted tasks skip themselves, and every queued closure is dropped, as is
  // every closure scheduled later.
  void Stop() {
    state()->stopped.store(true);
    std::map<Key, std::function<void()>> dropped;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      dropped.swap(tasks_);
    }
  }

  // The number of queued tasks.
  std::size_t pending() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
  }

  // The due time of the next task; none when nothing is queued.
  std::optional<TimePoint> NextDueTime() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty()) return std::nullopt;
    return tasks_.begin()->first.first;
  }

  // The delay of every ScheduleWork call so far, in call order.
  std::vector<absl::Duration> delays() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return delays_;
  }

 private:
  // (due time, sequence number): the order in which tasks run.
  using Key = std::pair<TimePoint, std::uint64_t>;

  std::size_t RunTasksDueBy(TimePoint limit) {
    std::size_t run = 0;
    while (RunNextTaskDueBy(limit)) ++run;
    return run;
  }

  // Runs the first task due at or before `limit`, with the time moved
  // forward to its due time; false when there is none.
  bool RunNextTaskDueBy(TimePoint limit) {
    std::function<void()> closure;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (tasks_.empty() || tasks_.begin()->first.first > limit) return false;
      auto next = tasks_.extract(tasks_.begin());
      if (next.key().first > clock_.Now()) clock_.SetNow(next.key().first);
      closure = std::move(next.mapped());
    }
    closure();
    return true;
  }

  ScopedVirtualSteadyClock clock_;  // first in, last out: tasks go before it
  mutable std::mutex mutex_;
  std::map<Key, std::function<void()>> tasks_;
  std::uint64_t next_sequence_ = 0;
  std::vector<absl::Duration> delays_;
  bool stopped_ = false;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TESTING_VIRTUAL_TIME_TASK_EXECUTOR_H_
