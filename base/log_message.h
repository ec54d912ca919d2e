#ifndef PELKO_BASE_LOG_MESSAGE_H_
#define PELKO_BASE_LOG_MESSAGE_H_

// One log statement of the base library is one LogMessage: it is built with
// a source file, a line and a severity, receives its text through its
// stream, and delivers itself when it is destroyed:
//
//   LogMessage("strings/split", __LINE__, ERROR) << "bad delimiter " << d;
//
// The line goes to standard error by the routing flags (logging_flags.h) and
// to the registered sinks (log_sink.h). A FATAL message also keeps its text,
// dumps the stack and aborts (unless SetFailOnFatal(false)). Usually written
// through the macros of logging.h.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "absl/container/inlined_vector.h"
#include "absl/time/time.h"
#include "base/log_severity.h"
#include "base/log_sink.h"
#include "base/span_streambuf.h"

namespace base {

// The room for the text of one message; text beyond it is dropped.
inline constexpr std::size_t kMaxLogMessageLength = 15000;

// The record of one message, as its sinks see it.
struct LogMessageData {
  LogMessageData(const char* file, int line, int severity);
  LogMessageData(const LogMessageData&) = delete;
  LogMessageData& operator=(const LogMessageData&) = delete;

  // The prefix (when `prefix` is set) followed by the text, no newline.
  std::string ToString() const;

  // Replaces the file names: the name as given (not copied) and the part
  // after its last slash or backslash.
  void SetFile(std::string_view file);

  std::string_view full_filename;
  std::string_view base_filename;
  int line;
  bool prefix;         // whether the line prefix is written
  int severity;        // normalised, 0 to 3
  int verbosity = -1;  // -1: not a verbose message
  absl::Time timestamp;
  std::uint32_t tid;              // the constructing thread's Windows id
  std::string_view text_message;  // no prefix, no trailing newline
  bool has_been_flushed = false;
  bool first_fatal = false;
  bool fail_quietly = false;
  bool perror = false;
  absl::InlinedVector<LogSink*, 16> extra_sinks;  // not owned
  bool extra_sinks_only = false;
  char text_buffer[kMaxLogMessageLength];
  SpanStreambuf streambuf{text_buffer, sizeof(text_buffer)};
};

// "I0102 03:04:05.000678    4321 file.src:42] ": severity letter, local
// month and day, local time to the microsecond, thread id in 7 columns, base
// file name and line. Empty when the record's `prefix` is false.
std::string FormatLogPrefix(const LogMessageData& message);

// A whole line, "%c%02d%02d %02d:%02d:%02d.%06d %7d %s:%d] %s", from its
// parts.
std::string FormatLogLine(int severity, const absl::CivilSecond& time,
                          absl::Duration subsecond, std::uint32_t tid,
                          std::string_view file, int line,
                          std::string_view message);

class LogMessage {
 public:
  // `file` must outlive the message; a null file is an empty name.
  LogMessage(const char* file, int line, int severity);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  // Flushes, then restores errno: a log statement never changes errno.
  ~LogMessage();

  // The text; booleans print as true/false, hexadecimal and octal integers
  // with their base prefix.
  std::ostream& stream() { return stream_; }

  template <typename T>
  LogMessage& operator<<(const T& value) {
    stream_ << value;
    return *this;
  }

  // Modifiers, for chaining.
  LogMessage& AtLocation(std::string_view file, int line);
  LogMessage& WithTimestamp(absl::Time timestamp);
  LogMessage& NoPrefix();
  // Ends the text with ": <error text> [<errno>]" for the errno saved when
  // the message was built.
  LogMessage& WithPerror();
  // Negative levels other than -1 become 0.
  LogMessage& WithVerbosity(int verbosity);
  LogMessage& AlsoSendTo(LogSink* sink);
  LogMessage& SendOnlyTo(LogSink* sink);
  // With `also_to_log`, adds a non-null sink; without, the message goes to
  // `sink` only (to nothing when it is null).
  LogMessage& SendTo(LogSink* sink, bool also_to_log);
  // A FATAL message so marked exits with status 1, without a stack trace.
  LogMessage& FailQuietly();

  // Delivers the message once. A message below `minloglevel` is dropped; a
  // message logged while this thread delivers another one goes raw to file
  // descriptor 2 (no prefix, no newline, no sinks, not counted).
  void Flush();

  const LogMessageData& data() const { return *data_; }

 private:
  void SendToLog();
  void SendToSinks();
  void KeepFatalMessage();
  void Fail();
  void CheckBacktraceAt();

  int saved_errno_;
  std::unique_ptr<LogMessageData> data_;
  std::ostream stream_;
};

// A FATAL message that never returns: when delivery returns (the
// fail-on-fatal switch is off, `minloglevel` dropped it), it aborts.
class LogMessageFatal : public LogMessage {
 public:
  LogMessageFatal(const char* file, int line);
  // Starts the text with "Check failed: " + `failure` + " ".
  LogMessageFatal(const char* file, int line, std::string_view failure);
  [[noreturn]] ~LogMessageFatal();
};

// A FATAL message that ends the process with exit status 1, without the
// stack trace and without running exit handlers.
class LogMessageQuietFatal : public LogMessage {
 public:
  LogMessageQuietFatal(const char* file, int line);
  LogMessageQuietFatal(const char* file, int line, std::string_view failure);
  [[noreturn]] ~LogMessageQuietFatal();
};

// The number of messages and the estimated bytes (text + base file name +
// 34) logged so far at `severity` (normalised).
std::uint64_t MessageCount(int severity);
std::uint64_t MessageBytes(int severity);

// While on (the default), FATAL messages keep their text, dump the stack and
// abort; while off, a FATAL LogMessage is delivered like any other.
void SetFailOnFatal(bool fail);
bool FailOnFatal();

// Writes the kept text of the first FATAL message again, to standard error
// and to the debugger output. Nothing when there was none.
void ReprintFatalMessage();

// Logs "enum_cast error for value <value>" at ERROR.
void LogEnumCastError(int value);

// Arms the log_backtrace_at comparison (the start-up sequence calls it).
// Returns no completion callback on this platform.
using BacktraceAtCompletion = void (*)();
BacktraceAtCompletion EnableBacktraceAt();
bool BacktraceAtEnabled();

// The hash that log_backtrace_at compares: of a base file name and a line,
// never 0.
std::uint64_t BacktraceAtHash(std::string_view base_filename, int line);

// Accepts a failure reason from the flag layer; no action on this platform.
void NoteFailureReason(std::string_view reason);

}  // namespace base

#endif  // PELKO_BASE_LOG_MESSAGE_H_
