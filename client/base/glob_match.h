#ifndef PELKO_CLIENT_BASE_GLOB_MATCH_H_
#define PELKO_CLIENT_BASE_GLOB_MATCH_H_

#include "absl/strings/string_view.h"

namespace pelko {

// Whether `pattern` matches all of `key`, byte-wise and case-sensitive: '?'
// matches one byte, '*' any run of bytes. Two quirks are kept on purpose,
// since per-file log levels are configured against them: a '*' absorbs the
// empty rest of the key only as the last pattern byte ("ab*" matches "ab",
// "ab**" does not), and a byte equal to the key's is matched literally first,
// also when it is '*' or '?'.
bool GlobMatch(absl::string_view pattern, absl::string_view key);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_GLOB_MATCH_H_
