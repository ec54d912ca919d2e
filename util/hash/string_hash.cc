/*
 * Computes the library's string hashes by dispatching on input length to fixed routines.
 * StringHash64 goes through the xo dispatch, and the seeded 64-bit hashes go through na with the
 * seeds applied after hashing. The 32-bit hashes use the mk routines, and the 128-bit hashes use
 * CityHash128WithSeed. Short inputs are read as a few words from both ends, overlapping when the
 * length falls between word sizes. Longer inputs loop over whole blocks, then rehash a final block
 * that ends exactly at the input's end.
 */
#include "util/hash/string_hash.h"

#include <utility>

#include "absl/base/attributes.h"
#include "util/hash/hash_internal.h"

// The published FarmHash 1.1 and CityHash 1.1 functions, unchanged,
// including their dispatch by length: farmhashna, farmhashuo and farmhashxo
// Hash64, farmhashmk Hash32, and CityHash128WithSeed.
namespace {

using hash_internal::Fetch32;
using hash_internal::Fetch64;
using hash_internal::HashLen16;
using hash_internal::Rotate32;
using hash_internal::Rotate64;
using hash_internal::ShiftMix;
using hash_internal::WeakHashLen32WithSeeds;
using Pair = std::pair<uint64_t, uint64_t>;

constexpr uint64_t k0 = 0xc3a5c85c97cb3127;
constexpr uint64_t k1 = 0xb492b66fbe98f273;
constexpr uint64_t k2 = 0x9ae16a3b2f90404f;
constexpr uint32_t c1 = 0xcc9e2d51;
constexpr uint32_t c2 = 0x1b873593;

// 64-bit family: farmhashna, farmhashxo and farmhashuo. The short-input
// routines are inlined into each entry point: their calls would cost as
// much as their work.

ABSL_ATTRIBUTE_ALWAYS_INLINE inline uint64_t HashLen0to16(const char* s,
                                                          size_t n) {
  // For 8 to 16 bytes, reads the first and last 8 bytes, which overlap when n is under 16: n=10
  // reads bytes 0..7 and 2..9. mul grows with n, so equal words at different lengths hash apart.
  if (n >= 8) {
    const uint64_t mul = k2 + n * 2;
    const uint64_t a = Fetch64(s) + k2;
    const uint64_t b = Fetch64(s + n - 8);
    const uint64_t c = Rotate64(b, 37) * mul + a;
    const uint64_t d = (Rotate64(a, 25) + b) * mul;
    return HashLen16(c, d, mul);
  }
  // For 4 to 7 bytes, two 4-byte reads from each end cover all bytes, and n enters the first
  // argument as well as mul.
  if (n >= 4) {
    const uint64_t mul = k2 + n * 2;
    const uint64_t a = Fetch32(s);
    return HashLen16(n + (a << 3), Fetch32(s + n - 4), mul);
  }
  // For 1 to 3 bytes, takes the first, middle and last bytes: n=1 reads byte 0 three times, and
  // n=2 reads bytes 0, 1 and 1.
  if (n > 0) {
    const uint8_t a = static_cast<uint8_t>(s[0]);
    const uint8_t b = static_cast<uint8_t>(s[n >> 1]);
    const uint8_t c = static_cast<uint8_t>(s[n - 1]);
    const uint32_t y =
        static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
    const uint32_t z =
        static_cast<uint32_t>(n) + (static_cast<uint32_t>(c) << 2);
    return ShiftMix(y * k2 ^ z * k0) * k2;
  }
  // Empty input reads nothing and gives the constant k2.
  return k2;
}

ABSL_ATTRIBUTE_ALWAYS_INLINE inline uint64_t HashLen17to32(const char* s,
                                                           size_t n) {
  // Reads 8-byte words at 0, 8, n-16 and n-8; for n=17 these are bytes 0..7, 8..15, 1..8 and
  // 9..16, so every byte is read.
  const uint64_t mul = k2 + n * 2;
  const uint64_t a = Fetch64(s) * k1;
  const uint64_t b = Fetch64(s + 8);
  const uint64_t c = Fetch64(s + n - 8) * mul;
  const uint64_t d = Fetch64(s + n - 16) * k2;
  return HashLen16(Rotate64(a + b, 43) + Rotate64(c, 30) + d,
                   a + Rotate64(b + k2, 18) + c, mul);
}

uint64_t NaHashLen33to64(const char* s, size_t n) {
  const uint64_t mul = k2 + n * 2;
  const uint64_t a = Fetch64(s) * k2;
  const uint64_t b = Fetch64(s + 8);
  const uint64_t c = Fetch64(s + n - 8) * mul;
  const uint64_t d = Fetch64(s + n - 16) * k2;
  const uint64_t y = Rotate64(a + b, 43) + Rotate64(c, 30) + d;
  const uint64_t z = HashLen16(y, a + Rotate64(b + k2, 18) + c, mul);
  // Four more words at 16, 24, n-32 and n-24 extend coverage to the first and last 32 bytes, which
  // together span any length from 33 to 64. The first half's result z feeds the second half.
  const uint64_t e = Fetch64(s + 16) * mul;
  const uint64_t f = Fetch64(s + 24);
  const uint64_t g = (y + Fetch64(s + n - 32)) * mul;
  const uint64_t h = (z + Fetch64(s + n - 24)) * mul;
  return HashLen16(Rotate64(e + f, 43) + Rotate64(g, 30) + h,
                   e + Rotate64(f + a, 18) + g, mul);
}

// xo's 32-byte hash with optional seeds.
uint64_t XoH32(const char* s, size_t n, uint64_t mul, uint64_t seed0 = 0,
               uint64_t seed1 = 0) {
  uint64_t a = Fetch64(s) * k1;
  uint64_t b = Fetch64(s + 8);
  const uint64_t c = Fetch64(s + n - 8) * mul;
  const uint64_t d = Fetch64(s + n - 16) * k2;
  // The seeds are added after the reads, so zero seeds leave the unseeded value.
  const uint64_t u = Rotate64(a + b, 43) + Rotate64(c, 30) + d + seed0;
  const uint64_t v = a + Rotate64(b + k2, 18) + c + seed1;
  a = ShiftMix((u ^ v) * mul);
  b = ShiftMix((v ^ a) * mul);
  return b;
}

uint64_t XoHashLen33to64(const char* s, size_t n) {
  constexpr uint64_t mul0 = k2 - 30;
  const uint64_t mul1 = k2 - 30 + 2 * n;
  // Hashes the first and last 32 bytes, which overlap when n is under 64; only the second uses the
  // length-dependent multiplier.
  const uint64_t h0 = XoH32(s, 32, mul0);
  const uint64_t h1 = XoH32(s + n - 32, 32, mul1);
  return ((h1 * mul1) + h0) * mul1;
}

uint64_t XoHashLen65to96(const char* s, size_t n) {
  constexpr uint64_t mul0 = k2 - 114;
  const uint64_t mul1 = k2 - 114 + 2 * n;
  const uint64_t h0 = XoH32(s, 32, mul0);
  const uint64_t h1 = XoH32(s + 32, 32, mul1);
  // The last window overlaps the second when n is under 96, and it takes h0 and h1 as seeds,
  // chaining all three.
  const uint64_t h2 = XoH32(s + n - 32, 32, mul1, h0, h1);
  return (h2 * 9 + (h0 >> 17) + (h1 >> 21)) * mul1;
}

// uo's final mix.
uint64_t UoH(uint64_t x, uint64_t y, uint64_t mul, int r) {
  uint64_t a = (x ^ y) * mul;
  a = ShiftMix(a);
  const uint64_t b = (y ^ a) * mul;
  return Rotate64(b, r) * mul;
}

// 32-bit family: farmhashmk.

uint32_t Fmix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  return h;
}

