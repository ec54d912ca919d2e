#include "client/base/repeating_timer.h"

#include <utility>

namespace pelko {

RepeatingTimer::RepeatingTimer(TaskExecutor* executor)
    : executor_(executor), cancelled_(std::make_shared<CancellationFlag>()) {}

RepeatingTimer::~RepeatingTimer() { cancelled_->Cancel(); }

void RepeatingTimer::Start(absl::Duration period, const Location& location,
                           std::function<void()> callback) {
  MarkStarted();
  ScheduleNext(period, location, std::move(callback));
}

void RepeatingTimer::StartNow(absl::Duration period, const Location& location,
                              std::function<void()> callback) {
  MarkStarted();
  executor_->PostTask(location, ConditionalCallback(cancelled_, callback));
  ScheduleNext(period, location, std::move(callback));
}

void RepeatingTimer::MarkStarted() {
  running_ = true;
  stopwatch_.Reset();
}

void RepeatingTimer::Stop() { stopped_.exchange(true); }

void RepeatingTimer::ScheduleNext(absl::Duration period,
                                  const Location& location,
                                  std::function<void()> callback) {
  // The run may use `this`: the cancellation flag keeps the timer alive
  // until its callback returns (see CancellationFlag).
  auto run = [this, period, location, callback = std::move(callback)] {
    Run(period, location, callback);
  };
  executor_->PostDelayedTask(period, location,
                             ConditionalCallback(cancelled_, std::move(run)));
}

void RepeatingTimer::Run(absl::Duration period, const Location& location,
                         const std::function<void()>& callback) {
  if (stopped_.load()) return;
  ScheduleNext(period, location, callback);
  // The timer may be destroyed from here on; touch nothing of it.
  callback();
}

}  // namespace pelko
