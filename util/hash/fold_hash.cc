/*
 * Binds the block-fold template to its 32- and 64-bit widths, and makes a 64-bit fingerprint from
 * two 32-bit hashes of the same bytes under different seeds.
 */
#include "util/hash/fold_hash.h"

#include "util/hash/fold_hash_internal.h"

uint32_t Hash32StringWithSeed(const char* s, size_t n, uint32_t seed) {
  return fold_hash_internal::Hash<fold_hash_internal::Width32>(s, n, seed);
}

uint64_t Hash64StringWithSeed(const char* s, size_t n, uint64_t seed) {
  return fold_hash_internal::Hash<fold_hash_internal::Width64>(s, n, seed);
}

uint64_t Fingerprint(const char* s, size_t n) {
  const uint64_t hi = Hash32StringWithSeed(s, n, 0xabc);
  const uint64_t lo = Hash32StringWithSeed(s, n, 0xdef);
  // Empty input gives 0x00000ABC00000DEF, since each hash of nothing is its seed.
  uint64_t result = (hi << 32) | lo;
  // 0 and 1 are reserved for callers' sentinels.
  if (result <= 1) result ^= 0x130f9bef94a0a928;
  return result;
}
