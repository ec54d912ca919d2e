/*
 * Defines the logging flags and mirrors three of them into relaxed atomics. The OnUpdate callbacks
 * of logtostderr, stderrthreshold and log_backtrace_at store each new value, the last one parsed
 * into a hash, and the internal getters read those copies. Two boolean flags take their defaults
 * from environment variables through BoolFromEnv, which warns through a private standard-error
 * sink when the text does not parse. The #line directive makes the flag library record
 * base/logging as every flag's file.
 */
#include "base/logging_flags.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>

#include "absl/flags/flag.h"
#include "absl/flags/marshalling.h"
#include "absl/strings/numbers.h"
#include "base/log_message.h"
#include "base/log_sink.h"

namespace base {
namespace {

// Library path given as the file of the environment warning; a constant array, so it outlives the
// statement.
constexpr char kLoggingFile[] = "base/logging";

// Values the getters return until the matching flag is first updated; 2 equals the stderrthreshold
// default when the task variable is unset.
std::atomic<bool> logtostderr_copy{false};
std::atomic<std::int32_t> stderrthreshold_copy{2};
std::atomic<std::uint64_t> backtrace_at_target{0};

// Writes whole lines to standard error, without the routing flags: a
// warning about a flag's environment default must not read that flag.
class StderrSink : public LogSink {
 public:
  // Appends the newline before writing, so the line goes out in one fwrite, then flushes at once.
  void Send(const LogMessageData& message) override {
    std::string line = message.ToString();
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
};

// Splits at the last colon, so the file part may itself hold colons: "strings/split:42" hashes
// ("strings/split", 42). No colon, or a line that is not an integer, gives 0, as the empty default
// does.
std::uint64_t ParseBacktraceAt(std::string_view spec) {
  const std::size_t colon = spec.rfind(':');
  if (colon == std::string_view::npos) return 0;
  int line = 0;
  if (!absl::SimpleAtoi(
          absl::string_view(spec.data() + colon + 1, spec.size() - colon - 1),
          &line)) {
    return 0;
  }
  return BacktraceAtHash(spec.substr(0, colon), line);
}

}  // namespace

// An unset variable yields the default silently; text that absl::ParseFlag rejects, such as
// "maybe", yields the default too, with a warning.
bool BoolFromEnv(const char* name, bool default_value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return default_value;
  bool value = default_value;
  std::string error;
  if (absl::ParseFlag(text, &value, &error)) return value;
  // Static, so the sink stays alive while the warning is in flight.
  static StderrSink stderr_sink;
  LogMessage warning(kLoggingFile, __LINE__, WARNING);
  warning.SendOnlyTo(&stderr_sink) << "Environment variable " << name << "=\""
                                   << text << "\" is not a boolean";
  // The parser's reason is appended only when it gave one.
  if (!error.empty()) warning << " (" << error << ")";
  warning << "; using the default " << default_value;
  return default_value;
}

namespace internal {

// Relaxed loads: each copy is read alone, with no ordering against other memory.
bool LogToStderrCopy() {
  return logtostderr_copy.load(std::memory_order_relaxed);
}

std::int32_t StderrThresholdCopy() {
  return stderrthreshold_copy.load(std::memory_order_relaxed);
}

std::uint64_t BacktraceAtTarget() {
  return backtrace_at_target.load(std::memory_order_relaxed);
}

}  // namespace internal
}  // namespace base

// The flag library records each flag's defining file: these belong to the
// logging unit's library path.
#line 1 "base/logging"
// Default true unless VANTOR_LOGTOSTDERR parses to false.
ABSL_FLAG(bool, logtostderr, base::BoolFromEnv("VANTOR_LOGTOSTDERR", true),
          "log messages go to stderr instead of logfiles")
    .OnUpdate([] {
      base::logtostderr_copy.store(absl::GetFlag(FLAGS_logtostderr),
                                   std::memory_order_relaxed);
    });
ABSL_FLAG(bool, alsologtostderr,
          base::BoolFromEnv("VANTOR_ALSOLOGTOSTDERR", false),
          "log messages go to stderr in addition to logfiles");
// 3 (FATAL) whenever NUSK_TASK_HANDLE is set, whatever its text, else 2 (ERROR).
ABSL_FLAG(std::int32_t, stderrthreshold,
          std::getenv("NUSK_TASK_HANDLE") != nullptr ? 3 : 2,
          "log messages at or above this level are copied to stderr in "
          "addition to logfiles. This flag obsoletes --alsologtostderr. ")
    .OnUpdate([] {
      base::stderrthreshold_copy.store(absl::GetFlag(FLAGS_stderrthreshold),
                                       std::memory_order_relaxed);
    });
ABSL_FLAG(std::int32_t, minloglevel, 0,
          "Messages logged at a lower level than this don't actually get "
          "logged anywhere");
ABSL_FLAG(std::string, log_link, "",
          "Put additional links to the log files in this directory. Has "
          "limited applicability on non-prod platforms.");
ABSL_FLAG(std::int32_t, logbuflevel, 0,
          "Buffer log messages logged at this level or lower (-1 means don't "
          "buffer; 0 means buffer INFO only; ...). Has limited applicability "
          "on non-prod platforms.");
ABSL_FLAG(bool, threaded_logging, true,
          "Move logging into separate thread so that application threads do "
          "not get stuck on slow or busy disks. By default this does not "
          "enable threaded logging for severities above WARNING level. The "
          "flag -logbuflevel can be used to enable it for those levels as "
          "well. Has no effect unless //thread has been linked into binary. "
          "Has limited applicability on non-prod platforms.");
ABSL_FLAG(std::string, log_backtrace_at, "",
          "Emit a backtrace when logging at file:linenum.")
    .OnUpdate([] {
      // Each update re-parses the spec; a malformed one sets the target to 0.
      base::backtrace_at_target.store(
          base::ParseBacktraceAt(absl::GetFlag(FLAGS_log_backtrace_at)),
          std::memory_order_relaxed);
    });
ABSL_FLAG(bool, log_prefix, true,
          "Prepend the log prefix to the start of each log line");
ABSL_FLAG(bool, silent_init, false, "No log message on initialization");