uint32_t Mur(uint32_t a, uint32_t h) {
  a *= c1;
  a = Rotate32(a, 17);
  a *= c2;
  h ^= a;
  h = Rotate32(h, 19);
  return h * 5 + 0xe6546b64;
}

ABSL_ATTRIBUTE_ALWAYS_INLINE inline uint32_t Hash32Len13to24(
    const char* s, size_t n, uint32_t seed = 0) {
  // Six 4-byte reads at n/2-4, 4, n-8, n/2, 0 and n-4. For n=13 the offsets are 2, 4, 5, 6, 0 and
  // 9, covering bytes 0 to 12.
  uint32_t a = Fetch32(s - 4 + (n >> 1));
  const uint32_t b = Fetch32(s + 4);
  const uint32_t c = Fetch32(s + n - 8);
  const uint32_t d = Fetch32(s + (n >> 1));
  const uint32_t e = Fetch32(s);
  const uint32_t f = Fetch32(s + n - 4);
  uint32_t h = d * c1 + static_cast<uint32_t>(n) + seed;
  a = Rotate32(a, 12) + f;
  h = Mur(c, h) + a;
  a = Rotate32(a, 3) + c;
  h = Mur(e, h) + a;
  a = Rotate32(a + f, 12) + d;
  h = Mur(b ^ seed, h) + a;
  return Fmix(h);
}

