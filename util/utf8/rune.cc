/*
 * Decodes and encodes single UTF-8 characters as runes, and builds character-wise counting,
 * searching and bounded copying of UTF-8 strings on DecodeRune. It also provides routines for
 * 0-terminated rune strings. DecodeRune reads the bytes AnnouncedLength gives and checks
 * continuation bytes, shortest form and range; otherwise it yields U+FFFD and one byte.
 * DecodeRuneBounded keeps that read within a length, and the string helpers step by the lengths
 * DecodeRune returns.
 */
#include "util/utf8/rune.h"

#include <cstring>
#include <new>

#include "util/utf8/internal/utf8_bytes.h"

namespace {

constexpr uint8_t kRuneSelf = 0x80;  // runes below it are one byte

using utf8_internal::IsContinuationByte;

// The length that a first byte announces; 1 for bytes that cannot start a
// character.
int AnnouncedLength(uint8_t first) {
  if (first < 0xC0) return 1;
  // C0 and C1 announce 2 and F5 to F7 announce 4; DecodeRune then rejects them as overlong or
  // above U+10FFFF.
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  if (first < 0xF8) return 4;
  return 1;
}

}  // namespace

int DecodeRune(Rune* rune, const char* s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  const uint8_t c0 = p[0];
  if (c0 < kRuneSelf) {
    *rune = c0;
    return 1;
  }
  const int length = AnnouncedLength(c0);
  if (length > 1) {
    // Keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for lengths 2 to 4. For E4 B8
    // AD this gives 0x04, then 0x138, then 0x4E2D.
    uint32_t value = c0 & (0x7F >> length);
    int i = 1;
    // Stops at the first byte that is not 10xxxxxx, so a NUL is never folded in or stepped over.
    for (; i < length && IsContinuationByte(p[i]); ++i) {
      value = (value << 6) | (p[i] & 0x3F);
    }
    // The shortest form only, and nothing above the largest code point.
    constexpr uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, which is below the 0x80 that two bytes need, so it gives U+FFFD and 1.
    if (i == length && value >= kLowest[length] && value <= kMaxRune) {
      *rune = static_cast<Rune>(value);
      return length;
    }
  }
  *rune = kRuneError;
  return 1;
}

int DecodeRuneBounded(Rune* rune, const char* s, int32_t length) {
  *rune = kRuneError;
  if (length <= 0) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  if (p[0] < kRuneSelf) {
    *rune = p[0];
    return 1;
  }
  if (length == 1) return 0;
  const int needed = AnnouncedLength(p[0]);
  // With E4 B8 and length 2, every byte present is a continuation, so 0 asks for more. With E4 41,
  // DecodeRune stops at the 41 inside the length.
  if (length < needed) {
    // Cut off while still well-formed: more bytes may complete it.
    int i = 1;
    while (i < length && IsContinuationByte(p[i])) ++i;
    if (i == length) return 0;
  }
  return DecodeRune(rune, s);
}

bool DecodeRuneChecked(const char* s, int32_t length, Rune* rune,
                       int* bytes_used) {
  *bytes_used = DecodeRuneBounded(rune, s, length);
  // Failures use 0 or 1 bytes, so U+FFFD with 3 bytes can only be EF BF BD decoded as itself.
  return *rune != kRuneError || *bytes_used == 3;
}

