#ifndef PELKO_UTIL_UTF8_INTERNAL_UTF8_BYTES_H_
#define PELKO_UTIL_UTF8_INTERNAL_UTF8_BYTES_H_

// Byte-level facts of UTF-8 shared by the rune, validity, boundary and
// replacement code.

#include <cstdint>
#include <cstring>

namespace utf8_internal {

// 0x80 to 0xBF: a byte that cannot start a character.
inline bool IsContinuationByte(uint8_t byte) { return (byte & 0xC0) == 0x80; }
inline bool IsContinuationByte(char byte) {
  return IsContinuationByte(static_cast<uint8_t>(byte));
}

// The length of a character by the high nibble of its first byte: 0x0 to
// 0xB one byte (continuation bytes included), 0xC and 0xD two, 0xE three,
// 0xF four.
inline int SequenceLengthByNibble(uint8_t first) {
  constexpr int kLengths[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4};
  return kLengths[first >> 4];
}
inline int SequenceLengthByNibble(char first) {
  return SequenceLengthByNibble(static_cast<uint8_t>(first));
}

// Four bytes as one word, in the machine's order.
inline uint32_t LoadWord32(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof(word));
  return word;
}

}  // namespace utf8_internal

#endif  // PELKO_UTIL_UTF8_INTERNAL_UTF8_BYTES_H_
