/*
 * Converts between raw bytes and the spaced hex text of the wire-case tables. DecodeHex accepts
 * either case and allows spaces only between complete pairs. EncodeHex always writes lower-case
 * pairs joined by single spaces, so encoding a decoded string gives one canonical spelling.
 */
#include "schemas/conformance/hex.h"

namespace pelko::schema_conformance {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeHex(std::string_view hex) {
  std::string bytes;
  // pending holds the first digit of an unfinished pair, or -1 between pairs. A space while it is
  // set would split a pair, so "0 a" fails.
  int pending = -1;
  for (char c : hex) {
    if (c == ' ') {
      if (pending >= 0) return std::nullopt;
      continue;
    }
    const int digit = DigitValue(c);
    if (digit < 0) return std::nullopt;
    if (pending < 0) {
      pending = digit;
    } else {
      // For example, "ff" gives 15 * 16 + 15 = 255, stored as one char.
      bytes.push_back(static_cast<char>(pending * 16 + digit));
      pending = -1;
    }
  }
  // A digit still pending at the end means an odd digit count.
  if (pending >= 0) return std::nullopt;
  return bytes;
}

std::string EncodeHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    if (!hex.empty()) hex.push_back(' ');
    // High nibble first, then low nibble: byte 0x0a becomes "0a".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0xF]);
  }
  return hex;
}

}  // namespace pelko::schema_conformance