// Reads each byte as a signed character, as published.
ABSL_ATTRIBUTE_ALWAYS_INLINE inline uint32_t Hash32Len0to4(const char* s,
                                                           size_t n,
                                                           uint32_t seed = 0) {
  uint32_t b = seed;
  uint32_t c = 9;
  for (size_t i = 0; i < n; ++i) {
    // A byte of 0x80 or more becomes a negative value and is added as its 32-bit two's-complement
    // form, so such inputs hash differently from an unsigned read.
    const signed char v = static_cast<signed char>(s[i]);
    b = b * c1 + static_cast<uint32_t>(v);
    c ^= b;
  }
  return Fmix(Mur(b, Mur(static_cast<uint32_t>(n), c)));
}

ABSL_ATTRIBUTE_ALWAYS_INLINE inline uint32_t Hash32Len5to12(const char* s,
                                                            size_t n,
                                                            uint32_t seed = 0) {
  uint32_t a = static_cast<uint32_t>(n);
  uint32_t b = a * 5;
  uint32_t c = 9;
  const uint32_t d = b + seed;
  a += Fetch32(s);
  b += Fetch32(s + n - 4);
  // (n>>1)&4 is 0 for n from 5 to 7 and 4 for n from 8 to 12, so the reads at 0, n-4 and that
  // offset cover every byte: n=9 reads 0..3, 5..8 and 4..7.
  c += Fetch32(s + ((n >> 1) & 4));
  return Fmix(seed ^ Mur(c, Mur(b, Mur(a, d))));
}

// CityHash 1.1's hash of inputs below 128 bytes.
Pair CityMurmur(const char* s, size_t n, Pair seed) {
  uint64_t a = seed.first;
  uint64_t b = seed.second;
  uint64_t c;
  uint64_t d;
  if (n <= 16) {
    a = ShiftMix(a * k1) * k1;
    c = b * k1 + HashLen0to16(s, n);
    // Below 8 bytes there is no whole word to read, so c stands in.
    d = ShiftMix(a + (n >= 8 ? Fetch64(s) : c));
  } else {
    c = HashLen16(Fetch64(s + n - 8) + k1, a);
    d = HashLen16(b + n, c + Fetch64(s + n - 16));
    a += d;
    // The published loop runs while more than 16 bytes remain.
    ptrdiff_t left = static_cast<ptrdiff_t>(n) - 16;
    // left is signed because it drops below zero on the last pass. n=40 starts at 24, runs twice
    // and ends at -8, reading 32 bytes from the front; the last 16 bytes already entered through c
    // and d.
    do {
      a ^= ShiftMix(Fetch64(s) * k1) * k1;
      a *= k1;
      b ^= a;
      c ^= ShiftMix(Fetch64(s + 8) * k1) * k1;
      c *= k1;
      d ^= c;
      s += 16;
      left -= 16;
    } while (left > 0);
  }
  a = HashLen16(a, c);
  b = HashLen16(d, b);
  return {a ^ b, HashLen16(b, a)};
}

// The 64-byte round of farmhashna's Hash64 loop, which CityHash128 runs
// too: mixes s[0, 64) into the state x, y, z, v, w.
ABSL_ATTRIBUTE_ALWAYS_INLINE inline void Mix64Bytes(const char* s, uint64_t& x,
                                                    uint64_t& y, uint64_t& z,
                                                    Pair& v, Pair& w) {
  // Each round reads the words at 8, 16, 40 and 48 directly, and all eight words through the two
  // WeakHashLen32WithSeeds calls. The final swap exchanges the roles of x and z for the next
  // round.
  x = Rotate64(x + y + v.first + Fetch64(s + 8), 37) * k1;
  y = Rotate64(y + v.second + Fetch64(s + 48), 42) * k1;
  x ^= w.second;
  y += v.first + Fetch64(s + 40);
  z = Rotate64(z + w.first, 33) * k1;
  v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
  w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
  std::swap(z, x);
}

