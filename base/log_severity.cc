/*
 * Maps a severity from INFO to FATAL to its name; other values read UNKNOWN.
 */
#include "base/log_severity.h"

namespace base {

const char* LogSeverityName(int severity) {
  static constexpr const char* kNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};
  return severity >= INFO && severity <= FATAL ? kNames[severity] : "UNKNOWN";
}

}  // namespace base
