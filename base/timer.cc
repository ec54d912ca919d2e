/*
 * Reads the cycle and wall clocks and derives conversion constants from the cycle clock's
 * frequency, once, behind a call_once flag. ScopedWallTimer measures in wall seconds.
 * ElapsedTimeLogger measures in cycles, keeps its start negated so that a non-positive start means
 * stopped, and logs when the elapsed seconds exceed its threshold.
 */
#include "base/timer.h"

#include <cmath>

#include "absl/base/call_once.h"
#include "absl/base/internal/cycleclock.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/logging.h"

namespace base {
namespace {

constexpr char kFile[] = "base/timer";

using absl::base_internal::CycleClock;

// 1 / x, raised until x × r truncates to at least 1.
double SafeReciprocal(std::int32_t x) {
  BASE_CHECK(kFile, x >= 1);
  double r = 1.0 / x;
  while (static_cast<std::int64_t>(r * x) <= 0) r = std::nextafter(r, 1.0);
  return r;
}

double WallSeconds() {
  return absl::ToDoubleSeconds(absl::Now() - absl::UnixEpoch());
}

}  // namespace

std::int64_t CycleClockFrequency() {
  return static_cast<std::int64_t>(CycleClock::Frequency());
}

double SecondsPerCycle() { return 1.0 / CycleClock::Frequency(); }

WallAndCycle WallAndCycleNow() {
  const std::int64_t cycles = CycleClock::Now();
  return {WallSeconds(), cycles};
}

const CycleClockConstants& GetCycleClockConstants() {
  static absl::once_flag once;
  static CycleClockConstants constants;
  absl::call_once(once, [] {
    // call_once makes concurrent first callers wait for one computation, so every caller sees the
    // filled constants.
    constants = internal::CycleClockConstantsFor(CycleClock::Frequency());
  });
  return constants;
}

ScopedWallTimer::ScopedWallTimer(double* total)
    : total_(total), start_(WallSeconds()) {}

ScopedWallTimer::~ScopedWallTimer() { *total_ += WallSeconds() - start_; }

ElapsedTimeLogger::ElapsedTimeLogger(const char* name, double threshold_seconds)
    : ElapsedTimeLogger(name, threshold_seconds, CycleClock::Now()) {}

ElapsedTimeLogger::ElapsedTimeLogger(const char* name, double threshold_seconds,
                                     std::int64_t start_cycles)
    : name_(name),
      threshold_seconds_(threshold_seconds),
      start_word_(-start_cycles) {}

ElapsedTimeLogger::~ElapsedTimeLogger() {
  if (start_word_ >= 0) return;
  const double elapsed =
      static_cast<double>(CycleClock::Now() + start_word_) * SecondsPerCycle();
  if (elapsed > threshold_seconds_) {
    BASE_LOG(kFile, INFO) << (name_ != nullptr ? name_ : "(null)") << ": "
                          << elapsed * 1000 << " ms (elapsed)";
  }
}

namespace internal {

CycleClockConstants CycleClockConstantsFor(double frequency) {
  CycleClockConstants constants;
  constants.cycles_per_second = frequency;
  constants.seconds_per_cycle = 1.0 / frequency;
  // Counts truncate: 3 GHz gives 3000000 per millisecond, while a clock below 1 MHz gives 0 per
  // microsecond and fails SafeReciprocal's check.
  constants.cycles_per_ms = static_cast<std::int32_t>(frequency / 1000);
  constants.ms_per_cycle = SafeReciprocal(constants.cycles_per_ms);
  constants.cycles_per_usec = static_cast<std::int32_t>(frequency / 1000000);
  constants.usec_per_cycle = SafeReciprocal(constants.cycles_per_usec);
  return constants;
}

}  // namespace internal
}  // namespace base
