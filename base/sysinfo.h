#ifndef PELKO_BASE_SYSINFO_H_
#define PELKO_BASE_SYSINFO_H_

// Process and machine statistics.
//
// A few queries do real work: physical memory, process lookups by id and
// the process's start time and uptime. The others cannot be answered on
// this platform: each returns a fixed value and logs "<Name>(): OS not
// supported" at ERROR, at most three times over the process's life (forms
// of one query share the limit), so that portable callers keep working.

#include <cstdint>
#include <string>
#include <vector>

#include "absl/time/time.h"
#include "platform/win32/tlhelp32.h"

namespace base {

// The machine's physical memory in bytes, read from the system once.
std::uint64_t TotalPhysicalMemory();

// Whether a process `pid` exists; when it does, its entry is left in
// `entry`, whose dwSize the caller sets to sizeof(PROCESSENTRY32).
bool ProcessExists(std::uint32_t pid, PROCESSENTRY32* entry);

// The parent of process `pid`; 0 when there is no such process.
std::uint32_t ParentProcessId(std::uint32_t pid);

// The executable file name of process `pid`; empty when there is no such
// process.
std::string ProcessName(std::uint32_t pid);

// Records now as the process's start time, replacing an earlier record.
// The time is first recorded when the module loads.
void RecordProcessStartTime();
absl::Time ProcessStartTime();
// Whole milliseconds since the recorded start time.
std::int64_t UptimeMilliseconds();

// Five memory figures in bytes.
struct MemoryStats {
  std::int64_t total = 0;
  std::int64_t free = 0;
  std::int64_t buffers = 0;
  std::int64_t cached = 0;
  std::int64_t swap_free = 0;
};

// Queries this platform cannot answer, with their fixed results.

std::int64_t VirtualProcessSize();  // 0
// As VirtualProcessSize, logging at most once every 300 seconds.
std::int64_t RateLimitedVirtualProcessSize();  // 0
// Never gathers the figures: zeroes `stats` and returns false. Logs only
// once `time_limit` (seconds since the epoch) has passed.
bool GetMemoryStats(MemoryStats* stats, std::int32_t time_limit);
int GetProcessThreadCount();                                 // -1
double SystemLoadAverageForTimeRange(int seconds);           // 0.0
double SystemLoadAverageForTimeRange(absl::Duration range);  // 0.0
std::int64_t BootTime();                                     // 0
std::int64_t FreeMem();                                      // -1
std::int64_t MemoryUsage(std::int32_t pid);                  // -1
std::int64_t MemoryUsage();                                  // -1
// As MemoryUsage, logging at most once every 300 seconds.
std::int64_t RateLimitedMemoryUsage(std::int32_t pid);          // -1
std::int64_t VirtualMemorySize(std::int32_t pid);               // -1
bool CommandLine(std::int32_t pid, std::string* command_line);  // false
bool ProcessList(std::vector<std::int32_t>* pids);              // false
std::int32_t ProcessGroup(std::int32_t pid);                    // 0
std::string ProcessExePath(std::int32_t pid);                   // empty
int Nice(std::int32_t pid);                                     // -2147483647
std::int32_t ThreadGroup(std::int32_t tid);                     // 0
std::int64_t ProcessPageFaults();                               // 0
std::int32_t NumOpenFDs();                                      // -1

}  // namespace base

#endif  // PELKO_BASE_SYSINFO_H_
