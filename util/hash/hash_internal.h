#ifndef PELKO_UTIL_HASH_HASH_INTERNAL_H_
#define PELKO_UTIL_HASH_HASH_INTERNAL_H_

// Word reads and mixing steps shared by the string hashes. Words are read
// little-endian from unaligned positions.

#include <cstdint>
#include <utility>

#include "absl/base/internal/endian.h"

namespace hash_internal {

inline uint64_t Fetch64(const char* p) {
  return absl::little_endian::Load64(p);
}
inline uint32_t Fetch32(const char* p) {
  return absl::little_endian::Load32(p);
}

// Right rotations, as the published hashes define them; `shift` in 1..63.
inline uint64_t Rotate64(uint64_t v, int shift) {
  return (v >> shift) | (v << (64 - shift));
}
inline uint32_t Rotate32(uint32_t v, int shift) {
  return shift == 0 ? v : (v >> shift) | (v << (32 - shift));
}

inline uint64_t ShiftMix(uint64_t v) { return v ^ (v >> 47); }

constexpr uint64_t kMul = 0x9ddfea08eb382d69;

// The 128-to-64-bit mix.
inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul = kMul) {
  uint64_t a = (u ^ v) * mul;
  a ^= a >> 47;
  uint64_t b = (v ^ a) * mul;
  b ^= b >> 47;
  return b * mul;
}

// The 32-byte step of the 64-bit hashes over words w, x, y, z.
inline std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(
    uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a, uint64_t b) {
  a += w;
  b = Rotate64(b + a + z, 21);
  const uint64_t c = a;
  a += x;
  a += y;
  b += Rotate64(a, 44);
  return {a + z, b + c};
}
inline std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(const char* s,
                                                            uint64_t a,
                                                            uint64_t b) {
  return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16),
                                Fetch64(s + 24), a, b);
}

}  // namespace hash_internal

#endif  // PELKO_UTIL_HASH_HASH_INTERNAL_H_
