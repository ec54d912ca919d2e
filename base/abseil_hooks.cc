// Routes abseil's internal and raw log lines into the base library's
// logging. Each hook is registered exactly once, when the module loads:
// abseil refuses a second, different registration.

#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/log_severity.h"
#include "base/abseil_internal_log.h"
#include "base/raw_log_hooks.h"

namespace base {
namespace {

void InternalLogHook(absl::LogSeverity severity, const char* file, int line,
                     const std::string& message) {
  AbseilInternalLog(static_cast<int>(severity), file, line, message);
}

bool PrefixHook(absl::LogSeverity severity, const char* file, int line,
                char** buf, int* size) {
  return RawLogPrefix(static_cast<int>(severity), file, line, buf, size);
}

void AbortHook(const char* /*file*/, int /*line*/, const char* /*buf_start*/,
               const char* /*prefix_end*/, const char* /*buf_end*/) {
  RawLogAbort();
}

[[maybe_unused]] const bool hooks_registered = [] {
  absl::raw_logging_internal::RegisterInternalLogFunction(&InternalLogHook);
  absl::raw_logging_internal::RegisterLogFilterAndPrefixHook(&PrefixHook);
  absl::raw_logging_internal::RegisterAbortHook(&AbortHook);
  return true;
}();

}  // namespace
}  // namespace base