uint64_t NaHash64(const char* s, size_t n) {
  constexpr uint64_t seed = 81;
  if (n <= 32) return n <= 16 ? HashLen0to16(s, n) : HashLen17to32(s, n);
  if (n <= 64) return NaHashLen33to64(s, n);

  uint64_t x = seed;
  uint64_t y = seed * k1 + 113;
  uint64_t z = ShiftMix(y * k2 + 113) * k2;
  Pair v = {0, 0};
  Pair w = {0, 0};
  x = x * k2 + Fetch64(s);

  // end is the largest multiple of 64 below n, so the loop runs (n-1)/64 times, at least once
  // since n exceeds 64, and last64 is the start plus n-64. For n=100, one round covers bytes 0..63
  // and the final round rereads 36..99; for n=128, last64 equals end.
  const char* const end = s + ((n - 1) / 64) * 64;
  const char* const last64 = end + ((n - 1) & 63) - 63;
  do {
    Mix64Bytes(s, x, y, z, v, w);
    s += 64;
  } while (s != end);
  // The final round's multiplier takes the low byte of z, and the length's position within its
  // last block enters w.first before that round.
  const uint64_t mul = k1 + ((z & 0xff) << 1);
  s = last64;
  w.first += ((n - 1) & 63);
  v.first += w.first;
  w.first += v.first;
  x = Rotate64(x + y + v.first + Fetch64(s + 8), 37) * mul;
  y = Rotate64(y + v.second + Fetch64(s + 48), 42) * mul;
  x ^= w.second * 9;
  y += v.first * 9 + Fetch64(s + 40);
  z = Rotate64(z + w.first, 33) * mul;
  v = WeakHashLen32WithSeeds(s, v.second * mul, x + w.first);
  w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
  std::swap(z, x);
  return HashLen16(HashLen16(v.first, w.first, mul) + ShiftMix(y) * k0 + z,
                   HashLen16(v.second, w.second, mul) + x, mul);
}

uint64_t NaHash64WithSeeds(const char* s, size_t n, uint64_t seed0,
                           uint64_t seed1) {
  // The seeds touch only the finished unseeded hash.
  return HashLen16(NaHash64(s, n) - seed0, seed1);
}

uint64_t UoHash64WithSeeds(const char* s, size_t n, uint64_t seed0,
                           uint64_t seed1) {
  if (n <= 64) return NaHash64WithSeeds(s, n, seed0, seed1);

  uint64_t x = seed0;
  uint64_t y = seed1 * k2 + 113;
  uint64_t z = ShiftMix(y * k2) * k2;
  Pair v = {seed0, seed1};
  Pair w = {0, 0};
  // u and mul come from the seeds alone, so with seeds 81 and 0 they are the same for every input.
  uint64_t u = x - z;
  x *= k2;
  const uint64_t mul = k2 + (u & 0x82);

  const char* const end = s + ((n - 1) / 64) * 64;
  const char* const last64 = end + ((n - 1) & 63) - 63;
  do {
    const uint64_t a0 = Fetch64(s);
    const uint64_t a1 = Fetch64(s + 8);
    const uint64_t a2 = Fetch64(s + 16);
    const uint64_t a3 = Fetch64(s + 24);
    const uint64_t a4 = Fetch64(s + 32);
    const uint64_t a5 = Fetch64(s + 40);
    const uint64_t a6 = Fetch64(s + 48);
    const uint64_t a7 = Fetch64(s + 56);
    x += a0 + a1;
    y += a2;
    z += a3;
    v.first += a4;
    v.second += a5 + a1;
    w.first += a6;
    w.second += a7;

    x = Rotate64(x, 26);
    x *= 9;
    y = Rotate64(y, 29);
    z *= mul;
    v.first = Rotate64(v.first, 33);
    v.second = Rotate64(v.second, 30);
    w.first ^= x;
    w.first *= 9;
    z = Rotate64(z, 32);
    z += w.second;
    w.second += z;
    z *= 9;
    // u swaps with y here and with z at the end of the round, so the three values take turns
    // across rounds.
    std::swap(u, y);

    z += a0 + a6;
    v.first += a2;
    v.second += a3;
    w.first += a4;
    w.second += a5 + a6;
    x += a1;
    y += a7;

    y += v.first;
    v.first += x - y;
    v.second += w.first;
    w.first += v.second;
    w.second += x - y;
    x += w.second;
    w.second = Rotate64(w.second, 34);
    std::swap(u, z);
    s += 64;
  } while (s != end);
  // As in NaHash64, the final round rereads the last 64 bytes, with the position within the last
  // block added to w.first.
  s = last64;
  u *= 9;
  v.second = Rotate64(v.second, 28);
  v.first = Rotate64(v.first, 20);
  w.first += ((n - 1) & 63);
  u += y;
  y += u;
  x = Rotate64(y - x + v.first + Fetch64(s + 8), 37) * mul;
  y = Rotate64(y ^ v.second ^ Fetch64(s + 48), 42) * mul;
  x ^= w.second * 9;
  y += v.first + Fetch64(s + 40);
  z = Rotate64(z + w.first, 33) * mul;
  v = WeakHashLen32WithSeeds(s, v.second * mul, x + w.first);
  w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
  return UoH(HashLen16(v.first + x, w.first ^ y, mul) + z - u,
             UoH(v.second + y, w.second + z, k2, 30) ^ x, k2, 31);
}

