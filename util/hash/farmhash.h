#ifndef PELKO_UTIL_HASH_FARMHASH_H_
#define PELKO_UTIL_HASH_FARMHASH_H_

// The published FarmHash 1.1 and CityHash 1.1 functions the string hashes
// are built on, unchanged, including their dispatch by length. Callers use
// util/hash/string_hash.h; these are its building blocks.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace farmhash {

// farmhashna::Hash64 and Hash64WithSeeds.
uint64_t NaHash64(const char* s, size_t n);
uint64_t NaHash64WithSeeds(const char* s, size_t n, uint64_t seed0,
                           uint64_t seed1);

// farmhashuo::Hash64WithSeeds.
uint64_t UoHash64WithSeeds(const char* s, size_t n, uint64_t seed0,
                           uint64_t seed1);

// farmhashxo::Hash64.
uint64_t XoHash64(const char* s, size_t n);

// farmhashmk::Hash32 and Hash32WithSeed.
uint32_t MkHash32(const char* s, size_t n);
uint32_t MkHash32WithSeed(const char* s, size_t n, uint32_t seed);

// CityHash128WithSeed; pairs are {low, high}.
std::pair<uint64_t, uint64_t> CityHash128WithSeed(
    const char* s, size_t n, std::pair<uint64_t, uint64_t> seed);

}  // namespace farmhash

#endif  // PELKO_UTIL_HASH_FARMHASH_H_
