#ifndef PELKO_BASE_MLOCK_FLAGS_H_
#define PELKO_BASE_MLOCK_FLAGS_H_

// The memory-locking flag. Nothing locks memory on this platform; the flag
// is accepted and read by nothing.

#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(std::string, mlock_style);

namespace base {

// "", "none", "startup", "all", "executable", "executable-hot",
// "executable-all".
bool IsValidMlockStyle(absl::string_view value);

}  // namespace base

#endif  // PELKO_BASE_MLOCK_FLAGS_H_
