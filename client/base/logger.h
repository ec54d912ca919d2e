#ifndef PELKO_CLIENT_BASE_LOGGER_H_
#define PELKO_CLIENT_BASE_LOGGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/location.h"
#include "client/base/log_level.h"
#include "client/base/logging.h"

namespace pelko {

namespace internal {

// The cell a statement site binds to on first use: as GetLogLevelPtr, but
// null, silently, while no logger exists after Cleanup, so that the site
// binds once a logger exists again.
const LogLevelCell* LevelCellForNewSite(const char* file_name);

}  // namespace internal

// The process-wide logger: per-file levels, the line format and the host's
// provider. Log statements (PELKO_LOG) reach it through LogToLogger.
//
// Levels live in five process-lifetime cells: the constants FINE, INFO,
// ERROR and NONE, and the global level (initially INFO), which survives the
// logger. A statement site binds once to the cell of its file.
//
// SetSink and Cleanup must not run while another thread logs; the host calls
// them at start-up and shut-down.
class Logger {
 public:
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // The logger, created on the first call in the process. After Cleanup,
  // writes "WARNING: Pelko Logger is used after Cleanup!" to standard error
  // and returns null, on every call.
  static Logger* Get();

  // Makes `provider` the sink, held weakly; the caller keeps it alive. Creates
  // a logger when there is none (after Cleanup, with the warning of Get).
  static void SetSink(const std::shared_ptr<InstrumentationProvider>& provider);

  // Destroys the logger with its overrides and sink. The global level and the
  // cells that sites are bound to stay.
  static void Cleanup();

  // Pattern "*" sets the global level; any other pattern is a glob over file
  // keys, appended to the overrides (the last match wins). A level outside
  // FINE..UNASSIGNED is refused: returns false and changes nothing.
  bool SetLogLevel(absl::string_view pattern, LogLevel level);

  // Pattern "*" resets the global level to INFO; any other pattern removes
  // every override with exactly that pattern.
  void ClearLogLevel(absl::string_view pattern);

  // The level cell for a source file's base name: the constant cell of the
  // last override whose pattern matches the name up to its first '.', else
  // the global cell. A null name yields the global cell.
  const internal::LogLevelCell* GetLevelPtrForFile(const char* file_name);

  // Delivers one statement: to the live provider in its `log_format`, else as
  // a formatted line to standard error. A provider that throws has the line
  // written to standard error instead.
  void Log(LogLevel severity, const Location& location,
           const std::string* subsystem, absl::string_view message);

  // "[<thread id>:<thread name>][<subsystem>] <file>:<line>:<function> "
  // followed by the message, redacted; without the line field when the line
  // is 0, and without the tag when `subsystem` is null or empty.
  static std::unique_ptr<char[]> FormatLine(const Location& location,
                                            const std::string* subsystem,
                                            absl::string_view message);

  // Replaces credential values in `text`; returns the number replaced.
  static int Redact(std::string* text);

 private:
  friend const internal::LogLevelCell* internal::LevelCellForNewSite(
      const char* file_name);

  Logger() = default;

  // The logger, created on the first call in the process; null after Cleanup.
  static Logger* Live();

  static void WriteToStandardError(const Location& location,
                                   const std::string* subsystem,
                                   absl::string_view message);

  std::weak_ptr<InstrumentationProvider> sink_;
  absl::Mutex mutex_;
  std::vector<std::pair<std::string, LogLevel>> overrides_
      ABSL_GUARDED_BY(mutex_);
};

// Stores the global level; a level outside FINE..UNASSIGNED is refused
// (returns false, nothing changes).
bool SetGlobalLogLevel(LogLevel level);
LogLevel GetGlobalLogLevel();

// Logger::SetLogLevel / ClearLogLevel on the logger of Logger::Get; nothing
// when there is none. SetLogLevel returns false when nothing was set.
bool SetLogLevel(absl::string_view pattern, LogLevel level);
void ClearLogLevel(absl::string_view pattern);

// The level cell for `file_name`; with no logger (after Cleanup), the
// constant FINE cell. For sites that look their level up on every use.
const internal::LogLevelCell* GetLogLevelPtr(const char* file_name);

// Logger::Log on the logger of Logger::Get; nothing when there is none.
void LogToLogger(LogLevel severity, const Location& location,
                 const std::string* subsystem, absl::string_view message);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_LOGGER_H_
