/*
 * Builds, formats and delivers single log messages. A LogMessage owns a heap LogMessageData whose
 * fixed buffer backs its stream. Flush, run from the destructor, writes prefix, text and newline
 * to stderr by the routing flags, then hands the record to sinks and counts it. A FATAL message
 * also keeps the first fatal text, dumps the stack and aborts. Shared process state covers the
 * per-severity counters behind a never-destroyed mutex, the fail-on-fatal switch, the first-fatal
 * flag with its kept text, and the backtrace_at arm. A per-thread delivering flag sends messages
 * logged during a delivery straight to stderr instead of recursing.
 */
#include "base/log_message.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "absl/base/attributes.h"
#include "absl/flags/flag.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "base/errno_text.h"
#include "base/examine_stack.h"
#include "base/log_delivery.h"
#include "base/logging_flags.h"
#include "platform/win32/debugapi.h"
#include "platform/win32/processthreadsapi.h"

namespace base {
namespace {

// The file that LogEnumCastError reports; its base name "logging" is what appears in that
// message's prefix.
constexpr char kLoggingFile[] = "base/logging";

// What the byte estimate adds to each message beside its text and base file
// name: the rest of the prefix and the newline.
constexpr std::uint64_t kPrefixBytesEstimate = 34;

// Messages and bytes logged, by severity. The mutex lives for the whole
// process: a thread may still log during exit.
struct Counters {
  absl::Mutex mu;
  std::uint64_t messages[FATAL + 1] ABSL_GUARDED_BY(mu) = {};
  std::uint64_t bytes[FATAL + 1] ABSL_GUARDED_BY(mu) = {};
};

Counters& GetCounters() {
  // Allocated once and never deleted, so no destructor runs for it at exit.
  static Counters* const counters = new Counters;
  return *counters;
}

// On by default. SetFailOnFatal is the only writer.
std::atomic<bool> fail_on_fatal{true};
// Becomes 1 when the first FATAL message is constructed while fail-on-fatal is on. The exchange
// lets exactly one message, across all threads, see 0 and become first_fatal.
std::atomic<int> fatal_seen{0};
// False until EnableBacktraceAt. While false, no message computes the backtrace_at hash.
std::atomic<bool> backtrace_at_armed{false};

// The text of the first FATAL message: at most 510 bytes, a newline, a NUL.
constexpr std::size_t kFatalMessageSize = 512;
// Keeps two bytes free so KeepFatalMessage can always add a newline and a NUL.
constexpr std::size_t kMaxKeptFatalText = kFatalMessageSize - 2;
// Static storage starts zeroed, so a leading NUL means no fatal text was kept; ReprintFatalMessage
// relies on this.
char fatal_message[kFatalMessageSize];

// Splits at the last '/' or '\\'. "a/b\\c" gives "c", and a name without a separator is returned
// whole.
std::string_view BaseName(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

// The two-digit texts of 0 to 99, for the hand-made prefix.
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "74757677787980818283848586878889909192939495969798"
    "99";

// `value` must be 0 to 99; it reads the two characters at offset 2*value.
void AppendTwoDigits(int value, std::string* out) {
  out->append(kTwoDigits + 2 * value, 2);
}

// Collects digits least significant first into 20 bytes, enough for any uint64. It pads with
// `fill` up to `min_digits`, then copies them back in reverse. For example, 42 with 7 and ' '
// gives five spaces and "42". The do-while makes 0 print as "0".
void AppendDecimal(std::uint64_t value, std::size_t min_digits, char fill,
                   std::string* out) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (count < min_digits) out->append(min_digits - count, fill);
  while (count > 0) out->push_back(digits[--count]);
}

}  // namespace

// Reads the log_prefix flag, the current time and the calling thread's id when the message is
// built, not when it is flushed.
LogMessageData::LogMessageData(const char* file, int line, int severity)
    : line(line),
      prefix(absl::GetFlag(FLAGS_log_prefix)),
      severity(NormalizeLogSeverity(severity)),
      timestamp(absl::Now()),
      tid(GetCurrentThreadId()) {
  // SetFile keeps views into `file`, not a copy.
  SetFile(file != nullptr ? file : "");
}

void LogMessageData::SetFile(std::string_view file) {
  full_filename = file;
  base_filename = BaseName(file);
}

std::string LogMessageData::ToString() const {
  std::string text = FormatLogPrefix(*this);
  text.append(text_message);
  return text;
}

// Built by hand to the same layout as FormatLogLine. A thread id wider than 7 digits is written in
// full, not cut.
std::string FormatLogPrefix(const LogMessageData& message) {
  std::string prefix;
  if (!message.prefix) return prefix;
  prefix.reserve(message.base_filename.size() + kPrefixBytesEstimate);
  const absl::TimeZone::CivilInfo local =
      absl::LocalTimeZone().At(message.timestamp);
  prefix.push_back(LogSeverityLetter(message.severity));
  AppendTwoDigits(local.cs.month(), &prefix);
  AppendTwoDigits(local.cs.day(), &prefix);
  prefix.push_back(' ');
  AppendTwoDigits(local.cs.hour(), &prefix);
  prefix.push_back(':');
  AppendTwoDigits(local.cs.minute(), &prefix);
  prefix.push_back(':');
  AppendTwoDigits(local.cs.second(), &prefix);
  prefix.push_back('.');
  AppendDecimal(
      static_cast<std::uint64_t>(absl::ToInt64Microseconds(local.subsecond)), 6,
      '0', &prefix);
  prefix.push_back(' ');
  AppendDecimal(message.tid, 7, ' ', &prefix);
  prefix.push_back(' ');
  prefix.append(message.base_filename);
  prefix.push_back(':');
  // The magnitude is taken in unsigned arithmetic so the most negative int does not overflow. For
  // example, -3 prints as "-3".
  if (message.line < 0) prefix.push_back('-');
  AppendDecimal(message.line < 0 ? 0 - static_cast<std::uint64_t>(message.line)
                                 : static_cast<std::uint64_t>(message.line),
                1, '0', &prefix);
  prefix.append("] ");
  return prefix;
}

std::string FormatLogLine(int severity, const absl::CivilSecond& time,
                          absl::Duration subsecond, std::uint32_t tid,
                          std::string_view file, int line,
                          std::string_view message) {
  // The thread id is passed as int for %7d, and the severity letter comes from the raw severity
  // argument.
  return absl::StrFormat("%c%02d%02d %02d:%02d:%02d.%06d %7d %s:%d] %s",
                         LogSeverityLetter(severity), time.month(), time.day(),
                         time.hour(), time.minute(), time.second(),
                         absl::ToInt64Microseconds(subsecond),
                         static_cast<int>(tid), file, line, message);
}

// errno is saved before anything else can change it. The stream writes into the record's
// streambuf, so streamed text lands in text_buffer. The raw `severity` argument, not the
// normalised one, decides the first-fatal claim.
LogMessage::LogMessage(const char* file, int line, int severity)
    : saved_errno_(errno),
      data_(std::make_unique<LogMessageData>(file, line, severity)),
      stream_(&data_->streambuf) {
  stream_.setf(std::ios_base::boolalpha | std::ios_base::showbase);
  if (severity == FATAL && FailOnFatal()) {
    data_->first_fatal = fatal_seen.exchange(1) == 0;
  }
  // Checked here and again in AtLocation, because the hash depends on the file and line. A match
  // puts the trace before any streamed text.
  CheckBacktraceAt();
}

// errno is restored last, so changes made by Flush, its writes and the sinks do not escape the log
// statement.
LogMessage::~LogMessage() {
  Flush();
  data_.reset();
  errno = saved_errno_;
}

LogMessage& LogMessage::AtLocation(std::string_view file, int line) {
  data_->SetFile(file);
  data_->line = line;
  CheckBacktraceAt();
  return *this;
}

LogMessage& LogMessage::WithTimestamp(absl::Time timestamp) {
  data_->timestamp = timestamp;
  return *this;
}

LogMessage& LogMessage::NoPrefix() {
  data_->prefix = false;
  return *this;
}

LogMessage& LogMessage::WithPerror() {
  data_->perror = true;
  return *this;
}

LogMessage& LogMessage::WithVerbosity(int verbosity) {
  // For example, -5 becomes 0 while -1 stays -1.
  data_->verbosity = verbosity < 0 && verbosity != -1 ? 0 : verbosity;
  return *this;
}

LogMessage& LogMessage::AlsoSendTo(LogSink* sink) {
  data_->extra_sinks.push_back(sink);
  return *this;
}

// Drops any sinks added earlier: AlsoSendTo(a).SendOnlyTo(b) reaches only b.
LogMessage& LogMessage::SendOnlyTo(LogSink* sink) {
  data_->extra_sinks.clear();
  data_->extra_sinks.push_back(sink);
  data_->extra_sinks_only = true;
  return *this;
}

// Without `also_to_log`, earlier extra sinks are dropped and standard error and registered sinks
// are skipped. A null sink then leaves the message going nowhere. With it, a null sink leaves
// normal routing untouched.
LogMessage& LogMessage::SendTo(LogSink* sink, bool also_to_log) {
  if (!also_to_log) {
    data_->extra_sinks.clear();
    data_->extra_sinks_only = true;
  }
  if (sink != nullptr) data_->extra_sinks.push_back(sink);
  return *this;
}

LogMessage& LogMessage::FailQuietly() {
  data_->fail_quietly = true;
  return *this;
}

void LogMessage::Flush() {
  LogMessageData& data = *data_;
  if (data.has_been_flushed) return;
  // A dropped message returns before being marked flushed, delivered or counted.
  if (data.severity < absl::GetFlag(FLAGS_minloglevel)) return;
  if (data.perror) {
    // Appended at flush time, so the error text ends the message even when more was streamed after
    // WithPerror.
    stream_ << ": " << ErrnoText(saved_errno_) << " [" << saved_errno_ << "]";
  }
  // A view into text_buffer, valid while data_ lives. Text past kMaxLogMessageLength was already
  // cut by the streambuf.
  data.text_message = data.streambuf.written();
  // A message logged from a sink or from formatting during another delivery on this thread is
  // written once, raw, with write(). It gets no prefix, no newline and no sinks, and it is neither
  // counted nor marked flushed.
  if (internal::ThreadIsDelivering()) {
    if (!data.extra_sinks_only) {
      [[maybe_unused]] const ssize_t written = write(
          STDERR_FILENO, data.text_message.data(), data.text_message.size());
    }
    return;
  }
  // The flag wraps SendToLog so nested messages take the raw path above. A FATAL message aborts
  // inside SendToLog, so with fail-on-fatal on it is never counted.
  internal::SetThreadIsDelivering(true);
  SendToLog();
  internal::SetThreadIsDelivering(false);
  {
    Counters& counters = GetCounters();
    absl::MutexLock lock(&counters.mu);
    counters.messages[data.severity] += 1;
    // An estimate, not the written size. For example, "abc" from "dir/x.ab" adds 3 + 4 + 34 = 41.
    counters.bytes[data.severity] += data.text_message.size() +
                                     data.base_filename.size() +
                                     kPrefixBytesEstimate;
  }
  data.has_been_flushed = true;
}

// The order is: stderr line, kept fatal text, sinks, then Fail. Sinks therefore see a FATAL
// message, and can read its kept text, before the process ends.
void LogMessage::SendToLog() {
  const LogMessageData& data = *data_;
  if (!data.extra_sinks_only) {
    std::string line = FormatLogPrefix(data);
    line.append(data.text_message);
    line.push_back('\n');
    if (absl::GetFlag(FLAGS_logtostderr) ||
        absl::GetFlag(FLAGS_alsologtostderr) ||
        data.severity >= absl::GetFlag(FLAGS_stderrthreshold)) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      // Flushing above INFO makes warnings and errors appear at once even when stderr is buffered.
      if (data.severity > INFO) std::fflush(stderr);
    }
  }
  KeepFatalMessage();
  SendToSinks();
  Fail();
}

