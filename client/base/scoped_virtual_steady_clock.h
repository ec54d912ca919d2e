#ifndef PELKO_CLIENT_BASE_SCOPED_VIRTUAL_STEADY_CLOCK_H_
#define PELKO_CLIENT_BASE_SCOPED_VIRTUAL_STEADY_CLOCK_H_

#include <optional>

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
// Scopes nest; destroying one restores the clock in force before it. One
// thread moves the time, any thread may read it.
class ScopedVirtualSteadyClock {
 public:
  explicit ScopedVirtualSteadyClock(TimePoint start = 0);
  ScopedVirtualSteadyClock(const ScopedVirtualSteadyClock&) = delete;
  ScopedVirtualSteadyClock& operator=(const ScopedVirtualSteadyClock&) = delete;
  ~ScopedVirtualSteadyClock();

  TimePoint Now() const { return SteadyNow(); }

  // Moves the time by `duration`, saturating as TimePointPlus does. A
  // negative duration moves it back, for code that must bear a clock that
  // misbehaves.
  void Advance(absl::Duration duration);

  void SetNow(TimePoint now);

 private:
  const std::optional<TimePoint> previous_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_SCOPED_VIRTUAL_STEADY_CLOCK_H_
