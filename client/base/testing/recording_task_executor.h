#ifndef PELKO_CLIENT_BASE_TESTING_RECORDING_TASK_EXECUTOR_H_
#define PELKO_CLIENT_BASE_TESTING_RECORDING_TASK_EXECUTOR_H_

// A TaskExecutor for tests: it records every ScheduleWork call and runs the
// recorded closures only when the test says so, on the test's thread (or
// any thread the test chooses).
//
//   RecordingTaskExecutor executor;
//   timer.ScheduleOnce(absl::Seconds(2), PELKO_HERE, callback);
//   EXPECT_EQ(executor.calls()[0].delay, absl::Seconds(2));
//   executor.RunNext();

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/task_executor.h"

namespace pelko {

class RecordingTaskExecutor : public TaskExecutor {
 public:
  struct Call {
    absl::Duration delay;
    Location location;
  };

  using TaskExecutor::TaskExecutor;

  void ScheduleWork(absl::Duration delay, const Location& location,
                    std::function<void()> closure) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back({delay, location});
    pending_.push_back(std::move(closure));
  }

  // Every ScheduleWork call so far, in order.
  std::vector<Call> calls() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

  // Closures recorded and not run yet.
  std::size_t pending() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
  }

  // Runs the oldest closure not run yet, whatever its delay; false when
  // there is none.
  bool RunNext() {
    std::function<void()> closure;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (pending_.empty()) return false;
      closure = std::move(pending_.front());
      pending_.pop_front();
    }
    closure();
    return true;
  }

  // Runs the closures pending now, oldest first; not those they post.
  void RunPending() {
    for (std::size_t count = pending(); count > 0; --count) RunNext();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TESTING_RECORDING_TASK_EXECUTOR_H_
