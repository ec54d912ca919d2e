#ifndef PELKO_BASE_TIMER_H_
#define PELKO_BASE_TIMER_H_

// Cycle-clock conversions and two scoped timers: one that adds a scope's
// wall time to a total, one that logs a scope that took too long.

#include <cstdint>

namespace base {

// The cycle clock's frequency, in whole cycles per second.
std::int64_t CycleClockFrequency();

// 1 / the cycle clock's frequency.
double SecondsPerCycle();

struct WallAndCycle {
  double wall_seconds;  // since the Unix epoch
  std::int64_t cycles;
};

// The cycle count, then the wall clock.
WallAndCycle WallAndCycleNow();

// Conversions derived from the cycle clock's frequency. The per-millisecond
// and per-microsecond reciprocals are rounded up just enough that
// cycles × reciprocal never truncates below 1.
struct CycleClockConstants {
  double cycles_per_second;
  double seconds_per_cycle;
  std::int32_t cycles_per_ms;
  double ms_per_cycle;
  std::int32_t cycles_per_usec;
  double usec_per_cycle;
};

// Computed once, on first use. A clock slower than 1 MHz fails the check
// "x >= 1".
const CycleClockConstants& GetCycleClockConstants();

// Adds the wall time from its construction to its destruction, in seconds,
// to `*total`.
class ScopedWallTimer {
 public:
  explicit ScopedWallTimer(double* total);
  ScopedWallTimer(const ScopedWallTimer&) = delete;
  ScopedWallTimer& operator=(const ScopedWallTimer&) = delete;
  ~ScopedWallTimer();

 private:
  double* const total_;
  const double start_;
};

// Logs "<name>: <milliseconds> ms (elapsed)" at INFO when its scope took
// longer than `threshold_seconds`.
class ElapsedTimeLogger {
 public:
  ElapsedTimeLogger(const char* name, double threshold_seconds);
  // Starts the clock at cycle count `start_cycles`; a count of 0 or below
  // leaves the timer stopped, so it logs nothing.
  ElapsedTimeLogger(const char* name, double threshold_seconds,
                    std::int64_t start_cycles);
  ElapsedTimeLogger(const ElapsedTimeLogger&) = delete;
  ElapsedTimeLogger& operator=(const ElapsedTimeLogger&) = delete;
  ~ElapsedTimeLogger();

 private:
  const char* const name_;
  const double threshold_seconds_;
  // Minus the starting cycle count while running; 0 or more when stopped.
  const std::int64_t start_word_;
};

namespace internal {

// The constants for a clock of `frequency` cycles per second.
CycleClockConstants CycleClockConstantsFor(double frequency);

}  // namespace internal
}  // namespace base

#endif  // PELKO_BASE_TIMER_H_
