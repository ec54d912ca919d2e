#ifndef PELKO_CLIENT_BASE_ONE_SHOT_TIMER_H_
#define PELKO_CLIENT_BASE_ONE_SHOT_TIMER_H_

#include <atomic>
#include <functional>
#include <memory>

#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/task_executor.h"
#include "client/base/timer_cancellation.h"

namespace pelko {

// Runs a callback once after a delay, keeping at most one run pending.
// Destroying the timer revokes a pending run and waits for one in progress
// on another thread (see CancellationFlag).
class OneShotTimer {
 public:
  // `executor` is borrowed and must outlive the timer's runs.
  explicit OneShotTimer(TaskExecutor* executor);
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;
  ~OneShotTimer();

  // Posts `callback` to run after `delay`. While a run is pending (posted
  // and not started) this does nothing and `callback` is dropped. May be
  // called from the callback itself.
  void ScheduleOnce(absl::Duration delay, const Location& location,
                    std::function<void()> callback);

 private:
  TaskExecutor* const executor_;
  // Set from ScheduleOnce until the run starts; read on the owner's thread,
  // cleared on the executor's.
  const std::shared_ptr<std::atomic<bool>> pending_;
  const std::shared_ptr<CancellationFlag> cancelled_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_ONE_SHOT_TIMER_H_
