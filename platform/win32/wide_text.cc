/*
 * Converts between UTF-16 and UTF-8 by decoding one code point at a time and encoding it again.
 * Both decoders report ill-formed input with a sentinel above U+10FFFF. The lenient conversions
 * turn that sentinel into U+FFFD, and the exact ones stop and return nothing. The UTF-8 decoder
 * consumes only the lead byte of a bad sequence, so the bytes after it are decoded again and each
 * gives its own replacement.
 */
#include "platform/win32/wide_text.h"

namespace pelko::win32 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// What the decoders return for ill-formed input; no code point has it.
constexpr char32_t kIllFormed = 0xFFFFFFFF;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Receives only values up to 0x10FFFF from the decoders, or U+FFFD, so four bytes are the most;
// U+20AC, for example, is below 0x10000 and takes three.
void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// For U+1F600, subtracting 0x10000 gives 0xF600, so the units are 0xD800|0x3D = 0xD83D and
// 0xDC00|0x200 = 0xDE00.
void AppendUtf16(char32_t code_point, std::u16string& out) {
  if (code_point < 0x10000) {
    out += static_cast<char16_t>(code_point);
    return;
  }
  code_point -= 0x10000;
  out += static_cast<char16_t>(0xD800 | (code_point >> 10));
  out += static_cast<char16_t>(0xDC00 | (code_point & 0x3FF));
}

// Decodes the sequence at `text[i]`, advancing `i`; kIllFormed (and one
// byte) for a malformed, overlong or surrogate sequence.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  std::size_t length;
  char32_t code_point;
  char32_t minimum;
  // The masks tell the lead's kind; a continuation byte (10xxxxxx) or a lead of five or more bytes
  // reaches the else branch and fails.
  if ((lead & 0xE0) == 0xC0) {
    length = 1, code_point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2, code_point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return kIllFormed;
  }
  // i already points past the lead, so size - i cannot underflow, and a truncated sequence fails
  // before any read past the end.
  if (text.size() - i < length) return kIllFormed;
  for (std::size_t k = 0; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return kIllFormed;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // minimum rejects overlong forms, such as a two-byte sequence for a value below 0x80; the other
  // tests reject values above U+10FFFF and encoded surrogates.
  if (code_point < minimum || code_point > 0x10FFFF ||
      IsHighSurrogate(code_point) || IsLowSurrogate(code_point)) {
    return kIllFormed;
  }
  // Only a good sequence moves past its continuation bytes; on failure i has moved just one byte.
  i += length;
  return code_point;
}

// Decodes the unit or surrogate pair at `text[i]`, advancing `i`; kIllFormed
// for an unpaired surrogate.
char32_t DecodeUtf16(std::u16string_view text, std::size_t& i) {
  const char32_t unit = text[i++];
  // For the pair 0xD83D 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (IsHighSurrogate(unit) && i < text.size() && IsLowSurrogate(text[i])) {
    return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  // A high surrogate at the end or before a non-low unit, or any lone low surrogate, is ill
  // formed; only that one unit was consumed.
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return kIllFormed;
  return unit;
}

char32_t OrReplacement(char32_t code_point) {
  return code_point == kIllFormed ? kReplacement : code_point;
}

}  // namespace

std::string Utf8FromWide(std::u16string_view text) {
  std::string out;
  // UTF-8 can need up to three bytes per unit, so this reserve is only a starting size.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();)
    AppendUtf8(OrReplacement(DecodeUtf16(text, i)), out);
  return out;
}

std::u16string WideFromUtf8(std::string_view text) {
  std::u16string out;
  // Each byte gives at most one unit (a four-byte sequence gives two), so this size always
  // suffices.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();)
    AppendUtf16(OrReplacement(DecodeUtf8(text, i)), out);
  return out;
}

std::optional<std::string> ExactUtf8FromWide(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code_point = DecodeUtf16(text, i);
    // The check is against the sentinel, not U+FFFD, so a literal U+FFFD in the input passes.
    if (code_point == kIllFormed) return std::nullopt;
    AppendUtf8(code_point, out);
  }
  return out;
}

std::optional<std::u16string> ExactWideFromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code_point = DecodeUtf8(text, i);
    if (code_point == kIllFormed) return std::nullopt;
    AppendUtf16(code_point, out);
  }
  return out;
}

}  // namespace pelko::win32