void LogMessage::SendToSinks() { internal::DeliverToSinks(*data_); }

// Only the first FATAL message keeps its text, cut to 510 bytes. A newline is added unless the
// text already ends with one. For example, 600 bytes keep 510 plus "\n", and empty text keeps
// "\n".
void LogMessage::KeepFatalMessage() {
  const LogMessageData& data = *data_;
  if (data.severity != FATAL || !FailOnFatal() || !data.first_fatal) return;
  const std::size_t kept =
      std::min(data.text_message.size(), kMaxKeptFatalText);
  std::memcpy(fatal_message, data.text_message.data(), kept);
  std::size_t end = kept;
  if (kept == 0 || fatal_message[kept - 1] != '\n') fatal_message[end++] = '\n';
  fatal_message[end] = '\0';
}

void LogMessage::Fail() {
  const LogMessageData& data = *data_;
  if (data.severity != FATAL || !FailOnFatal()) return;
  // _Exit skips exit handlers and the stack trace.
  if (data.fail_quietly) std::_Exit(1);
  // A message sent only to extra sinks also skips the stack trace on stderr.
  if (!data.extra_sinks_only) {
    WriteToStderr("*** Check failure stack trace: ***\n", nullptr);
    DumpStackTrace(0, WriteToStderr, nullptr);
  }
  // Clears this thread's delivering flag before abort, so anything this thread logs afterwards
  // takes the normal path rather than the raw one.
  internal::SetThreadIsDelivering(false);
  std::abort();
}

