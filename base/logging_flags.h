#ifndef PELKO_BASE_LOGGING_FLAGS_H_
#define PELKO_BASE_LOGGING_FLAGS_H_

// The flags that steer the base library's logging. Nothing parses a command
// line in this module, so each keeps its default unless code changes it
// through the flag library. Three defaults come from the environment, read
// when the flag is first read:
//   logtostderr      VANTOR_LOGTOSTDERR (a boolean), else true
//   alsologtostderr  VANTOR_ALSOLOGTOSTDERR (a boolean), else false
//   stderrthreshold  3 when NUSK_TASK_HANDLE is set (to anything), else 2
// The flags about log files are accepted and have no effect: there are no
// log files on this platform.

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(bool, logtostderr);
ABSL_DECLARE_FLAG(bool, alsologtostderr);
ABSL_DECLARE_FLAG(std::int32_t, stderrthreshold);
ABSL_DECLARE_FLAG(std::int32_t, minloglevel);
ABSL_DECLARE_FLAG(std::string, log_link);
ABSL_DECLARE_FLAG(std::int32_t, logbuflevel);
ABSL_DECLARE_FLAG(bool, threaded_logging);
ABSL_DECLARE_FLAG(std::string, log_backtrace_at);
ABSL_DECLARE_FLAG(bool, log_prefix);
ABSL_DECLARE_FLAG(bool, silent_init);
// Defined with the stack dumps (examine_stack.h).
ABSL_DECLARE_FLAG(bool, dump_all_maps_on_failure);
ABSL_DECLARE_FLAG(bool, symbolize_stacktrace);
ABSL_DECLARE_FLAG(bool, skip_address_map);

namespace base {

// The value of the boolean environment variable `name` (the flag library's
// words: true/false, yes/no, 1/0, ...), `default_value` when it is unset.
// A value that is not a boolean gives a WARNING line on standard error and
// the default.
bool BoolFromEnv(const char* name, bool default_value);

namespace internal {

// Copies that the flags' change callbacks keep for the raw logger and the
// stack dumper, which must not go through the flag library.
bool LogToStderrCopy();
std::int32_t StderrThresholdCopy();
bool SymbolizeCopy();
// The log_backtrace_at target (BacktraceAtHash), 0 for none.
std::uint64_t BacktraceAtTarget();

}  // namespace internal
}  // namespace base

#endif  // PELKO_BASE_LOGGING_FLAGS_H_
