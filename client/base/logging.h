#ifndef PELKO_CLIENT_BASE_LOGGING_H_
#define PELKO_CLIENT_BASE_LOGGING_H_

// The log statement of the runtime:
//
//   PELKO_LOG(INFO) << "Connected after " << attempts << " attempts";
//
// The severity is FINE, INFO or ERROR. Each statement site binds once to the
// level cell of its source file (see Logger::GetLevelPtrForFile); afterwards a
// statement that its file's level filters out costs one load and one compare,
// and its operands are not evaluated. An emitted statement is tagged with the
// "log:subsystem" local of the calling execution context, formatted, redacted
// and handed to the host's provider, or written to standard error.
// PELKO_LOG_IN_FILE does the same for code that logs as another source file.

#include <atomic>
#include <cstdint>

#include "client/base/location.h"
#include "client/base/log_level.h"
#include "client/base/log_statement.h"

namespace pelko::internal {

// A level cell: the integer a site compares its severity with.
using LogLevelCell = std::atomic<std::int32_t>;

// The cell every site starts on. Its value, FINE, lets the first statement of
// a site through to `Bind`; a site stays on it while no logger exists, so
// that each of its statements is attempted.
extern const LogLevelCell kUnboundLogLevelCell;

// The cached level cell of one statement site. Constant-initialised, so a
// site's static instance needs no guard.
class LogSite {
 public:
  constexpr LogSite() : cell_(&kUnboundLogLevelCell) {}
  LogSite(const LogSite&) = delete;
  LogSite& operator=(const LogSite&) = delete;

  // Whether a statement of `severity` at this site is emitted. `file_path` is
  // the site's __FILE__, or the file it logs as; only its base name is used,
  // on first binding.
  bool IsOn(LogLevel severity, const char* file_path) {
    const LogLevelCell* cell = cell_.load(std::memory_order_acquire);
    if (cell->load(std::memory_order_relaxed) >
        static_cast<std::int32_t>(severity)) {
      return false;
    }
    return cell != &kUnboundLogLevelCell || Bind(severity, file_path);
  }

 private:
  // Slow path of a site that is not bound yet: binds it to its file's cell
  // once a logger exists (the first binding stands, also under concurrent
  // first use) and answers for `severity`; with no logger, answers true.
  bool Bind(LogLevel severity, const char* file_path);

  std::atomic<const LogLevelCell*> cell_;
};

}  // namespace pelko::internal

// The per-site cache: one static LogSite for each expansion.
#define PELKO_INTERNAL_LOG_SITE()                     \
  ([]() -> ::pelko::internal::LogSite& {              \
    static ::pelko::internal::LogSite pelko_log_site; \
    return pelko_log_site;                            \
  }())

// A whole statement, also as the body of a caller's `if` with an `else`.
#define PELKO_LOG(severity) PELKO_LOG_IN_FILE(__FILE__, severity)

// As PELKO_LOG, for code split out of a source file whose lines keep that
// file's name and level:
//
//   PELKO_LOG_IN_FILE("kmq_stream.cc", ERROR) << "Message size too big";
//
// binds to the level of "kmq_stream" and prints "kmq_stream.cc:<line>:
// <function>", with this site's line and function. `file_path` is a string
// literal or a character array of static storage; only its base name is
// used. The filtered path costs what PELKO_LOG's does. (The switch keeps the
// statement free of ambiguous-else warnings under a caller's `if`.)
#define PELKO_LOG_IN_FILE(file_path, severity)                       \
  switch (0)                                                         \
  case 0:                                                            \
  default:                                                           \
    if (!PELKO_INTERNAL_LOG_SITE().IsOn(::pelko::LogLevel::severity, \
                                        file_path)) {                \
    } else                                                           \
      ::pelko::LogStatement(PELKO_HERE_IN_FILE(file_path),           \
                            ::pelko::LogLevel::severity)             \
          .stream()

#endif  // PELKO_CLIENT_BASE_LOGGING_H_
