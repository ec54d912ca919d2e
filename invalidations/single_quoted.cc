/*
 * Copies a value, putting a backslash before each single quote and each backslash; every other
 * byte passes through unchanged.
 */
#include "invalidations/single_quoted.h"

namespace pelko::invalidations::internal {

std::string EscapeForSingleQuotes(absl::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    if (c == '\'' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace pelko::invalidations::internal
