/*
 * Replaces each non-overlapping match of a pattern unless a second expression matches at that
 * match's start. Each search resumes where the previous match ended but sees the whole text, so
 * anchors keep their meaning. Output builds in a separate string that replaces the input only
 * after the loop, so refused calls leave it untouched.
 */
#include "util/regexp/re2/re2.h"

#include "base/logging.h"

namespace {

constexpr char kFile[] = "util/regexp/re2/re2";

// The whole match and up to 16 groups.
constexpr int kMaxSubmatches = 17;

}  // namespace

int GlobalReplaceSkippingExclusions(std::string* str, const RE2& pattern,
                                    const RE2& exclusion,
                                    std::string_view rewrite) {
  const re2::StringPiece rewrite_piece(rewrite.data(), rewrite.size());
  const int max_reference = RE2::MaxSubmatch(rewrite_piece);
  // A reference above the pattern's group count, or past the 17-entry array, refuses the call
  // before any text is written.
  if (max_reference + 1 > kMaxSubmatches ||
      max_reference > pattern.NumberOfCapturingGroups()) {
    return 0;
  }
  const int submatch_count = max_reference + 1;
  re2::StringPiece submatches[kMaxSubmatches];

  const re2::StringPiece text(*str);
  std::string output;
  int replacements = 0;
  std::size_t position = 0;
  while (pattern.Match(text, position, text.size(), RE2::UNANCHORED, submatches,
                       submatch_count)) {
    const re2::StringPiece& match = submatches[0];
    // An empty match would leave position unchanged, so the same match would be found again
    // forever.
    if (match.empty()) {
      BASE_LOG(kFile, ERROR) << "Zero length match is disallowed";
      return 0;
    }
    const auto match_start =
        static_cast<std::size_t>(match.data() - text.data());
    const std::size_t match_end = match_start + match.size();
    output.append(text.data() + position, match_start - position);
    // The exclusion must match a prefix of the match.
    if (exclusion.Match(text, match_start, match_end, RE2::ANCHOR_START,
                        nullptr, 0)) {
      output.append(match.data(), match.size());
    } else {
      pattern.Rewrite(&output, rewrite_piece, submatches, submatch_count);
      ++replacements;
    }
    position = match_end;
  }
  output.append(text.data() + position, text.size() - position);
  str->swap(output);
  return replacements;
}
