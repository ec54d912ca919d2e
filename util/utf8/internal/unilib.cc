/*
 * Checks byte strings for UTF-8 validity, measures their valid prefixes, and repairs them by
 * overwriting each byte where validity fails with a printable ASCII character. Structural validity
 * is decoded by hand in StructurallyValidUTF8Length. Interchange validity goes through GenericScan
 * with the interchange table, and 7-bit interchange ASCII is tested eight bytes at a time. The
 * pointer-and-length forms go through View, so a negative length acts as empty text. Each repair
 * first copies into the destination, then runs RepairInPlace with one of the two prefix-length
 * functions, keeping the length unchanged. The last helpers cut text only at whole characters.
 */
#include "util/utf8/internal/unilib.h"

#include <cstddef>
#include <cstring>

#include "base/logging.h"
#include "util/utf8/internal/utf8_bytes.h"
#include "util/utf8/internal/utf8_validity_tables.h"
#include "util/utf8/internal/utf8statetable.h"
#include "util/utf8/rune.h"

namespace {

constexpr char kFile[] = "util/utf8/internal/unilib";

using utf8_internal::IsContinuationByte;
using utf8_internal::kInterchangeValidTable;
using utf8_internal::SequenceLengthByNibble;

absl::string_view View(const char* text, int32_t length) {
  // A negative length gives an empty view instead of a huge size_t.
  return {text, length > 0 ? static_cast<size_t>(length) : 0};
}

int32_t InterchangeScan(absl::string_view text) {
  int32_t consumed;
  // The length of the valid prefix comes back through `consumed`.
  GenericScan(kInterchangeValidTable, text, &consumed);
  return consumed;
}

// Overwrites with `replace_char` each byte of `text` at which the valid
// prefix that `valid_length` measures ends.
template <typename ValidLength>
void RepairInPlace(char* text, int32_t length, char replace_char,
                   ValidLength valid_length) {
  int32_t position = 0;
  while (position < length) {
    // Skips the valid run from `position`, replaces the one byte where it stopped, and resumes
    // after it. "a\xFFb" becomes "a", the replacement character, "b". A cut multi-byte sequence is
    // replaced one byte at a time, since a continuation byte cannot start a valid run.
    position += valid_length(View(text + position, length - position));
    if (position >= length) break;
    text[position++] = replace_char;
  }
}

// The checks of the buffer forms of repair, then the copy.
void CheckAndCopy(const char* src, int32_t src_bytes, char replace_char,
                  char* dst, int32_t dst_bytes) {
  // Fatal when the destination is smaller than the source or the replacement is not in 0x20 to
  // 0x7E. Such a character passes both the structural and the interchange checks.
  BASE_CHECK_GE(kFile, dst_bytes, src_bytes);
  BASE_CHECK(kFile, replace_char >= 0x20 && replace_char <= 0x7E);
  // memmove allows the source and destination to overlap. When they are the same, no copy is
  // needed.
  if (dst != src && src_bytes > 0) std::memmove(dst, src, src_bytes);
}

bool Is7BitInterchangeByte(uint8_t byte) {
  // Printable ASCII plus tab, line feed, form feed and carriage return.
  return (byte >= 0x20 && byte < 0x7F) || byte == 0x09 || byte == 0x0A ||
         byte == 0x0C || byte == 0x0D;
}

}  // namespace

bool IsStructurallyValidUTF8(const char* text, int32_t length) {
  return IsStructurallyValidUTF8(View(text, length));
}

bool IsStructurallyValidUTF8(absl::string_view text) {
  return static_cast<size_t>(StructurallyValidUTF8Length(text)) == text.size();
}

