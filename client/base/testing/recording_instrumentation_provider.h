#ifndef PELKO_CLIENT_BASE_TESTING_RECORDING_INSTRUMENTATION_PROVIDER_H_
#define PELKO_CLIENT_BASE_TESTING_RECORDING_INSTRUMENTATION_PROVIDER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "client/base/instrumentation_provider.h"

namespace pelko {

// A provider for tests: keeps every line and record it receives, from any
// thread. Trace events are ignored.
class RecordingInstrumentationProvider : public InstrumentationProvider {
 public:
  struct Entry {
    LogLevel level;
    std::string text;     // the line, or the raw message
    Location location{};  // raw records only; a copy, since a span's
                          // location lives no longer than the span
  };

  explicit RecordingInstrumentationProvider(
      std::int32_t format = kFormattedLines)
      : InstrumentationProvider(format) {}

  void RecordTraceEvent(const TraceEvent&) override {}
  void BeginFieldEvent(FieldEvent, std::uint64_t) override {}
  void EndFieldEvent(FieldEvent, bool, std::uint64_t) override {}

  void Log(LogLevel level, std::unique_ptr<char[]> line) override {
    absl::MutexLock lock(&mutex_);
    entries_.push_back({level, line.get()});
  }

  void LogRecord(LogLevel level, const Location& location,
                 absl::string_view message) override {
    absl::MutexLock lock(&mutex_);
    entries_.push_back({level, std::string(message), location});
  }

  std::vector<Entry> entries() const {
    absl::MutexLock lock(&mutex_);
    return entries_;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const Entry& entry : entries()) texts.push_back(entry.text);
    return texts;
  }

 private:
  mutable absl::Mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TESTING_RECORDING_INSTRUMENTATION_PROVIDER_H_
