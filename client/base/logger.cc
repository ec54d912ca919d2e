/*
 * Holds one process-wide Logger behind an atomic pointer, maps file names to level cells through
 * glob overrides, and delivers statements. A site takes a cell from GetLevelPtrForFile, through
 * LevelCellForNewSite or GetLogLevelPtr, and compares the cell's value with its severity.
 * LogToLogger passes admitted text to Log, which formats it for the provider or writes it to
 * standard error. Cleanup deletes the logger and nulls the pointer; Get then warns and returns
 * null until SetSink builds another, while the namespace-scope cells outlive every logger.
 */
#include "client/base/logger.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "absl/base/call_once.h"
#include "absl/strings/str_cat.h"
#include "client/base/glob_match.h"
#include "client/base/redaction.h"
#include "client/base/thread_identity.h"

namespace pelko {
namespace {

using internal::LogLevelCell;

constexpr std::int32_t ToInt(LogLevel level) {
  return static_cast<std::int32_t>(level);
}

// Fixed cells handed out for overrides; their values never change, so a site bound to one ignores
// later changes to the global level.
const LogLevelCell kFineCell{ToInt(LogLevel::FINE)};
const LogLevelCell kInfoCell{ToInt(LogLevel::INFO)};
const LogLevelCell kErrorCell{ToInt(LogLevel::ERROR)};
const LogLevelCell kNoneCell{ToInt(LogLevel::NONE)};
// The only mutable cell: every file without a matching override shares it, and Cleanup does not
// reset it.
LogLevelCell global_level_cell{ToInt(LogLevel::INFO)};

// The logger of the process: created once on first use, destroyed by
// Cleanup and then only recreated by SetSink.
absl::once_flag logger_created;
std::atomic<Logger*> live_logger{nullptr};

void WarnUsedAfterCleanup() {
  std::fputs("WARNING: Pelko Logger is used after Cleanup!\n", stderr);
  std::fflush(stderr);
}

// The key of a file name: the name up to its first '.'.
absl::string_view FileKey(absl::string_view file_name) {
  // When there is no dot, find yields npos and substr keeps the whole name; "a.b.c" gives "a", and
  // "timer" stays "timer".
  return file_name.substr(0, file_name.find('.'));
}

}  // namespace

Logger* Logger::Live() {
  // call_once runs at most once per process, so once Cleanup has stored null this keeps returning
  // null; only SetSink stores a new logger.
  absl::call_once(logger_created, [] { live_logger.store(new Logger()); });
  return live_logger.load(std::memory_order_acquire);
}

Logger* Logger::Get() {
  Logger* logger = Live();
  if (logger == nullptr) WarnUsedAfterCleanup();
  return logger;
}

void Logger::SetSink(const std::shared_ptr<InstrumentationProvider>& provider) {
  Logger* logger = Get();
  if (logger == nullptr) {
    logger = new Logger();
    live_logger.store(logger, std::memory_order_release);
  }
  // Held as a weak_ptr: once the caller drops its last shared_ptr, Log falls back to standard
  // error.
  logger->sink_ = provider;
}

void Logger::Cleanup() {
  // exchange takes the pointer and nulls it in one step, so a repeated Cleanup deletes null, which
  // does nothing.
  delete live_logger.exchange(nullptr, std::memory_order_acq_rel);
}

bool Logger::SetLogLevel(absl::string_view pattern, LogLevel level) {
  if (pattern == "*") return SetGlobalLogLevel(level);
  if (!IsValidLogLevel(ToInt(level))) return false;
  absl::MutexLock lock(&mutex_);
  // Duplicates are kept, and order matters because GetLevelPtrForFile lets the last matching entry
  // win.
  overrides_.emplace_back(pattern, level);
  return true;
}

void Logger::ClearLogLevel(absl::string_view pattern) {
  if (pattern == "*") {
    SetGlobalLogLevel(LogLevel::INFO);
    return;
  }
  absl::MutexLock lock(&mutex_);
  // Compares by exact string equality, not as a glob: clearing "t?" leaves a "t*" entry in place.
  overrides_.erase(std::remove_if(overrides_.begin(), overrides_.end(),
                                  [pattern](const auto& entry) {
                                    return entry.first == pattern;
                                  }),
                   overrides_.end());
}

const LogLevelCell* Logger::GetLevelPtrForFile(const char* file_name) {
  if (file_name == nullptr) return &global_level_cell;
  const absl::string_view key = FileKey(file_name);
  LogLevel level = LogLevel::UNASSIGNED;
  {
    absl::MutexLock lock(&mutex_);
    // Every entry is checked instead of stopping at the first match, so with "timer" set to ERROR
    // and then "t*" set to FINE, the key "timer" ends at FINE.
    for (const auto& [pattern, pattern_level] : overrides_) {
      if (GlobMatch(pattern, key)) level = pattern_level;
    }
  }
  switch (level) {
    case LogLevel::FINE:
      return &kFineCell;
    case LogLevel::INFO:
      return &kInfoCell;
    case LogLevel::ERROR:
      return &kErrorCell;
    case LogLevel::NONE:
      return &kNoneCell;
    case LogLevel::UNASSIGNED:
      // An UNASSIGNED override that matches last sends the file back to the global cell, even over
      // earlier matches.
      break;
  }
  return &global_level_cell;
}

void Logger::Log(LogLevel severity, const Location& location,
                 const std::string* subsystem, absl::string_view message) {
  // Locking yields null once the provider has been destroyed, and keeps it alive for the rest of
  // this call.
  const std::shared_ptr<InstrumentationProvider> provider = sink_.lock();
  if (provider == nullptr) {
    WriteToStandardError(location, subsystem, message);
    return;
  }
  // A provider that throws must not take the statement, or the process, down
  // with it: its line goes to standard error instead. Should that fail too
  // (it allocates), the statement's flush drops the line.
  try {
    switch (provider->log_format) {
      case InstrumentationProvider::kFormattedLines:
        provider->Log(severity, FormatLine(location, subsystem, message));
        break;
      case InstrumentationProvider::kRawRecords:
        provider->LogRecord(severity, location, message);
        break;
      // A format value not listed here drops the statement: nothing reaches the provider, and
      // nothing is thrown that would send it to standard error.
      default:
        break;
    }
  } catch (...) {
    WriteToStandardError(location, subsystem, message);
  }
}

std::unique_ptr<char[]> Logger::FormatLine(const Location& location,
                                           const std::string* subsystem,
                                           absl::string_view message) {
  std::string text =
      absl::StrCat("[", CurrentThreadId(), ":", CurrentThreadName(), "]");
  if (subsystem != nullptr && !subsystem->empty()) {
    absl::StrAppend(&text, "[", *subsystem, "]");
  }
  absl::StrAppend(&text, " ",
                  location.file_name != nullptr ? location.file_name : "", ":");
  if (location.line != 0) absl::StrAppend(&text, location.line, ":");
  absl::StrAppend(
      &text, location.function_name != nullptr ? location.function_name : "",
      " ", message);
  // Redaction runs over the assembled text, so credentials in the tag or location are replaced as
  // well as those in the message.
  Redact(&text);
  // make_unique value-initializes the array, so the extra byte left after the copy is the
  // terminating zero.
  auto line = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(line.get(), text.data(), text.size());
  return line;
}

int Logger::Redact(std::string* text) { return RedactCredentials(text); }

void Logger::WriteToStandardError(const Location& location,
                                  const std::string* subsystem,
                                  absl::string_view message) {
  const std::unique_ptr<char[]> line = FormatLine(location, subsystem, message);
  std::fprintf(stderr, "%s\n", line.get());
  std::fflush(stderr);
}

bool SetGlobalLogLevel(LogLevel level) {
  if (!IsValidLogLevel(ToInt(level))) return false;
  global_level_cell.exchange(ToInt(level));
  return true;
}

LogLevel GetGlobalLogLevel() {
  return static_cast<LogLevel>(global_level_cell.load());
}

bool SetLogLevel(absl::string_view pattern, LogLevel level) {
  Logger* logger = Logger::Get();
  return logger != nullptr && logger->SetLogLevel(pattern, level);
}

void ClearLogLevel(absl::string_view pattern) {
  if (Logger* logger = Logger::Get()) logger->ClearLogLevel(pattern);
}

const LogLevelCell* GetLogLevelPtr(const char* file_name) {
  Logger* logger = Logger::Get();
  // With no logger this returns the constant FINE cell, whose value 0 admits every severity.
  return logger != nullptr ? logger->GetLevelPtrForFile(file_name) : &kFineCell;
}

void LogToLogger(LogLevel severity, const Location& location,
                 const std::string* subsystem, absl::string_view message) {
  if (Logger* logger = Logger::Get()) {
    logger->Log(severity, location, subsystem, message);
  }
}

namespace internal {

const LogLevelCell* LevelCellForNewSite(const char* file_name) {
  Logger* logger = Logger::Live();
  // Live instead of Get, so a site binding while no logger exists gets null without printing the
  // warning.
  return logger != nullptr ? logger->GetLevelPtrForFile(file_name) : nullptr;
}

}  // namespace internal
}  // namespace pelko
