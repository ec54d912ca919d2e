/*
 * A log sink for tests that stores each message's severity, full formatted line and bare text,
 * under a mutex so it can receive from any thread. The scoped subclass adds itself to the logging
 * sinks on construction and removes itself on destruction. It therefore captures what is logged
 * during its lifetime.
 */
#ifndef PELKO_BASE_TESTING_RECORDING_LOG_SINK_H_
#define PELKO_BASE_TESTING_RECORDING_LOG_SINK_H_

#include <string>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "base/log_message.h"
#include "base/log_sink.h"

namespace base::testing {

// Keeps what it receives: each message's ToString() and severity.
class RecordingLogSink : public LogSink {
 public:
  struct Entry {
    int severity;
    std::string text;  // prefix and text
    std::string text_message;
  };

  void Send(const LogMessageData& message) override {
    absl::MutexLock lock(&mu_);
    entries_.push_back({message.severity, message.ToString(),
                        std::string(message.text_message)});
  }

  // Returns a copy taken under the lock.
  std::vector<Entry> entries() const {
    absl::MutexLock lock(&mu_);
    return entries_;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const Entry& entry : entries()) texts.push_back(entry.text_message);
    return texts;
  }

 private:
  mutable absl::Mutex mu_;
  std::vector<Entry> entries_;
};

// Registers a recording sink for its lifetime.
class ScopedRecordingLogSink : public RecordingLogSink {
 public:
  ScopedRecordingLogSink() { AddLogSink(this); }
  ~ScopedRecordingLogSink() override { RemoveLogSink(this); }
};

}  // namespace base::testing

#endif  // PELKO_BASE_TESTING_RECORDING_LOG_SINK_H_
