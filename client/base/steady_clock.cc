#include "client/base/steady_clock.h"

#include <atomic>

#include "absl/base/optimization.h"
#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "platform/win32/profileapi.h"

namespace pelko {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Virtual time lives in static storage, never in the scope object, so that
// a thread reading the clock as a scope ends cannot touch freed memory.
std::atomic<bool> virtual_time_enabled{false};
std::atomic<TimePoint> virtual_time{0};

std::int64_t PerformanceFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

TimePoint PerformanceCounterNow() {
  static const std::int64_t frequency = PerformanceFrequency();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return internal::CounterToNanoseconds(count.QuadPart, frequency);
}

}  // namespace

TimePoint SteadyNow() {
  if (ABSL_PREDICT_FALSE(
          virtual_time_enabled.load(std::memory_order_acquire))) {
    return virtual_time.load(std::memory_order_acquire);
  }
  return PerformanceCounterNow();
}

TimePoint TimePointPlus(TimePoint point, absl::Duration duration) {
  const std::int64_t nanoseconds = absl::ToInt64Nanoseconds(duration);
  if (nanoseconds != TimePointMax() && nanoseconds != TimePointMin()) {
    TimePoint sum;
    if (!__builtin_add_overflow(point, nanoseconds, &sum)) return sum;
    return nanoseconds > 0 ? TimePointMax() : TimePointMin();
  }
  // The conversion saturated: the duration is infinite or beyond 2^63 ns.
  // Durations hold the exact sum, and the conversion back saturates.
  return absl::ToInt64Nanoseconds(absl::Nanoseconds(point) +
                                  absl::Trunc(duration, absl::Nanoseconds(1)));
}

TimePoint TimePointMinus(TimePoint point, absl::Duration duration) {
  return TimePointPlus(point, -duration);
}

void AddToTimePoint(TimePoint* point, absl::Duration duration) {
  *point = TimePointPlus(*point, duration);
}

absl::Duration TimePointDiff(TimePoint a, TimePoint b) {
  return absl::Nanoseconds(a) - absl::Nanoseconds(b);
}

std::string UnixMillisNowText() {
  return absl::StrCat(absl::ToUnixMillis(absl::Now()));
}

std::string UnixMicrosNowText() {
  return absl::StrCat(absl::ToUnixMicros(absl::Now()));
}

namespace internal {

TimePoint CounterToNanoseconds(std::int64_t count, std::int64_t frequency) {
  if (frequency == kNanosecondsPerSecond) return count;  // this platform's
  return count / frequency * kNanosecondsPerSecond +
         count % frequency * kNanosecondsPerSecond / frequency;
}

std::optional<TimePoint> ExchangeVirtualSteadyTime(
    std::optional<TimePoint> now) {
  std::optional<TimePoint> previous;
  if (virtual_time_enabled.load(std::memory_order_acquire)) {
    previous = virtual_time.load(std::memory_order_acquire);
  }
  if (now.has_value()) {
    // The value first, so that no reader sees the flag with a stale value.
    virtual_time.store(*now, std::memory_order_release);
    virtual_time_enabled.store(true, std::memory_order_release);
  } else {
    virtual_time_enabled.store(false, std::memory_order_release);
  }
  return previous;
}

}  // namespace internal
}  // namespace pelko
