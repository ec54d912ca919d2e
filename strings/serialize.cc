/*
 * Maps signed integers and IEEE floats to fixed-width big-endian byte strings whose unsigned byte
 * order matches numeric order, and back. Each encoder first turns the value into an unsigned
 * pattern: integers flip the top bit, descending forms encode the complement, and floats get a
 * sign-dependent mapping. The pattern is then written most significant byte first. Decoders check
 * the key width with BASE_CHECK_EQ, reassemble the pattern and undo the mapping.
 */
#include "strings/serialize.h"

#include <cstring>
#include <type_traits>

#include "base/logging.h"

namespace {

// This tag is passed to every width check and appears at the start of the fatal message.
constexpr char kFile[] = "strings/serialize";

using ui32 = std::uint32_t;
using ui64 = std::uint64_t;

// This is the sign-position bit, for example 0x80000000 for 32 bits.
template <typename Unsigned>
constexpr Unsigned kTopBit = Unsigned{1} << (sizeof(Unsigned) * 8 - 1);

template <typename Unsigned>
void WriteBigEndian(Unsigned bits, std::string* key) {
  // Resizing to the exact width drops any longer earlier contents, and the loop then overwrites
  // every byte.
  key->resize(sizeof(Unsigned));
  // Bytes are filled from the last index backward, one low byte per step, so 0x80000001 becomes 80
  // 00 00 01.
  for (int i = sizeof(Unsigned) - 1; i >= 0; --i, bits >>= 8) {
    (*key)[static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
  }
}

template <typename Unsigned>
std::string BigEndian(Unsigned bits) {
  std::string key;
  WriteBigEndian(bits, &key);
  return key;
}

// Reads a key the caller has checked to be sizeof(Unsigned) bytes.
template <typename Unsigned>
Unsigned ReadBigEndian(std::string_view key) {
  Unsigned bits = 0;
  // The cast to unsigned char stops bytes above 0x7F from sign-extending over the bits already
  // gathered.
  for (char c : key)
    bits = static_cast<Unsigned>((bits << 8) | static_cast<unsigned char>(c));
  return bits;
}

ui32 ReadKey32(std::string_view key) {
  // The width is checked before reading, so a short or long key never yields a value.
  BASE_CHECK_EQ(kFile, key.size(), sizeof(ui32));
  return ReadBigEndian<ui32>(key);
}

ui64 ReadKey64(std::string_view key) {
  BASE_CHECK_EQ(kFile, key.size(), sizeof(ui64));
  return ReadBigEndian<ui64>(key);
}

// Floating keys: positive patterns above the top bit, negative ones below,
// by decreasing magnitude.
template <typename Unsigned, typename Float>
Unsigned FloatingKeyBits(Float value) {
  static_assert(sizeof(Unsigned) == sizeof(Float));
  Unsigned bits;
  std::memcpy(&bits, &value, sizeof(bits));
  // Positive patterns gain the top bit and so sort above every negative. Negative patterns are
  // negated, so a larger magnitude gives a smaller key: -1.0, whose pattern is bff0…, becomes
  // 4010…. -0.0 is the top bit alone, and negating it leaves 8000…, the same key as +0.0.
  return (bits & kTopBit<Unsigned>) == 0 ? bits | kTopBit<Unsigned>
                                         : static_cast<Unsigned>(0 - bits);
}

template <typename Float, typename Unsigned>
Float FloatingFromKeyBits(Unsigned key_bits) {
  // This is the inverse mapping: keys with the top bit set are positive, so that bit is cleared;
  // others are negated back. Key 8000… decodes as +0.0.
  const Unsigned bits = (key_bits & kTopBit<Unsigned>) != 0
                            ? key_bits & ~kTopBit<Unsigned>
                            : static_cast<Unsigned>(0 - key_bits);
  Float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

}  // namespace

void EncodeInt32Key(std::int32_t value, std::string* key) {
  // The XOR makes INT32_MIN the key 00000000, -1 the key 7fffffff and 0 the key 80000000.
  WriteBigEndian(static_cast<ui32>(value) ^ kTopBit<ui32>, key);
}
std::string EncodeInt32Key(std::int32_t value) {
  return BigEndian(static_cast<ui32>(value) ^ kTopBit<ui32>);
}
std::int32_t DecodeInt32Key(std::string_view key) {
  return static_cast<std::int32_t>(ReadKey32(key) ^ kTopBit<ui32>);
}

void EncodeInt32KeyDescending(std::int32_t value, std::string* key) {
  // ~v equals -v-1, which strictly reverses the order and cannot overflow even at INT32_MIN.
  EncodeInt32Key(~value, key);
}
std::string EncodeInt32KeyDescending(std::int32_t value) {
  return EncodeInt32Key(~value);
}
std::int32_t DecodeInt32KeyDescending(std::string_view key) {
  // XOR with ~topbit flips the top bit and then complements everything in one step, undoing both
  // the encoding and the `~`.
  return static_cast<std::int32_t>(ReadKey32(key) ^ ~kTopBit<ui32>);
}

void EncodeInt64Key(std::int64_t value, std::string* key) {
  WriteBigEndian(static_cast<ui64>(value) ^ kTopBit<ui64>, key);
}
std::string EncodeInt64Key(std::int64_t value) {
  return BigEndian(static_cast<ui64>(value) ^ kTopBit<ui64>);
}
std::int64_t DecodeInt64Key(std::string_view key) {
  return static_cast<std::int64_t>(ReadKey64(key) ^ kTopBit<ui64>);
}

void EncodeInt64KeyDescending(std::int64_t value, std::string* key) {
  EncodeInt64Key(~value, key);
}
std::string EncodeInt64KeyDescending(std::int64_t value) {
  return EncodeInt64Key(~value);
}
std::int64_t DecodeInt64KeyDescending(std::string_view key) {
  return static_cast<std::int64_t>(ReadKey64(key) ^ ~kTopBit<ui64>);
}

void EncodeDoubleKey(double value, std::string* key) {
  WriteBigEndian(FloatingKeyBits<ui64>(value), key);
}
std::string EncodeDoubleKey(double value) {
  return BigEndian(FloatingKeyBits<ui64>(value));
}
double DecodeDoubleKey(std::string_view key) {
  return FloatingFromKeyBits<double>(ReadKey64(key));
}

void EncodeFloatKey(float value, std::string* key) {
  WriteBigEndian(FloatingKeyBits<ui32>(value), key);
}
std::string EncodeFloatKey(float value) {
  return BigEndian(FloatingKeyBits<ui32>(value));
}
float DecodeFloatKey(std::string_view key) {
  return FloatingFromKeyBits<float>(ReadKey32(key));
}