bool IsStructurallyValidUTF8Cord(const absl::Cord& cord) {
  // Bytes after the valid prefix so far: a character cut by a chunk end.
  std::string carry;
  for (absl::string_view chunk : cord.Chunks()) {
    absl::string_view examined = chunk;
    if (!carry.empty()) {
      carry.append(chunk.data(), chunk.size());
      examined = carry;
    }
    const auto valid =
        static_cast<size_t>(StructurallyValidUTF8Length(examined));
    // A character is at most four bytes, so a chunk end can leave at most three of them pending.
    // More bytes left over means the invalid byte is not just cut by the chunk end.
    if (examined.size() - valid > 3) return false;
    // The pending bytes are judged again with the next chunk appended. After the last chunk any
    // that remain make the text invalid.
    carry = std::string(examined.substr(valid));
  }
  return carry.empty();
}

// The same length as GenericScanSkipAscii with the structural table gives,
// decoded by hand: a character at a time costs no chain of table loads,
// which keeps text in other scripts near the speed of ASCII.
int32_t StructurallyValidUTF8Length(absl::string_view text) {
  const auto* const start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = start + text.size();
  const uint8_t* p = start;
  while (p < end) {
    // ASCII 16 bytes at a time.
    while (end - p >= 16) {
      uint64_t words[2];
      // memcpy reads the 16 bytes without any alignment requirement.
      std::memcpy(words, p, sizeof(words));
      // Any byte with its top bit set stops the fast loop, and the byte-wise decoding below takes
      // over.
      if (((words[0] | words[1]) & 0x8080808080808080u) != 0) break;
      p += 16;
    }
    if (p == end) break;
    const uint8_t first = *p;
    if (first < 0x80) {
      ++p;
      continue;
    }
    const std::ptrdiff_t left = end - p;
    // C0 and C1 would only start overlong forms. Other bytes 80 to BF cannot lead a character at
    // all, and like F5 to FF they reach the final break.
    if (first >= 0xC2 && first <= 0xDF) {
      // Breaking leaves `p` at the lead byte, so "ab\xC3" measures 2.
      if (left < 2 || !IsContinuationByte(p[1])) break;
      p += 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
      // No overlong forms (E0 80-9F) and no surrogates (ED A0-BF).
      const uint8_t low = first == 0xE0 ? 0xA0 : 0x80;
      const uint8_t high = first == 0xED ? 0x9F : 0xBF;
      if (left < 3 || p[1] < low || p[1] > high || !IsContinuationByte(p[2]))
        break;
      p += 3;
    } else if (first >= 0xF0 && first <= 0xF4) {
      // No overlong forms (F0 80-8F), nothing above U+10FFFF (F4 90-BF).
      const uint8_t low = first == 0xF0 ? 0x90 : 0x80;
      const uint8_t high = first == 0xF4 ? 0x8F : 0xBF;
      if (left < 4 || p[1] < low || p[1] > high || !IsContinuationByte(p[2]) ||
          !IsContinuationByte(p[3])) {
        break;
      }
      p += 4;
    } else {
      break;
    }
  }
  return static_cast<int32_t>(p - start);
}

int32_t StructurallyValidUTF8Length(const char* text, int32_t length) {
  return StructurallyValidUTF8Length(View(text, length));
}

char* ReplaceInvalidUTF8Bytes(absl::string_view source, char* destination,
                              char replace_char) {
  // `destination` must hold source.size() bytes.
  if (destination != source.data() && !source.empty()) {
    std::memmove(destination, source.data(), source.size());
  }
  RepairInPlace(
      destination, static_cast<int32_t>(source.size()), replace_char,
      [](absl::string_view rest) { return StructurallyValidUTF8Length(rest); });
  return destination;
}

int32_t ToStructurallyValidUTF8(const char* source, int32_t source_bytes,
                                char replace_char, char* destination,
                                int32_t destination_bytes) {
  CheckAndCopy(source, source_bytes, replace_char, destination,
               destination_bytes);
  // The repair runs on the copy in `destination`, over `source_bytes` bytes.
  ReplaceInvalidUTF8Bytes(View(destination, source_bytes), destination,
                          replace_char);
  return source_bytes;
}

