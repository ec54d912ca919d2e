/*
 * Checks MurmurHash64 against hand-worked steps for empty and 7-byte input. Checks that
 * MurmurHasher gives the one-shot value for every two-cut split and depends on the declared
 * length. Checks how the 128-bit form and the combiner depend on their seeds and arguments.
 */
#include "util/hash/murmur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kMul = 0xc6a4a7935bd1e995;

std::string Data(size_t n) {
  std::string data(n, '\0');
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 73 + 5);
  return data;
}

TEST(MurmurHash64Test, EmptyInputIsTheFinishOfTheSeed) {
  // With seed 0 and n of 0, h starts at 0, and every step of the finish keeps it 0.
  EXPECT_EQ(MurmurHash64("", 0, 0), 0u);
  const uint64_t seed = 0x1234;
  uint64_t h = seed;
  h ^= h >> 47;
  h *= kMul;
  h ^= h >> 47;
  EXPECT_EQ(MurmurHash64("", 0, seed), h);
}

TEST(MurmurHash64Test, SevenBytesAreOneTailWord) {
  // h = seed ^ n*m; h = (h ^ tail) * m; finish.
  const std::string data = Data(7);
  uint64_t tail = 0;
  // Byte 6 is shifted in first, so byte 0 ends lowest, where a little-endian load puts it.
  for (int i = 6; i >= 0; --i) tail = tail << 8 | static_cast<uint8_t>(data[i]);
  uint64_t h = (3 ^ (7 * kMul));
  h = (h ^ tail) * kMul;
  h ^= h >> 47;
  h *= kMul;
  h ^= h >> 47;
  EXPECT_EQ(MurmurHash64(data.data(), 7, 3), h);
}

TEST(MurmurHasherTest, AnySplitGivesTheOneShotHash) {
  for (size_t n : {0, 1, 7, 8, 9, 11, 16, 17, 40}) {
    const std::string data = Data(n);
    const uint64_t expected = MurmurHash64(data.data(), n, 99);
    // The cuts may coincide or sit at 0 or n, so empty Updates are covered; Finalize is called
    // twice to show that it leaves the state alone.
    for (size_t first = 0; first <= n; ++first) {
      for (size_t second = first; second <= n; ++second) {
        MurmurHasher hasher;
        hasher.Init(99, n);
        hasher.Update(data.data(), first);
        hasher.Update(data.data() + first, second - first);
        hasher.Update(data.data() + second, n - second);
        ASSERT_EQ(hasher.Finalize(), expected)
            << n << " split at " << first << ", " << second;
        ASSERT_EQ(hasher.Finalize(), expected);
      }
    }
  }
}

TEST(MurmurHasherTest, TotalLengthEntersTheHash) {
  const std::string data = Data(11);
  MurmurHasher hasher;
  // Init declares 12 bytes but only 11 are fed; the declared length sets the starting value, so
  // the result differs from the 11-byte hash.
  hasher.Init(0, 12);
  hasher.Update(data.data(), 3);
  hasher.Update(data.data() + 3, 8);
  EXPECT_NE(hasher.Finalize(), MurmurHash64(data.data(), 11, 0));
}

TEST(MurmurHasherTest, MixWordsIsTheWholeWordStep) {
  const std::string data = Data(16);
  uint64_t words[2];
  std::memcpy(words, data.data(), 16);  // little-endian host
  MurmurHasher hasher;
  hasher.Init(5, 16);
  hasher.MixWords(words, 2);
  EXPECT_EQ(hasher.Finalize(), MurmurHash64(data.data(), 16, 5));
}

TEST(MurmurHash128Test, FirstWordIsMurmurHash64WithTheSecondSeed) {
  const uint64_t seed[2] = {17, 23};
  const uint64_t other_seed[2] = {18, 23};
  for (size_t n : {0, 1, 7, 8, 9, 15, 16, 100}) {
    const std::string data = Data(n);
    const auto hash = MurmurHash128WithSeed(data.data(), n, seed);
    EXPECT_EQ(hash.first, MurmurHash64(data.data(), n, 23)) << n;
    const auto other = MurmurHash128WithSeed(data.data(), n, other_seed);
    // seed[0] enters only the second word, through g.
    EXPECT_EQ(other.first, hash.first) << n;
    EXPECT_NE(other.second, hash.second) << n;
  }
}

TEST(MurmurCombine64Test, FollowsItsFormula) {
  const uint64_t x = 3 * kMul + 5 * 0x0228876a7198b743;
  EXPECT_EQ(MurmurCombine64(3, 5), x + ((~x) >> 47));
  // The two arguments take different multipliers, so swapping them changes the value.
  EXPECT_NE(MurmurCombine64(3, 5), MurmurCombine64(5, 3));
}

}  // namespace
