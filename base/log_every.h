#ifndef PELKO_BASE_LOG_EVERY_H_
#define PELKO_BASE_LOG_EVERY_H_

// The rate states of log sites: each site keeps one in static storage and
// asks it whether this call logs. Sites are shared by every thread, so the
// counters are atomic (relaxed: they order nothing else).

#include <atomic>
#include <cstdint>

namespace base {

// Logs the 1st, (n+1)th, (2n+1)th ... call; never for n of 0.
struct EveryNState {
  bool ShouldLog(std::uint32_t n);
  std::atomic<std::uint32_t> counter{0};
};

// Logs the first n calls; never for n of 0 or below.
struct FirstNState {
  bool ShouldLog(int n);
  std::atomic<std::uint32_t> counter{0};
};

// Logs calls 1, 2, 4, 8, 16 ...
struct EveryPow2State {
  bool ShouldLog();
  std::atomic<std::uint32_t> counter{0};
};

// Logs a call when at least `seconds` have passed since the last one that
// logged (the first call logs).
struct EveryNSecState {
  bool ShouldLog(double seconds);
  std::atomic<std::uint32_t> counter{0};
  std::atomic<std::int64_t> next_log_cycles{0};  // cycle-clock ticks
};

}  // namespace base

#endif  // PELKO_BASE_LOG_EVERY_H_
