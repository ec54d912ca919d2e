/*
 * Cuts the text at commas (empty pieces skipped), then each piece at colons; each pair is appended
 * as it is read, so a later bad piece leaves earlier pairs in place.
 */
#include "strings/key_value_list.h"

#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"

bool SplitKeyValuePairList(
    std::string_view text,
    std::vector<std::pair<std::string, std::string>>* pairs) {
  // This abseil's string_view is its own type.
  const absl::string_view list(text.data(), text.size());
  for (absl::string_view piece : absl::StrSplit(list, ',', absl::SkipEmpty())) {
    const std::vector<absl::string_view> parts = absl::StrSplit(piece, ':');
    if (parts.size() != 2) return false;
    pairs->emplace_back(std::string(parts[0]), std::string(parts[1]));
  }
  return true;
}
