#ifndef PELKO_UTIL_HASH_MURMUR_INTERNAL_H_
#define PELKO_UTIL_HASH_MURMUR_INTERNAL_H_

// The steps of MurmurHash64A, inline for the hashes built on it.

#include <cstddef>
#include <cstdint>

#include "absl/base/internal/endian.h"
#include "util/hash/hash_internal.h"

namespace murmur_internal {

inline constexpr uint64_t kMul = 0xc6a4a7935bd1e995;

inline uint64_t MixWord(uint64_t h, uint64_t k) {
  k *= kMul;
  k ^= k >> 47;
  k *= kMul;
  h ^= k;
  return h * kMul;
}

// The 0 to 7 bytes as a little-endian integer. Overlapping reads put each
// byte at its own position, so they combine by or.
inline uint64_t LoadTail(const char* s, size_t n) {
  if (n >= 4) {
    return uint64_t{absl::little_endian::Load32(s)} |
           uint64_t{absl::little_endian::Load32(s + n - 4)} << (8 * (n - 4));
  }
  if (n == 0) return 0;
  const auto byte = [s](size_t i) {
    return uint64_t{static_cast<uint8_t>(s[i])} << (8 * i);
  };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

inline uint64_t Finish(uint64_t h) {
  h ^= h >> 47;
  h *= kMul;
  return h ^ (h >> 47);
}

inline uint64_t Hash64(const char* s, size_t n, uint64_t seed) {
  uint64_t h = seed ^ (n * kMul);
  const char* const end = s + (n & ~size_t{7});
  for (; s != end; s += 8) h = MixWord(h, hash_internal::Fetch64(s));
  if ((n & 7) != 0) h = (h ^ LoadTail(s, n & 7)) * kMul;
  return Finish(h);
}

}  // namespace murmur_internal

#endif  // PELKO_UTIL_HASH_MURMUR_INTERNAL_H_
