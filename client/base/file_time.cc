/*
 * Converts FILETIME tick counts to abseil durations and times by splitting each count into whole
 * seconds and leftover ticks. The reverse direction divides by one tick and stores the quotient's
 * bits in the two words.
 */
#include "client/base/file_time.h"

#include <cstdint>
#include <limits>

namespace pelko {
namespace {

constexpr absl::Duration kTick = absl::Nanoseconds(100);

// The words are joined as unsigned, then read as signed, so a high word with its top bit set gives
// a negative count.
std::int64_t TickCount(const FILETIME& file_time) {
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(file_time.dwHighDateTime) << 32) |
      file_time.dwLowDateTime);
}

void StoreTickCount(std::int64_t ticks, FILETIME* out) {
  const auto bits = static_cast<std::uint64_t>(ticks);
  out->dwLowDateTime = static_cast<DWORD>(bits);
  out->dwHighDateTime = static_cast<DWORD>(bits >> 32);
}

}  // namespace

absl::Duration FileTimeToDuration(const FILETIME& file_time) {
  const std::int64_t ticks = TickCount(file_time);
  // Quotient and remainder both truncate toward zero and keep the sign: -15'000'001 ticks gives -1
  // s plus -5'000'001 ticks.
  return absl::Seconds(ticks / kFileTimeTicksPerSecond) +
         kTick * (ticks % kFileTimeTicksPerSecond);
}

absl::Time FileTimeToTime(const FILETIME& file_time) {
  return kFileTimeEpoch + FileTimeToDuration(file_time);
}

bool DurationToFileTime(absl::Duration duration, FILETIME* out) {
  // Truncation toward zero keeps a quotient in range exactly when the
  // duration lies strictly within one tick beyond either limit.
  const absl::Duration above =
      kTick * std::numeric_limits<std::int64_t>::max() + kTick;
  const absl::Duration below =
      kTick * std::numeric_limits<std::int64_t>::min() - kTick;
  // 250 ns gives 2 ticks, with 50 ns dropped. The largest count plus 99 ns still fits; plus 100 ns
  // equals `above` and fails, as infinite durations do.
  if (duration >= above || duration <= below) return false;
  absl::Duration remainder;
  StoreTickCount(absl::IDivDuration(duration, kTick, &remainder), out);
  return true;
}

void ClampFileTime(absl::Time time, FILETIME* out) {
  // Clamping first turns infinite times into the range ends before dividing.
  if (time > kHighestStorableFileTime) {
    time = kHighestStorableFileTime;
  } else if (time < kLowestStorableFileTime) {
    time = kLowestStorableFileTime;
  }
  absl::Duration remainder;
  StoreTickCount(absl::IDivDuration(time - kFileTimeEpoch, kTick, &remainder),
                 out);
}

}  // namespace pelko
