#ifndef PELKO_STRINGS_ABSL_VIEW_H_
#define PELKO_STRINGS_ABSL_VIEW_H_

// Debian's abseil has its own string_view type; these cross between it and
// the standard one without copying.

#include <string_view>

#include "absl/strings/string_view.h"

inline absl::string_view ToAbslView(std::string_view text) {
  return absl::string_view(text.data(), text.size());
}

inline std::string_view FromAbslView(absl::string_view text) {
  return std::string_view(text.data(), text.size());
}

#endif  // PELKO_STRINGS_ABSL_VIEW_H_
