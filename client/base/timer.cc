/*
 * Backoff grows the delay and Schedule posts a callback after the current delay on the executor.
 * The first Backoff sets the initial delay. Each later call adds current delay times (multiplier -
 * 1), divided down when steps come faster than once a second, at least 1 ms and capped at
 * max_delay.
 */
#include "client/base/timer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "client/base/logging.h"

namespace pelko {
namespace {

// multiplier - 1, saturating at the lowest value.
std::int64_t GrowthFactor(std::int64_t multiplier) {
  return multiplier == std::numeric_limits<std::int64_t>::min()
             ? multiplier
             : multiplier - 1;
}

}  // namespace

BackoffTimer::BackoffTimer(absl::Duration initial_delay,
                           absl::Duration max_delay, std::int64_t multiplier,
                           TaskExecutor* executor)
    : initial_delay_(initial_delay),
      max_delay_(max_delay),
      multiplier_(multiplier),
      executor_(executor) {}

void BackoffTimer::Backoff() {
  // The stopwatch is created by the first Backoff, so the first measured interval starts there.
  if (!since_last_step_.has_value()) since_last_step_.emplace();
  if (current_delay_ == absl::ZeroDuration()) {
    current_delay_ = initial_delay_;
    since_last_step_->Reset();
    return;
  }

  // Duration arithmetic saturates to infinity instead of overflowing.
  absl::Duration increment = current_delay_ * GrowthFactor(multiplier_);
  increment = std::max(increment, absl::ZeroDuration());

  const absl::Duration interval =
      std::max(since_last_step_->Elapsed(), absl::Milliseconds(1));
  if (interval < absl::Seconds(1)) {
    // Example: steps 250 ms apart give 4 per second, so the increment is divided by 4; steps 600
    // ms apart give 1, raised to 2, so it is halved.
    const std::int64_t steps_per_second = absl::Seconds(1) / interval;
    increment /= std::max<std::int64_t>(steps_per_second, 2);
  }
  increment = std::max(increment, absl::Milliseconds(1));

  current_delay_ = std::min(current_delay_ + increment, max_delay_);
  since_last_step_->Reset();
}

void BackoffTimer::Schedule(const Location& location,
                            std::function<void()> callback) {
  const char* function_name =
      location.function_name != nullptr ? location.function_name : "";
  PELKO_LOG(FINE) << "Scheduling " << function_name << " with delay "
                  << absl::ToInt64Milliseconds(current_delay_) << " (ms)";
  executor_->PostDelayedTask(current_delay_, location, std::move(callback));
}

}  // namespace pelko
