/*
 * Posts a callback through the executor with at most one run pending at a time. A shared pending
 * flag gates ScheduleOnce, and a shared cancellation flag, cancelled by the destructor, guards the
 * posted run.
 */
#include "client/base/one_shot_timer.h"

#include <utility>

namespace pelko {

OneShotTimer::OneShotTimer(TaskExecutor* executor)
    : executor_(executor),
      pending_(std::make_shared<std::atomic<bool>>(false)),
      cancelled_(std::make_shared<CancellationFlag>()) {}

OneShotTimer::~OneShotTimer() { cancelled_->Cancel(); }

void OneShotTimer::ScheduleOnce(absl::Duration delay, const Location& location,
                                std::function<void()> callback) {
  if (pending_->exchange(true)) return;
  auto run = [pending = pending_, callback = std::move(callback)] {
    // The flag is cleared before the callback, so the callback may schedule the next run.
    pending->store(false);
    callback();
  };
  executor_->PostDelayedTask(delay, location,
                             ConditionalCallback(cancelled_, std::move(run)));
}

}  // namespace pelko
