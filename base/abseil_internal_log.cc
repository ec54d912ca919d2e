#include "base/abseil_internal_log.h"

#include "base/log_message.h"

namespace base {
namespace {

constexpr char kLoggingFile[] = "base/logging";

}  // namespace

void AbseilInternalLog(int severity, const char* file, int line,
                       const std::string& message) {
  if (NormalizeLogSeverity(severity) == FATAL) {
    // Abseil does not expect its fatal lines to return.
    LogMessageFatal(kLoggingFile, __LINE__).AtLocation(file, line) << message;
  }
  LogMessage(kLoggingFile, __LINE__, severity).AtLocation(file, line)
      << message;
}

}  // namespace base
