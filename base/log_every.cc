/*
 * Each rate state answers one call at a time whether the log site should log, using only relaxed
 * atomics on its own fields.
 */
#include "base/log_every.h"

#include "absl/base/internal/cycleclock.h"

namespace base {

// Counter values 0, n, 2n … log. For n of 3 that is calls 1, 4 and 7.
bool EveryNState::ShouldLog(std::uint32_t n) {
  if (n == 0) return false;
  return counter.fetch_add(1, std::memory_order_relaxed) % n == 0;
}

// The CAS loop adds one only while the count is below n, so the counter stops at n instead of
// wrapping. The count is widened to int64 so a negative n compares correctly.
bool FirstNState::ShouldLog(int n) {
  std::uint32_t seen = counter.load(std::memory_order_relaxed);
  do {
    if (static_cast<std::int64_t>(seen) >= n) return false;
  } while (!counter.compare_exchange_weak(seen, seen + 1,
                                          std::memory_order_relaxed));
  return true;
}

bool EveryPow2State::ShouldLog() {
  const std::uint32_t old = counter.fetch_add(1, std::memory_order_relaxed);
  // Old counts 0, 1, 3, 7 … have no bit shared with old+1. For example, 3 & 4 is 0 (logs) while 2
  // & 3 is 2 (skips).
  return (old & (old + 1)) == 0;
}

// Logs when the cycle clock passes next_log_cycles and this thread wins the CAS that moves it
// `seconds` ahead. The first call logs because the stored value starts at 0. A failed CAS reloads
// `next` and retries only while it is still in the past.
bool EveryNSecState::ShouldLog(double seconds) {
  counter.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t now = absl::base_internal::CycleClock::Now();
  std::int64_t next = next_log_cycles.load(std::memory_order_relaxed);
  while (now > next) {
    const auto new_next = static_cast<std::int64_t>(
        static_cast<double>(now) +
        seconds * absl::base_internal::CycleClock::Frequency());
    if (next_log_cycles.compare_exchange_weak(next, new_next,
                                              std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

}  // namespace base