int EncodeRune(char* buffer, const Rune* rune) {
  uint32_t c = static_cast<uint32_t>(*rune);
  if (c < kRuneSelf) {
    buffer[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    buffer[0] = static_cast<char>(0xC0 | (c >> 6));
    buffer[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  // Negative runes, cast to unsigned, also reach this check. The replacement takes the three-byte
  // branch, and surrogates are written as they are.
  if (c > static_cast<uint32_t>(kMaxRune)) c = kRuneError;
  if (c < 0x10000) {
    buffer[0] = static_cast<char>(0xE0 | (c >> 12));
    buffer[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buffer[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  // U+1F600 gives F0 9F 98 80, from the groups 0, 0x1F, 0x18 and 0.
  buffer[0] = static_cast<char>(0xF0 | (c >> 18));
  buffer[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  buffer[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  buffer[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

int RuneUTF8Length(Rune rune) {
  // Unsigned, as EncodeRune sees it: negative runes become U+FFFD.
  const uint32_t c = static_cast<uint32_t>(rune);
  if (c < kRuneSelf) return 1;
  if (c < 0x800) return 2;
  if (c >= 0x10000 && c <= static_cast<uint32_t>(kMaxRune)) return 4;
  return 3;
}

int RunesUTF8Length(const Rune* runes, int32_t count) {
  int total = 0;
  for (int32_t i = 0; i < count; ++i) total += RuneUTF8Length(runes[i]);
  return total;
}

bool IsFullRune(const char* s, int32_t length) {
  if (length <= 0) return false;
  const auto c0 = static_cast<uint8_t>(s[0]);
  // Decides by the first byte alone: E0 to EF need 3 bytes, F0 and above need 4, and any byte up
  // to DF needs 2. Later bytes are not checked.
  return c0 < kRuneSelf || (length >= 2 && c0 < 0xE0) ||
         (length >= 3 && c0 < 0xF0) || length >= 4;
}

int UTF8CharCount(const char* s) {
  int count = 0;
  Rune rune;
  while (*s != '\0') {
    s += static_cast<uint8_t>(*s) < kRuneSelf ? 1 : DecodeRune(&rune, s);
    ++count;
  }
  return count;
}

int UTF8CharCountN(const char* s, int32_t length) {
  int count = 0;
  const char* const end = s + (length > 0 ? length : 0);
  Rune rune;
  while (s < end && *s != '\0') {
    if (static_cast<uint8_t>(*s) < kRuneSelf) {
      ++s;
    } else {
      // A character cut off by `end` is not counted. This check also keeps DecodeRune's read
      // within `end`.
      if (!IsFullRune(s, static_cast<int32_t>(end - s))) break;
      s += DecodeRune(&rune, s);
    }
    ++count;
  }
  return count;
}

const char* UTF8FindRune(const char* s, Rune rune) {
  if (static_cast<uint32_t>(rune) < kRuneSelf) return std::strchr(s, rune);
  Rune found;
  while (*s != '\0') {
    const int length = DecodeRune(&found, s);
    // A search for U+FFFD also stops at each undecodable byte.
    if (found == rune) return s;
    s += length;
  }
  return nullptr;
}

const char* UTF8FindLastRune(const char* s, Rune rune) {
  if (static_cast<uint32_t>(rune) < kRuneSelf) return std::strrchr(s, rune);
  const char* last = nullptr;
  Rune found;
  while (*s != '\0') {
    const int length = DecodeRune(&found, s);
    if (found == rune) last = s;
    s += length;
  }
  return last;
}

const char* UTF8FindString(const char* s, const char* pattern) {
  if (static_cast<uint8_t>(pattern[0]) < kRuneSelf) {
    return std::strstr(s, pattern);
  }
  Rune first;
  DecodeRune(&first, pattern);
  const size_t pattern_length = std::strlen(pattern);
  for (;;) {
    s = UTF8FindRune(s, first);
    if (s == nullptr) return nullptr;
    // The rune search only finds candidates; the whole pattern is then compared byte for byte.
    if (std::strncmp(s, pattern, pattern_length) == 0) return s;
    // Past the character found here, which need not be as long as the
    // pattern's first: U+FFFD also stands for one undecodable byte.
    Rune found;
    s += DecodeRune(&found, s);
  }
}

char* UTF8CopyBounded(char* to, char* end, const char* from) {
  if (to >= end) return to;
  for (char* p = to; p < end; ++p, ++from) {
    *p = *from;
    if (*p == '\0') return p;
  }
  // Cut before the character at the second-to-last byte.
  char* cut = end - to >= 2 ? end - 2 : to;
  while (cut > to && IsContinuationByte(static_cast<uint8_t>(*cut))) --cut;
  *cut = '\0';
  // With 4 bytes and the text "a" E4 B8 AD, the cut starts at B8 and walks back to E4, where the
  // NUL goes, leaving "a".
  return cut;
}

Rune* RuneStringAppend(Rune* s1, const Rune* s2) {
  RuneStringCopy(s1 + RuneStringLength(s1), s2);
  return s1;
}

Rune* RuneStringAppendN(Rune* s1, const Rune* s2, int32_t n) {
  if (n <= 0) return s1;
  Rune* to = s1 + RuneStringLength(s1);
  for (int32_t i = 0; i < n && *s2 != 0; ++i) *to++ = *s2++;
  *to = 0;
  return s1;
}

Rune* RuneStringCopy(Rune* destination, const Rune* source) {
  Rune* to = destination;
  while ((*to++ = *source++) != 0) {
  }
  return destination;
}

Rune* RuneStringCopyN(Rune* destination, const Rune* source, int32_t n) {
  int32_t i = 0;
  for (; i < n && source[i] != 0; ++i) destination[i] = source[i];
  // When `source` has n or more runes, no terminator is written.
  for (; i < n; ++i) destination[i] = 0;
  return destination;
}

Rune* RuneStringCopyBounded(Rune* destination, Rune* end, const Rune* source) {
  if (destination >= end) return destination;
  for (Rune* to = destination; to < end; ++to, ++source) {
    *to = *source;
    if (*to == 0) return to + 1;
  }
  // The buffer is full, so its last rune gives way to the terminator: with 3 places, "abcd"
  // becomes "ab".
  end[-1] = 0;
  return end - 1;
}

Rune* RuneStringDuplicate(const Rune* s) {
  const int32_t length = RuneStringLength(s);
  Rune* copy = new (std::nothrow) Rune[static_cast<size_t>(length) + 1];
  if (copy != nullptr) RuneStringCopy(copy, s);
  return copy;
}

int32_t RuneStringLength(const Rune* s) {
  int32_t length = 0;
  while (s[length] != 0) ++length;
  return length;
}

int RuneStringCompare(const Rune* a, const Rune* b) {
  for (;; ++a, ++b) {
    // This is checked before the end, so a string that ends first sorts below a continuation with
    // a positive rune and above one with a negative rune.
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

int RuneStringCompareN(const Rune* a, const Rune* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

const Rune* RuneStringFind(const Rune* s, Rune rune) {
  for (;; ++s) {
    // Matching before the end test makes a search for 0 return the terminator.
    if (*s == rune) return s;
    if (*s == 0) return nullptr;
  }
}

const Rune* RuneStringFindLast(const Rune* s, Rune rune) {
  const Rune* last = nullptr;
  for (;; ++s) {
    if (*s == rune) last = s;
    if (*s == 0) return last;
  }
}

const Rune* RuneStringFindString(const Rune* s1, const Rune* s2) {
  const int32_t length = RuneStringLength(s2);
  if (length == 0) return s1;
  for (; (s1 = RuneStringFind(s1, s2[0])) != nullptr; ++s1) {
    if (RuneStringCompareN(s1, s2, length) == 0) return s1;
  }
  return nullptr;
}
