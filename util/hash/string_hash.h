#ifndef PELKO_UTIL_HASH_STRING_HASH_H_
#define PELKO_UTIL_HASH_STRING_HASH_H_

// The library's general-purpose hashes of byte strings: 32-, 64- and
// 128-bit, with and without seeds. Their values are fixed: stored data and
// the hash containers of the runtime depend on them.

#include <cstddef>
#include <cstdint>
#include <utility>

// A 128-bit hash or seed as {low, high}.
using Hash128 = std::pair<uint64_t, uint64_t>;

uint64_t StringHash64(const char* s, size_t n);
uint64_t StringHash64WithSeed(const char* s, size_t n, uint64_t seed);
uint64_t StringHash64WithSeeds(const char* s, size_t n, uint64_t seed0,
                               uint64_t seed1);

uint32_t StringHash32(const char* s, size_t n);
uint32_t StringHash32WithSeed(const char* s, size_t n, uint32_t seed);

Hash128 StringHash128(const char* s, size_t n);
Hash128 StringHash128WithSeed(const char* s, size_t n, Hash128 seed);

#endif  // PELKO_UTIL_HASH_STRING_HASH_H_
