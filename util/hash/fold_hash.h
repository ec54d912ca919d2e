#ifndef PELKO_UTIL_HASH_FOLD_HASH_H_
#define PELKO_UTIL_HASH_FOLD_HASH_H_

// Seeded block-fold hashes of byte strings and the 64-bit `Fingerprint`
// made of two of them. An empty input hashes to its seed. Their values are
// fixed: stored checksums depend on them.

#include <cstddef>
#include <cstdint>

uint32_t Hash32StringWithSeed(const char* s, size_t n, uint32_t seed);
uint64_t Hash64StringWithSeed(const char* s, size_t n, uint64_t seed);

// Never 0 or 1.
uint64_t Fingerprint(const char* s, size_t n);

#endif  // PELKO_UTIL_HASH_FOLD_HASH_H_
