#ifndef PELKO_BASE_ABSEIL_INTERNAL_LOG_H_
#define PELKO_BASE_ABSEIL_INTERNAL_LOG_H_

#include <string>

namespace base {

// Logs one of abseil's internal log lines as a message of `severity`
// (normalised) at `file` and `line`. A FATAL message ends the process, even
// when the logging state would let it return.
void AbseilInternalLog(int severity, const char* file, int line,
                       const std::string& message);

}  // namespace base

#endif  // PELKO_BASE_ABSEIL_INTERNAL_LOG_H_
