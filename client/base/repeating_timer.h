#ifndef PELKO_CLIENT_BASE_REPEATING_TIMER_H_
#define PELKO_CLIENT_BASE_REPEATING_TIMER_H_

#include <atomic>
#include <functional>
#include <memory>

#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/stopwatch.h"
#include "client/base/task_executor.h"
#include "client/base/timer_cancellation.h"

namespace pelko {

// Runs a callback every period through an executor. Each run posts the next
// before it calls the callback, so the period is measured from start to
// start and a slow callback does not delay the next post.
//
// Destroying the timer revokes every run it posted and waits for one in
// progress on another thread (see CancellationFlag).
class RepeatingTimer {
 public:
  // `executor` is borrowed and must outlive the timer's runs.
  explicit RepeatingTimer(TaskExecutor* executor);
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;
  ~RepeatingTimer();

  // Marks the timer started and posts the first run one period from now.
  // Each call starts a cycle of its own.
  void Start(absl::Duration period, const Location& location,
             std::function<void()> callback);

  // As Start, and also posts one run of `callback` at once.
  void StartNow(absl::Duration period, const Location& location,
                std::function<void()> callback);

  // Marks the timer started without posting anything.
  void MarkStarted();

  // Ends every cycle: the next periodic run neither calls its callback nor
  // posts another. A run that already passed the check completes. Final: a
  // later Start posts a run that ends at once. Callable from any thread.
  void Stop();

  bool running() const { return running_; }

  // Time since the timer was made or last started.
  absl::Duration TimeSinceStart() const { return stopwatch_.Elapsed(); }

 private:
  void ScheduleNext(absl::Duration period, const Location& location,
                    std::function<void()> callback);
  void Run(absl::Duration period, const Location& location,
           const std::function<void()>& callback);

  TaskExecutor* const executor_;
  Stopwatch stopwatch_;
  bool running_ = false;
  std::atomic<bool> stopped_{false};
  const std::shared_ptr<CancellationFlag> cancelled_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_REPEATING_TIMER_H_
