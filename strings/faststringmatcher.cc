/*
 * Implements FastStringMatcher. The constructor copies the pattern and fills skip_, a 256-entry
 * shift table indexed by byte value. FindFirst reads that table after each failed alignment, and
 * FindAll calls FindFirst again and again on a shrinking view. skip_ must match pattern_ before
 * any search.
 */
#include "strings/faststringmatcher.h"

#include <algorithm>
#include <cstring>

#include "base/logging.h"

namespace {

constexpr char kFile[] = "strings/faststringmatcher";

}  // namespace

FastStringMatcher::FastStringMatcher(std::string_view pattern)
    : pattern_(pattern) {
  BASE_CHECK_GE(kFile, pattern_.length(), 1u);
  RebuildSkipTable();
}

void FastStringMatcher::RebuildSkipTable() {
  const std::size_t n = pattern_.size();
  // Entries are single bytes: shifts stop at 255.
  const std::size_t cap = std::min<std::size_t>(n + 1, 255);
  std::fill(std::begin(skip_), std::end(skip_), static_cast<std::uint8_t>(cap));
  for (std::size_t i = 0; i < n; ++i) {
    skip_[static_cast<unsigned char>(pattern_[i])] =
        static_cast<std::uint8_t>(std::min(n - i, cap));
  }
}

std::size_t FastStringMatcher::FindFirst(std::string_view text) const {
  const std::size_t n = pattern_.size();
  const char* const pattern = pattern_.data();
  const char* const data = text.data();
  const auto matches_at = [&](std::size_t pos) {
    const char* window = data + pos;
    return window[0] == pattern[0] &&
           (n == 1 || (window[1] == pattern[1] &&
                       std::memcmp(window + 2, pattern + 2, n - 2) == 0));
  };
  // Callers keep text at least as long as the pattern, so this cannot wrap.
  const std::size_t last = text.size() - n;
  std::size_t pos = 0;
  // Before the last start the byte past the window is in the text.
  for (; pos < last; pos += skip_[static_cast<unsigned char>(data[pos + n])]) {
    if (matches_at(pos)) return pos;
  }
  // A shift may jump past last, since the alignments it skips cannot hold the byte that caused it;
  // then nothing is left to try.
  return pos == last && matches_at(pos) ? pos : std::string_view::npos;
}

std::vector<const char*> FastStringMatcher::FindAll(
    std::string_view* text) const {
  std::vector<const char*> matches;
  while (text->size() >= pattern_.size()) {
    const std::size_t found = FindFirst(*text);
    if (found == std::string_view::npos) break;
    matches.push_back(text->data() + found);
    // Moving on by one byte rather than the pattern length is what finds overlapping matches.
    text->remove_prefix(found + 1);
  }
  return matches;
}
