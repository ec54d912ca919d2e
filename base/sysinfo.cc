/*
 * Answers the machine and process queries this platform supports: total physical memory, read once
 * and cached under a mutex; process lookups by id, each walking a fresh process snapshot; and the
 * process start time with uptime. The start time is one atomic of Unix nanoseconds where 0 means
 * unrecorded. A namespace-scope initialiser fills it at load, RecordProcessStartTime overwrites
 * it, and ProcessStartTime fills it on demand if it is asked first.
 */
#include "base/sysinfo.h"

#include <atomic>

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/sysinfoapi.h"

namespace base {
namespace {

ABSL_CONST_INIT absl::Mutex physical_memory_mu(absl::kConstInit);
// Set together with physical_memory under the lock, so the system is asked only on the first call.
bool physical_memory_known ABSL_GUARDED_BY(physical_memory_mu) = false;
std::uint64_t physical_memory ABSL_GUARDED_BY(physical_memory_mu) = 0;

// Unix nanoseconds; 0 until recorded.
std::atomic<std::int64_t> process_start_nanos{0};

// Walks a process snapshot into `entry` up to the process `pid`.
bool FindProcess(std::uint32_t pid, PROCESSENTRY32* entry) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  BOOL more = Process32First(snapshot, entry);
  // Stops on a match or when Process32Next reports the end. With no match the result is false, and
  // `entry` may hold another process's data.
  while (more && entry->th32ProcessID != pid) {
    more = Process32Next(snapshot, entry);
  }
  CloseHandle(snapshot);
  return more != FALSE;
}

}  // namespace

std::uint64_t TotalPhysicalMemory() {
  absl::MutexLock lock(&physical_memory_mu);
  if (!physical_memory_known) {
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    physical_memory = status.dwTotalPhys;
    physical_memory_known = true;
  }
  return physical_memory;
}

bool ProcessExists(std::uint32_t pid, PROCESSENTRY32* entry) {
  return FindProcess(pid, entry);
}

std::uint32_t ParentProcessId(std::uint32_t pid) {
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  return FindProcess(pid, &entry) ? entry.th32ParentProcessID : 0;
}

std::string ProcessName(std::uint32_t pid) {
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  return FindProcess(pid, &entry) ? std::string(entry.szExeFile)
                                  : std::string();
}

void RecordProcessStartTime() {
  process_start_nanos.store(absl::ToUnixNanos(absl::Now()),
                            std::memory_order_release);
}

absl::Time ProcessStartTime() {
  std::int64_t nanos = process_start_nanos.load(std::memory_order_acquire);
  if (nanos == 0) {
    // Asked for by another unit's initialiser before this one recorded it.
    const std::int64_t now = absl::ToUnixNanos(absl::Now());
    // On a lost race compare_exchange_strong writes the other thread's value into `nanos`, so
    // every caller returns the one value stored.
    if (process_start_nanos.compare_exchange_strong(nanos, now)) nanos = now;
  }
  return absl::FromUnixNanos(nanos);
}

std::int64_t UptimeMilliseconds() {
  return absl::ToInt64Milliseconds(absl::Now() - ProcessStartTime());
}

namespace {

// Records the start time at load, unless an earlier initialiser did.
[[maybe_unused]] const absl::Time start_time_at_load = ProcessStartTime();

}  // namespace
}  // namespace base
