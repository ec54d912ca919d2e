/*
 * Checks the block-fold hashes: the prime tables against their description, what empty and exactly
 * one-block inputs give, and that the last byte matters at the tested lengths. Also checks that
 * Hasher and Hasher64 fed in any split equal the one-shot hashes, repeat their result and end the
 * process on misuse.
 */
#include "util/hash/fold_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "util/hash/fold_hash_internal.h"
#include "util/hash/hasher.h"

namespace {

// Byte i is i*37+11 mod 256; because 37 is odd, any 256 consecutive bytes all differ.
std::string Data(size_t n) {
  std::string data(n, '\0');
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 37 + 11);
  return data;
}

bool IsPrime(uint64_t n) {
  for (uint64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return n >= 2;
}

// Each entry must be the next prime after the one before, starting strictly above floor, so the
// table must ascend with no prime skipped.
template <typename Word>
void ExpectSmallestPrimesAbove(uint64_t floor, const Word (&table)[16]) {
  uint64_t candidate = floor;
  for (Word prime : table) {
    do ++candidate;
    while (!IsPrime(candidate));
    EXPECT_EQ(prime, candidate);
  }
}

TEST(FoldHashTest, PrimeTablesHoldTheSmallestPrimesAboveTheirFloor) {
  ExpectSmallestPrimesAbove(uint64_t{1} << 16, fold_hash_internal::kPrimes32);
  ExpectSmallestPrimesAbove(uint64_t{1} << 32, fold_hash_internal::kPrimes64);
}

TEST(FoldHashTest, EmptyInputHashesToItsSeed) {
  EXPECT_EQ(Hash32StringWithSeed("", 0, 12345), 12345u);
  EXPECT_EQ(Hash64StringWithSeed("", 0, 0x123456789), 0x123456789u);
  EXPECT_EQ(Fingerprint("", 0), 0x00000ABC00000DEFu);
}

TEST(FoldHashTest, TwelveBytesTakeOneMix) {
  // One fold of the 12 bytes, then one mix, whatever the block loop does.
  const std::string data = Data(12);
  // Hash starts b at Width32::kInitialB and c at the seed, and Fold starts w from c, so w also
  // starts at 99.
  uint32_t b = 0x12f905ff;
  uint32_t c = 99;
  uint32_t w = 99;
  // Twelve bytes are six 2-byte units, and for k below 8 the indexes k%16 and (k+8)%16 are just k
  // and k+8. Hash's loop runs only while more than 12 bytes remain, so all 12 go through the final
  // Step.
  for (int k = 0; k < 6; ++k) {
    const uint32_t unit =
        static_cast<uint8_t>(data[2 * k]) |
        static_cast<uint32_t>(static_cast<uint8_t>(data[2 * k + 1])) << 8;
    w = w * fold_hash_internal::kPrimes32[k] ^
        unit * fold_hash_internal::kPrimes32[k + 8];
  }
  fold_hash_internal::Mix(w, b, c);
  EXPECT_EQ(Hash32StringWithSeed(data.data(), 12, 99), c);
}

TEST(FoldHashTest, EveryByteMatters) {
  for (size_t n : {1, 12, 13, 24, 25, 48, 49, 100}) {
    const std::string data = Data(n);
    std::string changed = data;
    // The last byte lands in the final block, which is partial at lengths such as 13 or 25 and
    // full at 12, 24 or 48.
    changed[n - 1] ^= 0x80;
    EXPECT_NE(Hash32StringWithSeed(data.data(), n, 1),
              Hash32StringWithSeed(changed.data(), n, 1))
        << n;
    EXPECT_NE(Hash64StringWithSeed(data.data(), n, 1),
              Hash64StringWithSeed(changed.data(), n, 1))
        << n;
  }
}

// Feeds `data` in pieces of the given sizes, cycling.
template <typename H>
auto Streamed(H hasher, const std::string& data,
              std::initializer_list<int> pieces) {
  size_t at = 0;
  while (at < data.size()) {
    for (int piece : pieces) {
      // take is clamped to what is left, and the inner loop finishes its cycle after the data runs
      // out, so AddString also gets zero-length calls.
      const int take = std::min(piece, static_cast<int>(data.size() - at));
      hasher.AddString(data.data() + at, take);
      at += static_cast<size_t>(take);
    }
  }
  return hasher.Result();
}

TEST(HasherTest, AnySplitGivesTheOneShotHash) {
  // n of 0 asks for Result with nothing buffered, which must return the seed.
  for (size_t n : {0, 1, 11, 12, 13, 23, 24, 25, 48, 49, 100}) {
    const std::string data = Data(n);
    for (auto pieces :
         {std::initializer_list<int>{5, 0, 11, 9},
          std::initializer_list<int>{1}, std::initializer_list<int>{12},
          std::initializer_list<int>{1000}}) {
      EXPECT_EQ(Streamed(Hasher(7), data, pieces),
                Hash32StringWithSeed(data.data(), n, 7))
          << n;
      EXPECT_EQ(Streamed(Hasher64(7), data, pieces),
                Hash64StringWithSeed(data.data(), n, 7))
          << n;
    }
  }
}

TEST(HasherTest, ResultRepeatsAndExcludesMaxOnRequest) {
  Hasher hasher(0xffffffff);
  EXPECT_EQ(hasher.Result(), 0xffffffffu);
  EXPECT_EQ(hasher.Result(), 0xffffffffu);
  // Result may be called more than once, so calling ResultExcludingMax after it is allowed; only
  // the maximum value is changed.
  EXPECT_EQ(hasher.ResultExcludingMax(), 0xfffffffeu);
  Hasher other(5);
  EXPECT_EQ(other.ResultExcludingMax(), 5u);
}

TEST(HasherDeathTest, AddStringAfterResultEndsTheProcess) {
  Hasher hasher(1);
  hasher.Result();
  EXPECT_DEATH(hasher.AddString("a", 1),
               "hasher.*Check !done_ failed: Can not call AddString after "
               "Result\\.");
  Hasher64 hasher64(1);
  hasher64.Result();
  EXPECT_DEATH(hasher64.AddString("a", 1),
               "Can not call AddString after Result\\.");
}

TEST(HasherDeathTest, NegativeLengthEndsTheProcess) {
  Hasher hasher(1);
  EXPECT_DEATH(hasher.AddString("a", -1), "Check n >= 0 failed");
  Hasher64 hasher64(1);
  EXPECT_DEATH(hasher64.AddString("a", -1), "Check n >= 0 failed");
}

}  // namespace
