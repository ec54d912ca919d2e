#ifndef PELKO_UTIL_REGEXP_RE2_RE2_H_
#define PELKO_UTIL_REGEXP_RE2_RE2_H_

// Global regular-expression replace that leaves some matches alone.

#include <string>
#include <string_view>

#include "re2/re2.h"

// Rewrites every non-overlapping match of `pattern` in `*str` with `rewrite`
// (\0 to \9 name submatches, \\ is a backslash), as RE2::GlobalReplace does,
// except matches with a prefix that `exclusion` matches, which stay as they
// are. Searching sees the whole text, so anchors and word boundaries keep
// their meaning after the first match. Returns the number of replacements.
//
// Nothing changes, and 0 is returned, when `rewrite` names a group that
// `pattern` lacks (or one above 16), or when `pattern` matches an empty text
// somewhere (logged: "Zero length match is disallowed").
//
//   "a1 b22 c3", [0-9]+, exclusion 22, rewrite "N": 2, "aN b22 cN"
int GlobalReplaceSkippingExclusions(std::string* str, const RE2& pattern,
                                    const RE2& exclusion,
                                    std::string_view rewrite);

#endif  // PELKO_UTIL_REGEXP_RE2_RE2_H_
