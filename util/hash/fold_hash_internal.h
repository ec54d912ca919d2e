#ifndef PELKO_UTIL_HASH_FOLD_HASH_INTERNAL_H_
#define PELKO_UTIL_HASH_FOLD_HASH_INTERNAL_H_

// The block-fold Jenkins hashes, shared by the one-shot hashes and the
// streaming hashers. A block is folded into one word by multiplying through
// a table of primes, then mixed with Bob Jenkins' mix.

#include <cstddef>
#include <cstdint>

namespace fold_hash_internal {

// The sixteen smallest primes above 2^16 and above 2^32.
inline constexpr uint32_t kPrimes32[16] = {
    65537, 65539, 65543, 65551, 65557, 65563, 65579, 65581,
    65587, 65599, 65609, 65617, 65629, 65633, 65647, 65651};
inline constexpr uint64_t kPrimes64[16] = {
    4294967311u, 4294967357u, 4294967371u, 4294967377u,
    4294967387u, 4294967389u, 4294967459u, 4294967477u,
    4294967497u, 4294967513u, 4294967539u, 4294967543u,
    4294967549u, 4294967561u, 4294967563u, 4294967569u};

// Folds `n` bytes into a word starting from `c`, `Unit` bytes at a time
// little-endian (a final partial unit zero-padded at the top).
template <typename Word, size_t kUnit, const Word (&kPrimes)[16]>
Word Fold(Word c, const char* s, size_t n) {
  Word w = c;
  for (size_t k = 0; k * kUnit < n; ++k) {
    Word unit = 0;
    const size_t at = k * kUnit;
    for (size_t i = 0; i < kUnit && at + i < n; ++i) {
      unit |= static_cast<Word>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    }
    w = w * kPrimes[k % 16] ^ unit * kPrimes[(k + 8) % 16];
  }
  return w;
}

// Jenkins' 96-bit and 192-bit mixes.
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= b;
  a -= c;
  a ^= (c >> 13);
  b -= c;
  b -= a;
  b ^= (a << 8);
  c -= a;
  c -= b;
  c ^= (b >> 13);
  a -= b;
  a -= c;
  a ^= (c >> 12);
  b -= c;
  b -= a;
  b ^= (a << 16);
  c -= a;
  c -= b;
  c ^= (b >> 5);
  a -= b;
  a -= c;
  a ^= (c >> 3);
  b -= c;
  b -= a;
  b ^= (a << 10);
  c -= a;
  c -= b;
  c ^= (b >> 15);
}
inline void Mix(uint64_t& a, uint64_t& b, uint64_t& c) {
  a -= b;
  a -= c;
  a ^= (c >> 43);
  b -= c;
  b -= a;
  b ^= (a << 9);
  c -= a;
  c -= b;
  c ^= (b >> 8);
  a -= b;
  a -= c;
  a ^= (c >> 38);
  b -= c;
  b -= a;
  b ^= (a << 23);
  c -= a;
  c -= b;
  c ^= (b >> 5);
  a -= b;
  a -= c;
  a ^= (c >> 35);
  b -= c;
  b -= a;
  b ^= (a << 49);
  c -= a;
  c -= b;
  c ^= (b >> 11);
  a -= b;
  a -= c;
  a ^= (c >> 12);
  b -= c;
  b -= a;
  b ^= (a << 18);
  c -= a;
  c -= b;
  c ^= (b >> 22);
}

// The parameters of one width.
struct Width32 {
  using Word = uint32_t;
  static constexpr size_t kBlock = 12;
  static constexpr Word kInitialB = 0x12f905ff;
  static Word Fold(Word c, const char* s, size_t n) {
    return fold_hash_internal::Fold<Word, 2, kPrimes32>(c, s, n);
  }
};
struct Width64 {
  using Word = uint64_t;
  static constexpr size_t kBlock = 24;
  static constexpr Word kInitialB = 0x2c2ca38cd0cc731b;
  static Word Fold(Word c, const char* s, size_t n) {
    return fold_hash_internal::Fold<Word, 4, kPrimes64>(c, s, n);
  }
};

// Folds one block (1 to kBlock bytes) into the state.
template <typename W>
void Step(typename W::Word& b, typename W::Word& c, const char* s, size_t n) {
  typename W::Word w = W::Fold(c, s, n);
  Mix(w, b, c);
}

template <typename W>
typename W::Word Hash(const char* s, size_t n, typename W::Word seed) {
  typename W::Word b = W::kInitialB;
  typename W::Word c = seed;
  for (; n > W::kBlock; s += W::kBlock, n -= W::kBlock) {
    Step<W>(b, c, s, W::kBlock);
  }
  if (n > 0) Step<W>(b, c, s, n);
  return c;
}

}  // namespace fold_hash_internal

#endif  // PELKO_UTIL_HASH_FOLD_HASH_INTERNAL_H_
