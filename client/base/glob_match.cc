/*
 * Walks pattern and key with one shared index, recursing at an inner '*' over key suffixes.
 */
#include "client/base/glob_match.h"

#include <cstddef>

namespace pelko {

bool GlobMatch(absl::string_view pattern, absl::string_view key) {
  if (pattern.empty()) return key.empty();
  for (std::size_t i = 0;;) {
    if (i == key.size()) {
      // Key used up: only a lone last '*' matches, e.g. "ab*" against "ab".
      return pattern.size() - i == 1 && pattern[i] == '*';
    }
    const char c = pattern[i];
    if (c == '?' || c == key[i]) {
      ++i;
      if (i == pattern.size()) return i == key.size();
      continue;
    }
    if (c != '*') return false;
    if (i + 1 == pattern.size()) return true;
    const absl::string_view rest = pattern.substr(i + 1);
    // The rest is never tried against an empty suffix.
    for (std::size_t start = i; start < key.size(); ++start) {
      if (GlobMatch(rest, key.substr(start))) return true;
    }
    return false;
  }
}

}  // namespace pelko
