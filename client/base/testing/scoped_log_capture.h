#ifndef PELKO_CLIENT_BASE_TESTING_SCOPED_LOG_CAPTURE_H_
#define PELKO_CLIENT_BASE_TESTING_SCOPED_LOG_CAPTURE_H_

// Keeps what is logged while it lives: a recording provider is the logger's
// sink from construction to destruction, and nothing is afterwards.
//
//   ScopedLogCapture log;
//   DoSomething();
//   EXPECT_THAT(log.texts(), ElementsAre(EndsWith("Something done")));
//
// With InstrumentationProvider::kRawRecords it keeps records, each with its
// Location. A level given to the constructor is the global level meanwhile;
// the one before it comes back afterwards.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/log_level.h"
#include "client/base/logger.h"
#include "client/base/testing/recording_instrumentation_provider.h"

namespace pelko {

class ScopedLogCapture {
 public:
  using Entry = RecordingInstrumentationProvider::Entry;

  explicit ScopedLogCapture(
      std::int32_t format = InstrumentationProvider::kFormattedLines,
      std::optional<LogLevel> level = std::nullopt)
      : provider_(std::make_shared<RecordingInstrumentationProvider>(format)) {
    Logger::SetSink(provider_);
    if (level) {
      previous_level_ = GetGlobalLogLevel();
      SetGlobalLogLevel(*level);
    }
  }
  ~ScopedLogCapture() {
    if (previous_level_) SetGlobalLogLevel(*previous_level_);
    Logger::SetSink(nullptr);
  }

  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  std::vector<Entry> entries() const { return provider_->entries(); }

  // Each line, or each record's message, in order.
  std::vector<std::string> texts() const { return provider_->texts(); }

  // Each entry as "<function> <message>": a formatted line without its
  // thread, subsystem, file and line fields; a record with its Location's
  // function.
  std::vector<std::string> FunctionLines() const {
    std::vector<std::string> lines;
    for (const Entry& entry : entries()) {
      if (entry.location.function_name != nullptr) {
        lines.push_back(
            absl::StrCat(entry.location.function_name, " ", entry.text));
        continue;
      }
      // "[thread][subsystem] <file>.cc:<line>:<function> <message>"
      absl::string_view line = entry.text;
      line.remove_prefix(line.find(".cc:") + 4);
      while (!line.empty() && absl::ascii_isdigit(line.front())) {
        line.remove_prefix(1);
      }
      line.remove_prefix(1);  // the ':' before the function
      lines.emplace_back(line);
    }
    return lines;
  }

  // The messages of the records logged from `file_name` ("wtp.cc"), in
  // order; raw records only.
  std::vector<std::string> TextsFrom(absl::string_view file_name) const {
    std::vector<std::string> texts;
    for (const Entry& entry : entries()) {
      if (entry.location.file_name != nullptr &&
          entry.location.file_name == file_name) {
        texts.push_back(entry.text);
      }
    }
    return texts;
  }

 private:
  const std::shared_ptr<RecordingInstrumentationProvider> provider_;
  std::optional<LogLevel> previous_level_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TESTING_SCOPED_LOG_CAPTURE_H_