std::string ToStructurallyValidUTF8String(const char* text, int32_t length,
                                          char replace_char) {
  // Sized through View, so a negative length gives an empty string.
  std::string repaired(View(text, length).size(), '\0');
  ToStructurallyValidUTF8(text, length, replace_char, repaired.data(), length);
  return repaired;
}

void ToStructurallyValidUTF8InPlace(std::string* text, char replace_char) {
  // A null pointer or empty string is left as it is.
  if (text == nullptr || text->empty()) return;
  const auto length = static_cast<int32_t>(text->size());
  ToStructurallyValidUTF8(text->data(), length, replace_char, text->data(),
                          length);
}

absl::string_view ToStructurallyValidUTF8View(absl::string_view source,
                                              std::string* storage,
                                              char replace_char) {
  const auto valid = static_cast<size_t>(StructurallyValidUTF8Length(source));
  // Valid input is returned as given, with nothing copied. Otherwise the result points into
  // `*storage` and lasts only while `*storage` is unchanged.
  if (valid == source.size()) return source;
  storage->assign(source.data(), source.size());
  // The valid prefix needs no repair.
  char* rest = storage->data() + valid;
  const auto rest_bytes = static_cast<int32_t>(source.size() - valid);
  // Repair starts at the first invalid byte.
  ToStructurallyValidUTF8(rest, rest_bytes, replace_char, rest, rest_bytes);
  return *storage;
}

bool IsInterchangeValidUTF8(absl::string_view text) {
  return static_cast<size_t>(InterchangeScan(text)) == text.size();
}

bool IsInterchangeValidUTF8(const char* text, int32_t length) {
  return IsInterchangeValidUTF8(View(text, length));
}

int32_t InterchangeValidUTF8Length(absl::string_view text) {
  return InterchangeScan(text);
}

int32_t InterchangeValidUTF8Length(const char* text, int32_t length) {
  return InterchangeScan(View(text, length));
}

int32_t ToInterchangeValidUTF8(const char* source, int32_t source_bytes,
                               char replace_char, char* destination,
                               int32_t destination_bytes) {
  CheckAndCopy(source, source_bytes, replace_char, destination,
               destination_bytes);
  // The interchange scan measures each valid run, so control characters, noncharacters and other
  // bytes that scan rejects are replaced as well.
  RepairInPlace(destination, source_bytes, replace_char, InterchangeScan);
  return source_bytes;
}

std::string ToInterchangeValidUTF8String(const char* text, int32_t length,
                                         char replace_char) {
  return ToInterchangeValidUTF8String(View(text, length), replace_char);
}

std::string ToInterchangeValidUTF8String(absl::string_view text,
                                         char replace_char) {
  std::string repaired(text.size(), '\0');
  const auto length = static_cast<int32_t>(text.size());
  ToInterchangeValidUTF8(text.data(), length, replace_char, repaired.data(),
                         length);
  return repaired;
}

void ToInterchangeValidUTF8InPlace(std::string* text, char replace_char) {
  if (text == nullptr || text->empty()) return;
  const auto length = static_cast<int32_t>(text->size());
  ToInterchangeValidUTF8(text->data(), length, replace_char, text->data(),
                         length);
}

bool IsInterchangeValid7BitAscii(const char* text, int32_t length) {
  return InterchangeValid7BitAsciiLength(text, length) == length;
}

bool IsInterchangeValid7BitAscii(absl::string_view text) {
  return static_cast<size_t>(InterchangeValid7BitAsciiLength(text)) ==
         text.size();
}

int32_t InterchangeValid7BitAsciiLength(const char* text, int32_t length) {
  const auto* const start = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* p = start;
  const uint8_t* const end = start + (length > 0 ? length : 0);
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    // Every byte in 0x20 to 0x7E: neither b - 0x20 nor b + 1 reaches bit 7.
    if (((word - 0x2020202020202020u) | (word + 0x0101010101010101u)) &
        0x8080808080808080u) {
      for (int i = 0; i < 8; ++i) {
        if (!Is7BitInterchangeByte(p[i])) {
          return static_cast<int32_t>(p + i - start);
        }
      }
    }
    p += 8;
  }
  while (p < end && Is7BitInterchangeByte(*p)) ++p;
  return static_cast<int32_t>(p - start);
}

