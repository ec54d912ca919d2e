#ifndef PELKO_CLIENT_BASE_STEADY_CLOCK_H_
#define PELKO_CLIENT_BASE_STEADY_CLOCK_H_

// The runtime's one monotonic clock. Intervals and due times are measured on
// it; wall-clock time is read only to be printed.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "absl/time/time.h"

namespace pelko {

// A steady-clock reading: signed nanoseconds since the performance counter's
// own origin, unrelated to wall-clock time.
using TimePoint = std::int64_t;

constexpr TimePoint TimePointMax() {
  return std::numeric_limits<TimePoint>::max();
}
constexpr TimePoint TimePointMin() {
  return std::numeric_limits<TimePoint>::min();
}

// The current reading. Readings on one thread never decrease. While a
// ScopedVirtualSteadyClock exists this is its virtual time instead.
TimePoint SteadyNow();

// Saturating arithmetic on time points: the duration is truncated toward
// zero to whole nanoseconds, and the exact result is clamped to
// [TimePointMin(), TimePointMax()] instead of wrapping. An infinite duration
// gives the limit of its sign from any time point.
TimePoint TimePointPlus(TimePoint point, absl::Duration duration);
TimePoint TimePointMinus(TimePoint point, absl::Duration duration);
void AddToTimePoint(TimePoint* point, absl::Duration duration);

// `a` - `b` in nanoseconds. Exact for any two time points: a duration holds
// even TimePointMax() - TimePointMin().
absl::Duration TimePointDiff(TimePoint a, TimePoint b);

// The wall-clock time as decimal Unix milliseconds or microseconds, with a
// leading "-" before 1970.
std::string UnixMillisNowText();
std::string UnixMicrosNowText();

namespace internal {

// A performance-counter value in nanoseconds, in integer arithmetic exact
// for any frequency up to 9.2 GHz.
TimePoint CounterToNanoseconds(std::int64_t count, std::int64_t frequency);

// The virtual-time seam of ScopedVirtualSteadyClock: with a value, SteadyNow
// returns that value on every thread; with none, it reads the performance
// counter again. Returns the setting it replaces. Called by one thread at a
// time.
std::optional<TimePoint> ExchangeVirtualSteadyTime(
    std::optional<TimePoint> now);

}  // namespace internal
}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_STEADY_CLOCK_H_
