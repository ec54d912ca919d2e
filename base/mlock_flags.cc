/*
 * Defines the mlock_style string flag and a predicate that accepts exactly its seven allowed
 * words. The `#line` directive makes the flag library record "base/mlock_flags" as the flag's file
 * name. Nothing in this file reads the flag or the environment variable named in its help.
 */
#include "base/mlock_flags.h"

#include "absl/flags/flag.h"

namespace base {

// The comparison is exact and case-sensitive, and the empty string counts as valid, so "All" or "
// all" are rejected.
bool IsValidMlockStyle(absl::string_view value) {
  for (const absl::string_view valid :
       {"", "none", "startup", "all", "executable", "executable-hot",
        "executable-all"}) {
    if (value == valid) return true;
  }
  return false;
}

}  // namespace base

#line 1 "base/mlock_flags"
ABSL_FLAG(std::string, mlock_style, "",
          "This flag determines how memory will be locked:\n"
          " 'none' means no memory will be locked.\n"
          " 'startup' means the memory in use at startup will be locked.\n"
          " 'all' means current and all future memory will be locked.\n"
          " 'executable-all' means all file-backed pages.\n"
          " 'executable-hot' means likely hot set of file-backed pages.\n"
          " 'executable' is equivalent to executable-hot.\n"
          "The empty default will take a hint regarding the mlock style from "
          "the environment var VANTOR_MLOCK_HINT set by the nusklet for "
          "latency sensitive jobs at production priority.");