void LogMessage::CheckBacktraceAt() {
  if (!backtrace_at_armed.load(std::memory_order_relaxed)) return;
  const std::uint64_t target = internal::BacktraceAtTarget();
  // BacktraceAtHash is never 0, so a target of 0 never matches and means no usable flag value.
  if (target == 0 ||
      BacktraceAtHash(data_->base_filename, data_->line) != target) {
    return;
  }
  stream_ << " (stacktrace:\n";
  // Skips one frame and appends the frames to the message's own text, between " (stacktrace:\n"
  // and ") ".
  DumpStackTrace(1, AppendToStream, &stream_);
  stream_ << ") ";
}

LogMessageFatal::LogMessageFatal(const char* file, int line)
    : LogMessage(file, line, FATAL) {}

LogMessageFatal::LogMessageFatal(const char* file, int line,
                                 std::string_view failure)
    : LogMessage(file, line, FATAL) {
  // Streamed before any caller text, so the message reads "Check failed: <failure> …".
  stream() << "Check failed: " << failure << " ";
}

// Runs before the base destructor. If Flush returns (fail-on-fatal is off, or minloglevel dropped
// it), abort still ends the process. The base destructor, and its errno restore, never runs.
LogMessageFatal::~LogMessageFatal() {
  Flush();
  std::abort();
}

