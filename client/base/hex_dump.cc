/*
 * Formats bytes or UTF-16 units as bracketed hex through one template that resolves a
 * zero-terminated count, caps the output and notes the remainder.
 */
#include "client/base/hex_dump.h"

#include <algorithm>
#include <string>

#include "absl/strings/str_cat.h"

namespace pelko {
namespace {

constexpr std::size_t kMaxShownElements = 4096;

template <typename Element, typename Unsigned>
std::string Dump(const Element* elements, std::size_t count) {
  // With kUpToZero, a null pointer counts as empty.
  if (count == kUpToZero) {
    count =
        elements == nullptr ? 0 : std::char_traits<Element>::length(elements);
  }
  const std::size_t shown = std::min(count, kMaxShownElements);
  std::string text = "[";
  for (std::size_t i = 0; i < shown; ++i) {
    // The cast to Unsigned keeps each element in 0 to 0xff or 0 to 0xffff.
    absl::StrAppend(&text, i == 0 ? "" : " ", "0x",
                    absl::Hex(static_cast<Unsigned>(elements[i])));
  }
  text += "]";
  if (count > kMaxShownElements) {
    // The remainder is in hex too: 5000 elements leave 904, written as 388.
    absl::StrAppend(&text, "; ", absl::Hex(count - kMaxShownElements),
                    " more elements not shown.");
  }
  return text;
}

}  // namespace

std::string HexDump(const char* bytes, std::size_t count) {
  return Dump<char, unsigned char>(bytes, count);
}

std::string HexDump(const char16_t* units, std::size_t count) {
  return Dump<char16_t, std::uint16_t>(units, count);
}

}  // namespace pelko
