#ifndef PELKO_BASE_INIT_VANTOR_H_
#define PELKO_BASE_INIT_VANTOR_H_

// The start-up sequence of a program that uses the base library: parse the
// command line (in two phases that initialisers can hook), handle --help
// and --version, log the process facts, run every module initialiser and
// mark the process as started. It runs once per process; a second call is
// fatal. This platform changes no identity, root or priority: where the
// flags ask for that, a verbose note says no attempt was made.

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "base/vantorinit.h"

ABSL_DECLARE_FLAG(std::string, chroot);

// The two phases, for initialisers that must run before them: one declared
// to run before command_line_flags_parsing runs before the command line is
// parsed, one before command_line_flags_parsed right after.
DECLARE_MODULE_INITIALIZER(command_line_flags_parsing);
DECLARE_MODULE_INITIALIZER(command_line_flags_parsed);

namespace base {

// What a call made before start-up ends does (0 ignore, 1 INFO, 2 ERROR, else
// FATAL); for allowlisted calls -1 means the entry's own action.
extern std::int32_t FLAGS_temp_bad_calls_before_init_vantor_returns_action;
extern std::int32_t
    FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action;

enum InitVantorState : std::int32_t {
  BEFORE_INIT_VANTOR = 0,
  DURING_INIT_VANTOR = 1,
  AFTER_INIT_VANTOR = 2,
};

// `usage` may be null; `remove_flags` as for ParseFlags.
void InitVantor(const char* usage, int* argc, char*** argv, int remove_flags);
// The same without the identity notes (chroot, gid, uid).
void InitVantorWithoutIdentityChange(const char* usage, int* argc, char*** argv,
                                     int remove_flags);

InitVantorState GetInitVantorState();

// Blocks until InitVantor has finished; returns at once afterwards.
void WaitForInitVantorDone();

// The start time in the C library's ctime form without its newline (24
// characters); empty before InitVantor.
const char* ProgramStartTimeText();

// A hook that InitVantor calls once start-up is marked finished. Setting a
// null hook, or a second one, is fatal.
class NuskletLibPhantomDetectionInit {
 public:
  static void Set(void (*initializer)());
};

namespace init_vantor_internal {

// Set once the command-line flags are parsed.
bool FlagsParsed();

}  // namespace init_vantor_internal
}  // namespace base

#endif  // PELKO_BASE_INIT_VANTOR_H_
