#ifndef PELKO_CLIENT_BASE_INSTRUMENTATION_PROVIDER_H_
#define PELKO_CLIENT_BASE_INSTRUMENTATION_PROVIDER_H_

#include <cstdint>
#include <memory>

#include "absl/strings/string_view.h"
#include "apps/haldo/pelko/client/proto/field_event.pb.h"
#include "apps/haldo/pelko/client/proto/trace_event.pb.h"
#include "client/base/location.h"
#include "client/base/log_level.h"

namespace pelko {

// Receives the tracer's events. The virtual operations keep this order; the
// host's implementations are bound by it.
class TraceRecorder {
 public:
  virtual ~TraceRecorder() = default;

  // One finished trace event.
  virtual void RecordTraceEvent(const TraceEvent& event) = 0;
  // A timed field event begins; `id` pairs it with its end.
  virtual void BeginFieldEvent(FieldEvent event, std::uint64_t id) = 0;
  virtual void EndFieldEvent(FieldEvent event, bool cancelled,
                             std::uint64_t id) = 0;
};

// The host's receiver of log lines and trace events. The logger holds it
// weakly and calls it synchronously on the logging thread, once per emitted
// statement, in the form `log_format` selects.
class InstrumentationProvider : public TraceRecorder {
 public:
  // Values of `log_format`; any other value receives nothing.
  static constexpr std::int32_t kFormattedLines = 0;  // through Log
  static constexpr std::int32_t kRawRecords = 1;      // through LogRecord

  explicit InstrumentationProvider(std::int32_t format = kFormattedLines)
      : log_format(format) {}

  // A finished, redacted line without a line break; the callee owns it.
  virtual void Log(LogLevel level, std::unique_ptr<char[]> line) = 0;

  // The raw record: neither tagged nor redacted. Does nothing by default.
  virtual void LogRecord(LogLevel level, const Location& location,
                         absl::string_view message);

  std::int32_t log_format;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_INSTRUMENTATION_PROVIDER_H_
