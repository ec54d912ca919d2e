/*
 * Implements the Murmur entry points: the one-shot 64-bit hash and a 128-bit form that runs the
 * same word loop while xoring every intermediate state into a second word. Also defines a two-word
 * combiner and MurmurHasher, which keeps up to 7 bytes pending between Update calls so that words
 * are mixed exactly as the one-shot hash would mix them.
 */
#include "util/hash/murmur.h"

#include "util/hash/hash_internal.h"
#include "util/hash/murmur_internal.h"

using murmur_internal::Finish;
using murmur_internal::kMul;
using murmur_internal::LoadTail;
using murmur_internal::MixWord;

uint64_t MurmurHash64(const char* s, size_t n, uint64_t seed) {
  return murmur_internal::Hash64(s, n, seed);
}

std::pair<uint64_t, uint64_t> MurmurHash128WithSeed(const char* s, size_t n,
                                                    const uint64_t seed[2]) {
  uint64_t h = seed[1] ^ (n * kMul);
  uint64_t g = seed[0];
  // Rounds n down to whole words: n=13 gives 8, leaving a 5-byte tail.
  const char* const end = s + (n & ~size_t{7});
  for (; s != end; s += 8) {
    h = MixWord(h, hash_internal::Fetch64(s));
    g ^= h;
  }
  if ((n & 7) != 0) {
    h = (h ^ LoadTail(s, n & 7)) * kMul;
    g ^= h;
  }
  const uint64_t d = (h ^ (h >> 47)) * kMul;
  constexpr uint64_t kGolden = 0x9e3779b97f4a7835;
  const uint64_t t = (d ^ g) * kGolden;
  return {d ^ (d >> 47), (t ^ (t >> 47)) * kGolden};
}

uint64_t MurmurCombine64(uint64_t a, uint64_t b) {
  const uint64_t x = a * kMul + b * 0x0228876a7198b743;
  return x + ((~x) >> 47);
}

void MurmurHasher::Init(uint64_t seed, size_t total_length) {
  hash_ = seed ^ (total_length * kMul);
  pending_ = 0;
  pending_count_ = 0;
}

void MurmurHasher::Update(const char* s, size_t n) {
  const size_t count = static_cast<size_t>(pending_count_);
  // Up to 7 bytes wait unmixed; with 3 pending and n=4, all 7 wait.
  if (count + n <= 7) {
    pending_ |= LoadTail(s, n) << (8 * count);
    pending_count_ += static_cast<int32_t>(n);
    return;
  }
  if (count > 0) {
    // Completes the pending word from the new bytes: with 5 pending and n=10, 3 bytes fill it and
    // the other 7 become the new pending bytes.
    const size_t fill = 8 - count;
    hash_ = MixWord(hash_, pending_ | (LoadTail(s, fill) << (8 * count)));
    s += fill;
    n -= fill;
  }
  const size_t whole = n & ~size_t{7};
  MixBytes(s, whole);
  pending_ = LoadTail(s + whole, n - whole);
  pending_count_ = static_cast<int32_t>(n - whole);
}

void MurmurHasher::MixWords(const uint64_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) hash_ = MixWord(hash_, words[i]);
}

void MurmurHasher::MixBytes(const char* s, size_t count) {
  for (const char* end = s + count; s != end; s += 8) {
    hash_ = MixWord(hash_, hash_internal::Fetch64(s));
  }
}

uint64_t MurmurHasher::Finalize() const {
  uint64_t h = hash_;
  // Pending bytes are mixed only into a local copy of hash_, so Finalize can be repeated.
  if (pending_count_ != 0) h = (h ^ pending_) * kMul;
  return Finish(h);
}
