#ifndef PELKO_CLIENT_BASE_TIMER_CANCELLATION_H_
#define PELKO_CLIENT_BASE_TIMER_CANCELLATION_H_

// How a timer revokes the runs it has already posted to an executor.

#include <memory>
#include <mutex>
#include <utility>

namespace pelko {

// Shared by a timer and the runs it posted; the timer cancels it when it
// goes away. Runs that have not started then do nothing. A run in progress
// on another thread is waited for, so that once Cancel returns no run is
// running or will start: a run that passed the check may use its timer
// until its callback returns. A run may cancel (destroy its timer) from
// inside its own callback; it must then leave the timer alone afterwards.
//
// Cancelling from a thread that holds something the running callback waits
// for deadlocks, as with any lock.
class CancellationFlag {
 public:
  CancellationFlag() = default;
  CancellationFlag(const CancellationFlag&) = delete;
  CancellationFlag& operator=(const CancellationFlag&) = delete;

  // Runs `callback` unless cancelled, holding off Cancel and the timer's
  // other runs on other threads until it returns.
  template <typename Callback>
  void RunUnlessCancelled(Callback& callback) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!cancelled_) callback();
  }

  void Cancel() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    cancelled_ = true;
  }

 private:
  // Recursive, so that a callback can cancel its own timer.
  std::recursive_mutex mutex_;
  bool cancelled_ = false;  // guarded by mutex_
};

// A posted run of a timer: invokes `callback` only while its timer has not
// cancelled `cancelled`. An empty callback is the caller's error.
template <typename Callback>
class ConditionalCallback {
 public:
  ConditionalCallback(std::shared_ptr<CancellationFlag> cancelled,
                      Callback callback)
      : cancelled_(std::move(cancelled)), callback_(std::move(callback)) {}

  void operator()() { cancelled_->RunUnlessCancelled(callback_); }

 private:
  std::shared_ptr<CancellationFlag> cancelled_;
  Callback callback_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TIMER_CANCELLATION_H_
