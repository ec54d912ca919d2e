// The queries of sysinfo.h that this platform cannot answer.

#include <atomic>
#include <ctime>
#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/log_severity.h"
#include "absl/synchronization/mutex.h"
#include "base/sysinfo.h"

namespace base {
namespace {

// Passed as the file name with each report; the tests expect the logged prefix to show
// sysinfo:<line>.
constexpr char kFile[] = "base/sysinfo";
// Minimum gap, in seconds, between reports from one rate-limited form.
constexpr std::int64_t kReportIntervalSeconds = 300;

// One query's "OS not supported" message, written at most three times.
class UnsupportedQuery {
 public:
  explicit constexpr UnsupportedQuery(const char* message)
      : message_(message) {}

  // Writes the message through abseil's internal-log hook, as from `line`.
  void Report(int line) {
    // fetch_add returns the count from before this call, so calls one to three see 0, 1 and 2 and
    // log, and every later call returns here. Relaxed order suffices since only the count is
    // shared.
    if (reports_.fetch_add(1, std::memory_order_relaxed) > 2) return;
    // `line` comes from __LINE__ at each caller, so the prefix points at the query that reported.
    absl::raw_logging_internal::internal_log_function(absl::LogSeverity::kError,
                                                      kFile, line, message_);
  }

 private:
  const char* const message_;
  std::atomic<std::int64_t> reports_{0};
};

// One object per message, and every form of a query reports through the same object. So the two
// load-average overloads share one limit, as do the three MemoryUsage forms and both
// VirtualProcessSize forms.
UnsupportedQuery virtual_process_size("VirtualProcessSize(): OS not supported");
UnsupportedQuery memory_stats("GetMemoryStats(): OS not supported");
UnsupportedQuery thread_count("GetProcessThreadCount(): OS not supported");
UnsupportedQuery load_average(
    "SystemLoadAverageForTimeRange(): OS not supported");
UnsupportedQuery boot_time("BootTime(): OS not supported");
UnsupportedQuery free_mem("FreeMem(): OS not supported");
UnsupportedQuery memory_usage("MemoryUsage(): OS not supported");
UnsupportedQuery virtual_memory_size("VirtualMemorySize(): OS not supported");
UnsupportedQuery command_line("CommandLine(): OS not supported");
UnsupportedQuery process_list("ProcessList: OS not supported");
UnsupportedQuery process_group("ProcessGroup(): OS not supported");
UnsupportedQuery process_exe_path("ProcessExePath(): OS not supported");
UnsupportedQuery nice("Nice(): OS not supported");
UnsupportedQuery thread_group("ThreadGroup(): OS not supported");
UnsupportedQuery page_faults("ProcessPageFaults(): OS not supported");
UnsupportedQuery open_fds("NumOpenFDs: OS not supported");

// The last report of a rate-limited form: whether one is due now.
class ReportClock {
 public:
  // The caller must hold mu. last_report_ starts at 0, so the first call is due at any present-day
  // time. After a report at 1000, a call at 1299 is not due, and one at 1300 is and moves the mark
  // to 1300.
  bool ReportDue() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu) {
    const std::int64_t now = std::time(nullptr);
    if (now - last_report_ < kReportIntervalSeconds) return false;
    last_report_ = now;
    return true;
  }

  // Public so the rate-limited functions can lock it around ReportDue.
  absl::Mutex mu;

 private:
  std::int64_t last_report_ ABSL_GUARDED_BY(mu) = 0;
};

}  // namespace

std::int64_t VirtualProcessSize() {
  virtual_process_size.Report(__LINE__);
  return 0;
}

std::int64_t RateLimitedVirtualProcessSize() {
  // A function-local clock, so each rate-limited form keeps its own interval while the report
  // count stays shared through the query object.
  static ReportClock clock;
  absl::MutexLock lock(&clock.mu);
  if (clock.ReportDue()) virtual_process_size.Report(__LINE__);
  return 0;
}

bool GetMemoryStats(MemoryStats* stats, std::int32_t time_limit) {
  *stats = MemoryStats();
  // Reports only once `time_limit` has passed; the result is false either way.
  if (std::time(nullptr) >= time_limit) memory_stats.Report(__LINE__);
  return false;
}

int GetProcessThreadCount() {
  thread_count.Report(__LINE__);
  return -1;
}

double SystemLoadAverageForTimeRange(int /*seconds*/) {
  load_average.Report(__LINE__);
  return 0.0;
}

double SystemLoadAverageForTimeRange(absl::Duration /*range*/) {
  load_average.Report(__LINE__);
  return 0.0;
}

std::int64_t BootTime() {
  boot_time.Report(__LINE__);
  return 0;
}

std::int64_t FreeMem() {
  free_mem.Report(__LINE__);
  return -1;
}

std::int64_t MemoryUsage(std::int32_t /*pid*/) {
  memory_usage.Report(__LINE__);
  return -1;
}

std::int64_t MemoryUsage() {
  memory_usage.Report(__LINE__);
  return -1;
}

std::int64_t RateLimitedMemoryUsage(std::int32_t /*pid*/) {
  static ReportClock clock;
  static bool reported = false;
  absl::MutexLock lock(&clock.mu);
  if (!clock.ReportDue()) return reported ? -1 : 0;
  memory_usage.Report(__LINE__);
  reported = true;
  return -1;
}

std::int64_t VirtualMemorySize(std::int32_t /*pid*/) {
  virtual_memory_size.Report(__LINE__);
  return -1;
}

bool CommandLine(std::int32_t /*pid*/, std::string* /*command_line*/) {
  command_line.Report(__LINE__);
  return false;
}

bool ProcessList(std::vector<std::int32_t>* /*pids*/) {
  process_list.Report(__LINE__);
  return false;
}

std::int32_t ProcessGroup(std::int32_t /*pid*/) {
  process_group.Report(__LINE__);
  return 0;
}

std::string ProcessExePath(std::int32_t /*pid*/) {
  process_exe_path.Report(__LINE__);
  return std::string();
}

int Nice(std::int32_t /*pid*/) {
  nice.Report(__LINE__);
  return -2147483647;
}

std::int32_t ThreadGroup(std::int32_t /*tid*/) {
  thread_group.Report(__LINE__);
  return 0;
}

std::int64_t ProcessPageFaults() {
  page_faults.Report(__LINE__);
  return 0;
}

std::int32_t NumOpenFDs() {
  open_fds.Report(__LINE__);
  return -1;
}

}  // namespace base
