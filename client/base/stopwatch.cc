/*
 * Stopwatch keeps one steady-clock reading and measures elapsed time as an exact TimePointDiff
 * from it.
 */
#include "client/base/stopwatch.h"

namespace pelko {

Stopwatch::Stopwatch() : start_(SteadyNow()) {}

TimePoint Stopwatch::Reset() {
  start_ = SteadyNow();
  return start_;
}

absl::Duration Stopwatch::Elapsed() const {
  return TimePointDiff(SteadyNow(), start_);
}

}  // namespace pelko