// Out of line, so the short inputs' path saves no registers.
ABSL_ATTRIBUTE_NOINLINE uint64_t XoHash64Above32(const char* s, size_t n) {
  // Inputs of 33 to 96 bytes use the xo routines, 97 to 256 use na, and longer ones use uo with
  // seeds 81 and 0.
  if (n <= 64) return XoHashLen33to64(s, n);
  if (n <= 96) return XoHashLen65to96(s, n);
  if (n <= 256) return NaHash64(s, n);
  return UoHash64WithSeeds(s, n, 81, 0);
}

uint64_t XoHash64(const char* s, size_t n) {
  if (n <= 32) return n <= 16 ? HashLen0to16(s, n) : HashLen17to32(s, n);
  return XoHash64Above32(s, n);
}

ABSL_ATTRIBUTE_NOINLINE uint32_t MkHash32Above24(const char* s, size_t n) {
  uint32_t h = static_cast<uint32_t>(n);
  uint32_t g = c1 * h;
  uint32_t f = g;
  // The last 20 bytes are read here as five words, and the loop then reads (n-1)/20 blocks of 20
  // from the front. n=40 reads 0..19 in the loop and 20..39 here; n=41 loops over 0..39, and the
  // tail is 21..40.
  const uint32_t a0 = Rotate32(Fetch32(s + n - 4) * c1, 17) * c2;
  const uint32_t a1 = Rotate32(Fetch32(s + n - 8) * c1, 17) * c2;
  const uint32_t a2 = Rotate32(Fetch32(s + n - 16) * c1, 17) * c2;
  const uint32_t a3 = Rotate32(Fetch32(s + n - 12) * c1, 17) * c2;
  const uint32_t a4 = Rotate32(Fetch32(s + n - 20) * c1, 17) * c2;
  h ^= a0;
  h = Rotate32(h, 19);
  h = h * 5 + 0xe6546b64;
  h ^= a2;
  h = Rotate32(h, 19);
  h = h * 5 + 0xe6546b64;
  g ^= a1;
  g = Rotate32(g, 19);
  g = g * 5 + 0xe6546b64;
  g ^= a3;
  g = Rotate32(g, 19);
  g = g * 5 + 0xe6546b64;
  f += a4;
  f = Rotate32(f, 19) + 113;
  for (size_t iters = (n - 1) / 20; iters != 0; --iters) {
    const uint32_t a = Fetch32(s);
    const uint32_t b = Fetch32(s + 4);
    const uint32_t c = Fetch32(s + 8);
    const uint32_t d = Fetch32(s + 12);
    const uint32_t e = Fetch32(s + 16);
    h += a;
    g += b;
    f += c;
    h = Mur(d, h) + e;
    g = Mur(c, g) + a;
    f = Mur(b + e * c1, f) + d;
    f += g;
    g += f;
    s += 20;
  }
  g = Rotate32(g, 11) * c1;
  g = Rotate32(g, 17) * c1;
  f = Rotate32(f, 11) * c1;
  f = Rotate32(f, 17) * c1;
  h = Rotate32(h + g, 19);
  h = h * 5 + 0xe6546b64;
  h = Rotate32(h, 17) * c1;
  h = Rotate32(h + f, 19);
  h = h * 5 + 0xe6546b64;
  h = Rotate32(h, 17) * c1;
  return h;
}

uint32_t MkHash32(const char* s, size_t n) {
  if (n <= 24) {
    if (n <= 12) return n <= 4 ? Hash32Len0to4(s, n) : Hash32Len5to12(s, n);
    return Hash32Len13to24(s, n);
  }
  return MkHash32Above24(s, n);
}

