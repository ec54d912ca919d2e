#ifndef PELKO_CLIENT_BASE_FILE_TIME_H_
#define PELKO_CLIENT_BASE_FILE_TIME_H_

// Conversions between abseil times and Windows FILETIME values: one count of
// 100 ns ticks since 1601-01-01 00:00:00 UTC, read here as signed.

#include "absl/time/time.h"
#include "platform/win32/minwinbase.h"

namespace pelko {

// 1601-01-01 00:00:00 UTC: the FILETIME count 0.
inline constexpr absl::Time kFileTimeEpoch =
    absl::FromUnixSeconds(-11'644'473'600);
// The storable range of file times: 1980-01-01 00:00:00 UTC to one tick
// before 2108-01-01 00:00:00 UTC.
inline constexpr absl::Time kLowestStorableFileTime =
    absl::FromUnixSeconds(315'532'800);
inline constexpr absl::Time kHighestStorableFileTime =
    absl::FromUnixNanos(4'354'819'200'000'000'000 - 100);

inline constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;

// The tick count as a duration since kFileTimeEpoch.
absl::Duration FileTimeToDuration(const FILETIME& file_time);

// kFileTimeEpoch + FileTimeToDuration(file_time).
absl::Time FileTimeToTime(const FILETIME& file_time);

// `duration` in ticks, truncated toward zero. False, leaving `out` alone,
// when that count does not fit 64 signed bits (an infinite duration).
bool DurationToFileTime(absl::Duration duration, FILETIME* out);

// `time` clamped into the storable range, in ticks truncated toward zero.
// Always writes `out`.
void ClampFileTime(absl::Time time, FILETIME* out);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_FILE_TIME_H_