LogMessageQuietFatal::LogMessageQuietFatal(const char* file, int line)
    : LogMessage(file, line, FATAL) {
  // Makes Fail exit with status 1 instead of dumping the stack and aborting.
  FailQuietly();
}

LogMessageQuietFatal::LogMessageQuietFatal(const char* file, int line,
                                           std::string_view failure)
    : LogMessageQuietFatal(file, line) {
  stream() << "Check failed: " << failure << " ";
}

// Covers the case where Flush returns without exiting: _Exit(1) still ends the process.
LogMessageQuietFatal::~LogMessageQuietFatal() {
  Flush();
  std::_Exit(1);
}

std::uint64_t MessageCount(int severity) {
  Counters& counters = GetCounters();
  absl::MutexLock lock(&counters.mu);
  // Normalising keeps any index inside the arrays; for example, 9 reads the ERROR slot.
  return counters.messages[NormalizeLogSeverity(severity)];
}

std::uint64_t MessageBytes(int severity) {
  Counters& counters = GetCounters();
  absl::MutexLock lock(&counters.mu);
  return counters.bytes[NormalizeLogSeverity(severity)];
}

void SetFailOnFatal(bool fail) { fail_on_fatal.store(fail); }

bool FailOnFatal() { return fail_on_fatal.load(); }

void ReprintFatalMessage() {
  if (fatal_message[0] == '\0') return;
  // Written to both stderr and the debugger output.
  std::fputs(fatal_message, stderr);
  OutputDebugStringA(fatal_message);
}

void LogEnumCastError(int value) {
  // The temporary is destroyed at the end of the statement, which flushes and delivers it.
  LogMessage(kLoggingFile, __LINE__, ERROR)
      << "enum_cast error for value " << value;
}

BacktraceAtCompletion EnableBacktraceAt() {
  backtrace_at_armed.store(true, std::memory_order_relaxed);
  // Only arms the comparison; the target itself is read from the flag on each check.
  return nullptr;
}

bool BacktraceAtEnabled() {
  return backtrace_at_armed.load(std::memory_order_relaxed);
}

// Folds each byte of the base name into the hash, then mixes in the line. A result of 0 is mapped
// to 1, so 0 can stay the "no target" value.
std::uint64_t BacktraceAtHash(std::string_view base_filename, int line) {
  std::uint64_t hash = 5381;
  for (const char byte : base_filename) {
    hash = (hash * 33) ^ static_cast<unsigned char>(byte);
  }
  const std::uint64_t mixed_line = static_cast<std::uint32_t>(
      static_cast<std::uint32_t>(line) + 0x9E3779B9u);
  hash ^= (hash << 6) + mixed_line + (hash >> 2);
  return hash == 0 ? 1 : hash;
}

// Accepts the reason and does nothing with it.
void NoteFailureReason(std::string_view /*reason*/) {}

}  // namespace base