uint32_t MkHash32WithSeed(const char* s, size_t n, uint32_t seed) {
  if (n <= 24) {
    // In this function only the 13-to-24 range multiplies the seed by c1 before use.
    if (n >= 13) return Hash32Len13to24(s, n, seed * c1);
    if (n >= 5) return Hash32Len5to12(s, n, seed);
    return Hash32Len0to4(s, n, seed);
  }
  // Longer inputs hash their first 24 bytes with the seed xor the length and the rest unseeded,
  // then join the two with Mur, adding the seed to the second.
  const uint32_t h = Hash32Len13to24(s, 24, seed ^ static_cast<uint32_t>(n));
  return Mur(MkHash32(s + 24, n - 24) + seed, h);
}

Pair CityHash128WithSeed(const char* s, size_t n, Pair seed) {
  // Below 128 bytes the whole hash is CityMurmur with the same seed.
  if (n < 128) return CityMurmur(s, n, seed);

  uint64_t x = seed.first;
  uint64_t y = seed.second;
  uint64_t z = n * k1;
  Pair v;
  Pair w;
  v.first = Rotate64(y ^ k1, 49) * k1 + Fetch64(s);
  v.second = Rotate64(v.first, 42) * k1 + Fetch64(s + 8);
  w.first = Rotate64(y + z, 35) * k1 + x;
  // The read at offset 88 needs at least 96 bytes, which an n of 128 or more provides.
  w.second = Rotate64(x + Fetch64(s + 88), 53) * k1;

  // Two 64-byte rounds per 128 bytes.
  do {
    // Each pass mixes 128 bytes; afterwards n holds the 0 to 127 unconsumed bytes, and s points at
    // them.
    Mix64Bytes(s, x, y, z, v, w);
    Mix64Bytes(s + 64, x, y, z, v, w);
    s += 128;
    n -= 128;
  } while (n >= 128);
  x += Rotate64(v.first + z, 49) * k0;
  y = y * k0 + Rotate64(w.second, 37);
  z = z * k0 + Rotate64(w.first, 27);
  w.first *= 9;
  v.first *= k0;
  // The tail, up to 127 bytes, in 32-byte steps from the end.
  for (size_t tail_done = 0; tail_done < n;) {
    // Windows are taken backward from the end in 32-byte steps. When the tail is not a multiple of
    // 32, the last window starts before s, in bytes the loop already mixed, of which there are at
    // least 128: a 40-byte tail reads windows at s+8 and s-24.
    tail_done += 32;
    y = Rotate64(x + y, 42) * k0 + v.second;
    w.first += Fetch64(s + n - tail_done + 16);
    x = x * k0 + w.first;
    z += w.second + Fetch64(s + n - tail_done);
    w.second += v.first;
    v = WeakHashLen32WithSeeds(s + n - tail_done, v.first + z, v.second);
    v.first *= k0;
  }
  x = HashLen16(x, v.first);
  y = HashLen16(y + z, w.first);
  return {HashLen16(x + v.second, w.second) + y,
          HashLen16(x + w.second, y + v.second)};
}

// The library's own tweak on the published hashes.
constexpr uint64_t kTweak = 0x5b;

}  // namespace

uint64_t StringHash64(const char* s, size_t n) {
  return XoHash64(s, n) ^ kTweak;
}

uint64_t StringHash64WithSeed(const char* s, size_t n, uint64_t seed) {
  // The fixed seed0 equals k2, and the caller's seed becomes seed1.
  return StringHash64WithSeeds(s, n, 0x9ae16a3b2f90404f, seed);
}

uint64_t StringHash64WithSeeds(const char* s, size_t n, uint64_t seed0,
                               uint64_t seed1) {
  // kTweak is added to seed1 rather than xored into the result.
  return NaHash64WithSeeds(s, n, seed0, seed1 + kTweak);
}

uint32_t StringHash32(const char* s, size_t n) {
  return MkHash32(s, n) ^ static_cast<uint32_t>(kTweak);
}

uint32_t StringHash32WithSeed(const char* s, size_t n, uint32_t seed) {
  // kTweak is subtracted from the seed, so a seed equal to kTweak gives MkHash32WithSeed with seed
  // 0.
  return MkHash32WithSeed(s, n, seed - static_cast<uint32_t>(kTweak));
}

Hash128 StringHash128(const char* s, size_t n) {
  return StringHash128WithSeed(s, n, {555, 6});
}

Hash128 StringHash128WithSeed(const char* s, size_t n, Hash128 seed) {
  return CityHash128WithSeed(s, n, seed);
}
