/*
 * Supplies the prefix, abort and start-up steps for the raw logger. RawLogPrefix reads two one-way
 * start-up states: the time zone that InitRawLogTimeZone publishes, and whether
 * MarkCommandLineFlagsParsed has run. Until each step runs, its effect is off: prefixes carry no
 * date, and the routing flags drop nothing.
 */
#include "base/raw_log_hooks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "absl/base/attributes.h"
#include "absl/flags/flag.h"
#include "absl/strings/str_format.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/examine_stack.h"
#include "base/log_severity.h"
#include "base/logging_flags.h"
#include "platform/win32/processthreadsapi.h"

namespace base {
namespace {

// Written once by start-up, never freed.
std::atomic<const absl::TimeZone*> raw_log_time_zone{nullptr};
std::atomic<bool> command_line_flags_parsed{false};

// Drops a message only when every condition holds. Severities above WARNING, anything at or above
// stderrthreshold, and anything logged before the command line is parsed always pass.
bool FilteredOutByRouting(int severity) {
  return !internal::LogToStderrCopy() &&
         severity < internal::StderrThresholdCopy() &&
         !absl::GetFlag(FLAGS_alsologtostderr) && severity <= WARNING &&
         command_line_flags_parsed.load(std::memory_order_relaxed);
}

}  // namespace

bool RawLogPrefix(int severity, const char* file, int line, char** buf,
                  int* size) {
  if (FilteredOutByRouting(severity)) return false;
  // silent_init drops INFO and below whether or not the flags were parsed.
  if (severity <= INFO && absl::GetFlag(FLAGS_silent_init)) return false;
  const absl::Time now = absl::Now();
  const std::int64_t micros = absl::ToUnixMicros(now);
  // For example, 5,250,000 microseconds give seconds 5 and microseconds 250000.
  const auto seconds = static_cast<std::int32_t>(micros / 1000000);
  const auto microseconds = static_cast<std::int32_t>(micros % 1000000);
  // Without a zone, the second field carries all the seconds since 1970, printed as a long number
  // after "00:00:".
  int month = 0, day = 0, hour = 0, minute = 0, second = seconds;
  if (const absl::TimeZone* zone =
          raw_log_time_zone.load(std::memory_order_acquire)) {
    const absl::CivilSecond local = zone->At(absl::FromUnixSeconds(seconds)).cs;
    month = local.month();
    day = local.day();
    hour = local.hour();
    minute = local.minute();
    second = local.second();
  }
  const std::string_view path = file != nullptr ? file : "";
  // Either separator counts: "a/b.src" and "a\\b.src" both give "b.src". A null file gives an
  // empty name.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view base_name =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  const int length = absl::SNPrintF(
      *buf, static_cast<std::size_t>(*size),
      "%c%02d%02d %02d:%02d:%02d.%06d %7u %s:%d] RAW: ",
      LogSeverityLetter(severity), month, day, hour, minute, second,
      microseconds, GetCurrentThreadId(), base_name, line);
  // The formatter writes a closing NUL: a text as long as the room is cut.
  if (length < 0 || length >= *size) return false;
  *buf += length;
  *size -= length;
  return true;
}

ABSL_ATTRIBUTE_NOINLINE void RawLogAbort() {
  // Writes the stack through WriteToStderr before aborting.
  DumpStackTrace(1, WriteToStderr, nullptr);
  std::abort();
}

void InitRawLogTimeZone() {
  // The release store publishes the zone only after it is fully constructed.
  raw_log_time_zone.store(new absl::TimeZone(absl::LocalTimeZone()),
                          std::memory_order_release);
}

void MarkCommandLineFlagsParsed() {
  command_line_flags_parsed.store(true, std::memory_order_relaxed);
}

}  // namespace base
