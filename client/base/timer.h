#ifndef PELKO_CLIENT_BASE_TIMER_H_
#define PELKO_CLIENT_BASE_TIMER_H_

// Retries with exponential backoff. (OneShotTimer and RepeatingTimer have
// headers of their own.)

#include <cstdint>
#include <functional>
#include <optional>

#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/stopwatch.h"
#include "client/base/task_executor.h"

namespace pelko {

// A retry delay that grows by `multiplier` at each step, up to a maximum,
// and posts retries through an executor after the current delay. Steps in
// quick succession grow it less: a step less than a second after the
// previous one adds only 1/floor(1 s / interval) of the full increment, and
// at most half of it. Every step adds at least 1 ms.
//
//   BackoffTimer backoff(absl::Seconds(1), absl::Seconds(60), 2, executor);
//   backoff.Backoff();  // 1 s, then 2, 4, ... 32, 60, 60 s
//   backoff.Schedule(PELKO_HERE, [this] { Reconnect(); });
//   ...
//   backoff.Reset();  // after a success: the next step is 1 s again
//
// Used from one thread.
class BackoffTimer {
 public:
  // Takes the values as they are. `executor` is borrowed and must outlive
  // the tasks the timer posts.
  BackoffTimer(absl::Duration initial_delay, absl::Duration max_delay,
               std::int64_t multiplier, TaskExecutor* executor);
  BackoffTimer(const BackoffTimer&) = delete;
  BackoffTimer& operator=(const BackoffTimer&) = delete;

  // The next step yields the initial delay again. Tasks already posted stay
  // posted.
  void Reset() { current_delay_ = absl::ZeroDuration(); }

  // One step: zero becomes the initial delay; otherwise the delay grows as
  // described above, and never beyond the maximum.
  void Backoff();

  // Logs the delay at FINE and posts `callback` to run after the current
  // delay, as every posted task is wrapped. Does not step the delay; the
  // task cannot be revoked.
  void Schedule(const Location& location, std::function<void()> callback);

  absl::Duration current_delay() const { return current_delay_; }

 private:
  const absl::Duration initial_delay_;
  const absl::Duration max_delay_;
  const std::int64_t multiplier_;
  TaskExecutor* const executor_;
  absl::Duration current_delay_ = absl::ZeroDuration();
  // Time since the previous step; started at the first.
  std::optional<Stopwatch> since_last_step_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TIMER_H_
