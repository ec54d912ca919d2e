#include "util/hash/string_hash.h"

#include "util/hash/farmhash.h"
#include "util/hash/hash_internal.h"

namespace {

// The library's own tweak on the published hashes.
constexpr uint64_t kTweak = 0x5b;

}  // namespace

uint64_t StringHash64(const char* s, size_t n) {
  return farmhash::XoHash64(s, n) ^ kTweak;
}

uint64_t StringHash64WithSeed(const char* s, size_t n, uint64_t seed) {
  return StringHash64WithSeeds(s, n, 0x9ae16a3b2f90404f, seed);
}

uint64_t StringHash64WithSeeds(const char* s, size_t n, uint64_t seed0,
                               uint64_t seed1) {
  return farmhash::NaHash64WithSeeds(s, n, seed0, seed1 + kTweak);
}

uint32_t StringHash32(const char* s, size_t n) {
  return farmhash::MkHash32(s, n) ^ static_cast<uint32_t>(kTweak);
}

uint32_t StringHash32WithSeed(const char* s, size_t n, uint32_t seed) {
  return farmhash::MkHash32WithSeed(s, n,
                                    seed - static_cast<uint32_t>(kTweak));
}

Hash128 StringHash128(const char* s, size_t n) {
  return StringHash128WithSeed(s, n, {555, 6});
}

Hash128 StringHash128WithSeed(const char* s, size_t n, Hash128 seed) {
  return farmhash::CityHash128WithSeed(s, n, seed);
}
