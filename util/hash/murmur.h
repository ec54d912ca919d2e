#ifndef PELKO_UTIL_HASH_MURMUR_H_
#define PELKO_UTIL_HASH_MURMUR_H_

// MurmurHash64A with a 64-bit seed, its streaming and 128-bit forms, and a
// two-word combiner. Values are fixed.

#include <cstddef>
#include <cstdint>
#include <utility>

uint64_t MurmurHash64(const char* s, size_t n, uint64_t seed);

// {MurmurHash64(s, n, seed[1]), a second word that also depends on seed[0]}.
std::pair<uint64_t, uint64_t> MurmurHash128WithSeed(const char* s, size_t n,
                                                    const uint64_t seed[2]);

uint64_t MurmurCombine64(uint64_t a, uint64_t b);

// MurmurHash64 of bytes that arrive in pieces. The total length enters the
// hash first, so it must be known up front:
//
//   MurmurHasher hasher;
//   hasher.Init(seed, head.size() + tail.size());
//   hasher.Update(head.data(), head.size());
//   hasher.Update(tail.data(), tail.size());
//   uint64_t hash = hasher.Finalize();  // MurmurHash64 of head + tail
class MurmurHasher {
 public:
  void Init(uint64_t seed, size_t total_length);
  void Update(const char* s, size_t n);
  // Mixes whole little-endian words into the hash.
  void MixWords(const uint64_t* words, size_t count);
  // The hash of the bytes so far; the state is unchanged.
  uint64_t Finalize() const;

 private:
  void MixBytes(const char* s, size_t count);

  uint64_t hash_ = 0;
  uint64_t pending_ = 0;  // bytes since the last whole word, low byte first
  int32_t pending_count_ = 0;
};

#endif  // PELKO_UTIL_HASH_MURMUR_H_
