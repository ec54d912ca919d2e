#ifndef PELKO_FUZZ_QUIET_BASE_LOGGING_H_
#define PELKO_FUZZ_QUIET_BASE_LOGGING_H_

#include "absl/flags/flag.h"
#include "base/logging_flags.h"

namespace pelko::fuzzing {

// Drops the base library's messages below FATAL for the whole process: bad
// input is reported by ERROR lines, one per flaw of every input.
inline void DropBaseLogMessages() {
  static const bool dropped = [] {
    absl::SetFlag(&FLAGS_minloglevel, 3);
    return true;
  }();
  (void)dropped;
}

}  // namespace pelko::fuzzing

#endif  // PELKO_FUZZ_QUIET_BASE_LOGGING_H_
