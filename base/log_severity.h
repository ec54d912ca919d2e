#ifndef PELKO_BASE_LOG_SEVERITY_H_
#define PELKO_BASE_LOG_SEVERITY_H_

namespace base {

// The severity of a log message: a plain integer, 0 to 3 once normalised.
using LogSeverity = int;

inline constexpr LogSeverity INFO = 0;
inline constexpr LogSeverity WARNING = 1;
inline constexpr LogSeverity ERROR = 2;
inline constexpr LogSeverity FATAL = 3;

// "INFO", "WARNING", "ERROR", "FATAL"; "UNKNOWN" for any other value.
const char* LogSeverityName(int severity);

// The first letter of the severity's name: I, W, E, F, or U.
inline char LogSeverityLetter(int severity) {
  return LogSeverityName(severity)[0];
}

// A severity a message can carry: negative values become INFO, values above
// FATAL become ERROR.
constexpr LogSeverity NormalizeLogSeverity(int severity) {
  return severity < INFO ? INFO : severity > FATAL ? ERROR : severity;
}

}  // namespace base

#endif  // PELKO_BASE_LOG_SEVERITY_H_
