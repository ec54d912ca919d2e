#ifndef PELKO_CLIENT_BASE_STOPWATCH_H_
#define PELKO_CLIENT_BASE_STOPWATCH_H_

#include "absl/time/time.h"
#include "client/base/steady_clock.h"

namespace pelko {

// Measures time since it was made or last reset, on the steady clock. Used
// by one thread at a time.
class Stopwatch {
 public:
  // Starts at the current reading.
  Stopwatch();

  // Starts again at the current reading and returns it.
  TimePoint Reset();

  // Time since the start, in nanoseconds; never overflows.
  absl::Duration Elapsed() const;

  TimePoint start() const { return start_; }

 private:
  TimePoint start_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_STOPWATCH_H_
