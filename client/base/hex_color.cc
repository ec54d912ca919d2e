/*
 * Converts colour codes between text and integers: parsing strips one '#' and defers to
 * absl::SimpleHexAtoi, formatting writes six hex digits.
 */
#include "client/base/hex_color.h"

#include "absl/strings/numbers.h"
#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"

namespace pelko {
namespace {

constexpr std::uint64_t kColorLimit = 1u << 24;

}  // namespace

bool ParseHexColor(const char* text, std::int64_t* value) {
  absl::string_view digits = text == nullptr ? "" : text;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  return absl::SimpleHexAtoi(digits, value);
}

std::string FormatHexColor(std::uint64_t value) {
  // Values above 0xffffff would need more than six digits.
  if (value >= kColorLimit) return std::string();
  return absl::StrFormat("#%06x", value);
}

}  // namespace pelko
