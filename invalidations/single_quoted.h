#ifndef PELKO_INVALIDATIONS_SINGLE_QUOTED_H_
#define PELKO_INVALIDATIONS_SINGLE_QUOTED_H_

#include <string>

#include "absl/strings/string_view.h"

namespace pelko::invalidations::internal {

// `value` made safe to stand between single quotes in the services'
// single-quoted JSON bodies: a backslash goes before every ' and \, so that
// it can neither end its quotes nor add a field.
//
//   EscapeForSingleQuotes(R"(it's a\b)")  ->  R"(it\'s a\\b)"
std::string EscapeForSingleQuotes(absl::string_view value);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_SINGLE_QUOTED_H_
