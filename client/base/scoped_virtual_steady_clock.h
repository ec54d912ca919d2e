#ifndef PELKO_CLIENT_BASE_SCOPED_VIRTUAL_STEADY_CLOCK_H_
#define PELKO_CLIENT_BASE_SCOPED_VIRTUAL_STEADY_CLOCK_H_

#include "absl/time/time.h"
#include "client/base/steady_clock.h"

namespace pelko {

// For tests: runs the steady clock on virtual time while the object exists.
// SteadyNow, Stopwatch and everything built on them read the time held
// here, on every thread; it moves only when the test moves it.
//
//   ScopedVirtualSteadyClock clock;
//   Stopwatch stopwatch;
//   clock.Advance(absl::Milliseconds(100));
//   EXPECT_EQ(stopwatch.Elapsed(), absl::Milliseconds(100));
//
// Scopes nest and share one virtual time, so that no scope's beginning or
// end moves it back: a scope made while another exists moves the time
// forward to its `start` when that lies ahead and otherwise leaves it, and
// only the end of the last scope alive brings back the real clock. Scopes
// are made and destroyed on one thread, which is also the one that moves
// the time; any thread may read it.
//
// Only readers of the clock see virtual time; nothing waits on it. The
// ThreadExecutor behind an ExecutorThread waits for its next delayed task
// with a timeout that runs on real time (the virtual time left until the
// task is due, measured when the wait begins), so advancing the virtual time
// does not wake it. A test that advances past a due time also posts a task,
// or otherwise changes the executor's state, to make the thread look again.
class ScopedVirtualSteadyClock {
 public:
  // Virtual time starts at `start`, or, inside another scope, at the later
  // of `start` and the time in force.
  explicit ScopedVirtualSteadyClock(TimePoint start = 0);
  ScopedVirtualSteadyClock(const ScopedVirtualSteadyClock&) = delete;
  ScopedVirtualSteadyClock& operator=(const ScopedVirtualSteadyClock&) = delete;
  ~ScopedVirtualSteadyClock();

  TimePoint Now() const { return SteadyNow(); }

  // Moves the time by `duration`, saturating as TimePointPlus does. A
  // negative duration moves it back, for code that must bear a clock that
  // misbehaves.
  void Advance(absl::Duration duration);

  // Sets the time, forward or back, for every scope.
  void SetNow(TimePoint now);
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_SCOPED_VIRTUAL_STEADY_CLOCK_H_
