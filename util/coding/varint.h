#ifndef PELKO_UTIL_CODING_VARINT_H_
#define PELKO_UTIL_CODING_VARINT_H_

// Varints: unsigned integers in little-endian base 128, seven value bits per
// byte, least significant group first, the top bit set on every byte but the
// last. A varint32 takes 1 to 5 bytes (the fifth at most 15), a varint64 1 to
// 10 (the tenth at most 1).
//
// A two-value varint packs a pair (a, b) into one varint by interleaving
// their hexadecimal digits: digit 2k of the merged integer is digit k of a,
// digit 2k + 1 is digit k of b. Small pairs take one byte.
//
// Parsers return the position after the varint, or null on bad input (an
// exhausted range, an over-long varint, a last byte above its bound); they
// write their outputs only on success. Nothing here logs or aborts.

#include <cstdint>
#include <string>
#include <utility>

#include "absl/numeric/bits.h"

// The bytes the varint of `value` takes.
inline int VarintLength32(uint32_t value) {
  const int log2 = 31 - absl::countl_zero(value | 1);
  return (log2 * 9 + 73) >> 6;
}
inline int VarintLength64(uint64_t value) {
  const int log2 = 63 - absl::countl_zero(value | 1);
  return (log2 * 9 + 73) >> 6;
}

namespace varint_internal {

// Writes the varint of `value` (an unsigned integer type) at `p` and
// returns the position after it.
template <typename Value>
inline char* Encode(char* p, Value value) {
  while (value >= 0x80) {
    *p++ = static_cast<char>(static_cast<uint8_t>(value) | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<char>(static_cast<uint8_t>(value));
  return p;
}

}  // namespace varint_internal

// Write the varint of `value` at `p` (room for 5 or 10 bytes) and return the
// position after it.
inline char* EncodeVarint32(char* p, uint32_t value) {
  return varint_internal::Encode(p, value);
}
inline char* EncodeVarint64(char* p, uint64_t value) {
  return varint_internal::Encode(p, value);
}

// Append the varint of `value` to `*s`.
void AppendVarint32(std::string* s, uint32_t value);
void AppendVarint64(std::string* s, uint64_t value);

// Append the two-value varint of (a, b): up to 10 bytes for 32-bit values,
// up to 19 for 64-bit ones.
void AppendTwoVarint32(std::string* s, uint32_t a, uint32_t b);
void AppendTwoVarint64(std::string* s, uint64_t a, uint64_t b);

// The varint at `p`, whose first byte has its top bit set (callers take a
// first byte below 128 as the value themselves). Reads up to the last
// possible byte; no limit.
const char* ParseVarint32Slow(const char* p, uint32_t* value);
const char* ParseVarint64Slow(const char* p, uint64_t* value);
// As above; a null position and 0 on failure.
std::pair<const char*, uint64_t> ParseVarint64Slow(const char* p);

// Parse a varint that starts at `p` and never read at or after `limit`.
const char* ParseVarint64WithLimit(const char* p, const char* limit,
                                   uint64_t* value);

// Parse a two-value varint.
const char* ParseTwoVarint32(const char* p, uint32_t* a, uint32_t* b);
const char* ParseTwoVarint32WithLimit(const char* p, const char* limit,
                                      uint32_t* a, uint32_t* b);
const char* ParseTwoVarint64(const char* p, uint64_t* a, uint64_t* b);
const char* ParseTwoVarint64WithLimit(const char* p, const char* limit,
                                      uint64_t* a, uint64_t* b);

// The first byte of the varint that ends just before `p`, reading no byte
// before `base`; null when `p` does not follow a varint's last byte or the
// varint would be too long.
const char* SkipVarint32Backward(const char* p, const char* base);
const char* SkipVarint64Backward(const char* p, const char* base);

// The same, and the value of that varint; null also when its last byte is
// above its bound.
const char* ParseVarint32Backward(const char* p, const char* base,
                                  uint32_t* value);
const char* ParseVarint64Backward(const char* p, const char* base,
                                  uint64_t* value);

#endif  // PELKO_UTIL_CODING_VARINT_H_