int32_t InterchangeValid7BitAsciiLength(absl::string_view text) {
  return InterchangeValid7BitAsciiLength(text.data(),
                                         static_cast<int32_t>(text.size()));
}

bool IsInterchangeValidLatin1(const char* text, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    // Bytes 0xA0 to 0xFF pass; 0x7F to 0x9F and the control bytes other than the four fail.
    if (!Is7BitInterchangeByte(byte) && byte < 0xA0) return false;
  }
  return true;
}

bool IsInterchangeValidCodePoint(int32_t c) {
  if (c < 0) return false;
  // Only tab, line feed, form feed and carriage return are allowed among the C0 controls.
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
  if (c < 0x7F) return true;
  if (c <= 0x9F) return false;
  if (c < 0xD800) return true;
  if (c <= 0xDFFF || c > kMaxRune) return false;
  // FDD0 to FDEF are noncharacters.
  if (c < 0xFDD0) return true;
  if (c <= 0xFDEF) return false;
  // This rejects every code point ending in FFFE or FFFF, so 0x1FFFF & 0xFFFE = 0xFFFE and 0x1FFFF
  // fails.
  return (c & 0xFFFE) != 0xFFFE;
}

bool StartsWithValidScalar(absl::string_view text) {
  if (text.empty()) return false;
  Rune rune;
  int used;
  if (!DecodeRuneChecked(text.data(), static_cast<int32_t>(text.size()), &rune,
                         &used)) {
    return false;
  }
  // Surrogates and values above kMaxRune are rejected after decoding.
  return rune < 0xD800 || (rune >= 0xE000 && rune <= kMaxRune);
}

void TrimToWholeUTF8Chars(absl::string_view* text) {
  if (text->empty()) return;
  // A first byte that is not a continuation byte and an ASCII last byte mean there is nothing to
  // cut.
  if (!IsContinuationByte(text->front()) &&
      static_cast<uint8_t>(text->back()) < 0x80) {
    return;
  }
  size_t last = text->size();
  while (last > 0 && IsContinuationByte((*text)[last - 1])) --last;
  // Text made only of continuation bytes becomes empty.
  if (last == 0) {
    *text = text->substr(0, 0);
    return;
  }
  const size_t first_byte = last - 1;
  const size_t character_end =
      first_byte + SequenceLengthByNibble((*text)[first_byte]);
  // If the last character runs past the end, it is dropped from its lead on. Otherwise the text
  // ends right after it. "ab\xE4\xB8" has its lead at 2 with length 3, ending at 5 > 4, so it
  // becomes "ab".
  text->remove_suffix(text->size() - (character_end > text->size()
                                          ? first_byte
                                          : character_end));
  size_t leading = 0;
  // Continuation bytes at the front belong to no character in the view and are dropped.
  while (leading < text->size() && IsContinuationByte((*text)[leading])) {
    ++leading;
  }
  text->remove_prefix(leading);
}

int32_t UTF8CutPosition(const char* text, int32_t position) {
  if (position <= 0) return 0;
  // An ASCII byte just before `position` means `position` is already a character boundary.
  if (static_cast<uint8_t>(text[position - 1]) < 0x80) return position;
  int32_t first = position - 1;
  while (first >= 0 && IsContinuationByte(text[first])) --first;
  if (first < 0) return 0;
  const int32_t character_end = first + SequenceLengthByNibble(text[first]);
  // With "a" and a three-byte sequence, position 3 finds the lead at 1 with end 4 > 3 and returns
  // 1. A character that ends at or before `position` returns that end.
  return character_end > position ? first : character_end;
}

bool SameFirstUTF8Char(const char* a, const char* b) {
  // Compares as many bytes as a's lead byte claims. strncmp also stops at a NUL byte in either
  // string.
  return std::strncmp(a, b, SequenceLengthByNibble(a[0])) == 0;
}
