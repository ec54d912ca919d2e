#include "util/hash/string_hash.h"

#include <farmhash.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "absl/base/internal/endian.h"
#include "util/hash/hash_internal.h"

namespace {

// Bytes that differ at every position, past every length branch.
std::string Data(size_t n) {
  std::string data(n, '\0');
  uint64_t state = 0x0123456789abcdef;
  for (char& c : data) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    c = static_cast<char>(state >> 56);
  }
  return data;
}

constexpr size_t kMaxLength = 1100;

TEST(StringHashTest, FixedValuesOfTheEmptyInput) {
  EXPECT_EQ(StringHash64("", 0), 0x9AE16A3B2F904014u);
  EXPECT_EQ(StringHash32("", 0), util::Fingerprint32("", 0) ^ 0x5bu);
}

TEST(StringHashTest, Hash32IsTheReferenceHashTweaked) {
  const std::string data = Data(kMaxLength);
  for (size_t n = 0; n <= kMaxLength; ++n) {
    ASSERT_EQ(StringHash32(data.data(), n),
              util::Fingerprint32(data.data(), n) ^ 0x5bu)
        << n;
  }
}

TEST(StringHashTest, SeededHash64MixesTheReferenceHashWithTheSeed) {
  const std::string data = Data(kMaxLength);
  for (size_t n = 0; n <= kMaxLength; ++n) {
    const uint64_t reference = util::Fingerprint64(data.data(), n);
    ASSERT_EQ(StringHash64WithSeeds(data.data(), n, 7, 11),
              hash_internal::HashLen16(reference - 7, 11 + 0x5b))
        << n;
    ASSERT_EQ(
        StringHash64WithSeed(data.data(), n, 11),
        hash_internal::HashLen16(reference - 0x9ae16a3b2f90404f, 11 + 0x5b))
        << n;
  }
}

TEST(StringHashTest, Hash128MatchesTheReference) {
  // The reference's 128-bit fingerprint seeds itself from the first 16
  // bytes, or with two constants below 16 bytes.
  constexpr uint64_t k0 = 0xc3a5c85c97cb3127;
  constexpr uint64_t k1 = 0xb492b66fbe98f273;
  const std::string data = Data(kMaxLength);
  for (size_t n = 0; n <= kMaxLength; ++n) {
    const auto reference = util::Fingerprint128(data.data(), n);
    const Hash128 ours =
        n >= 16 ? StringHash128WithSeed(
                      data.data() + 16, n - 16,
                      {absl::little_endian::Load64(data.data()),
                       absl::little_endian::Load64(data.data() + 8) + k0})
                : StringHash128WithSeed(data.data(), n, {k0, k1});
    ASSERT_EQ(ours.first, util::Uint128Low64(reference)) << n;
    ASSERT_EQ(ours.second, util::Uint128High64(reference)) << n;
  }
  EXPECT_EQ(StringHash128(data.data(), 127),
            StringHash128WithSeed(data.data(), 127, {555, 6}));
  EXPECT_EQ(StringHash128(data.data(), 128),
            StringHash128WithSeed(data.data(), 128, {555, 6}));
}

// Values checked against the published code when they were written; the
// branches above 32 bytes have no reference entry point to test against.
TEST(StringHashTest, FixedValuesAcrossTheLengthBranches) {
  const std::string data = Data(kMaxLength);
  const struct {
    size_t n;
    uint64_t hash;
  } kHash64[] = {
      {33, 0xfdf707b5ea211966u},  {64, 0x7569b4519ffc82e7u},
      {65, 0x956004e076247871u},  {96, 0x1228c68a4a4e40f0u},
      {97, 0xb0ba63b8724f8275u},  {256, 0xb43dc11b4d526205u},
      {257, 0xa26722c044837962u}, {1000, 0xb2e486e04e95993au},
  };
  for (const auto& c : kHash64) {
    EXPECT_EQ(StringHash64(data.data(), c.n), c.hash) << c.n;
  }
  // Seed 0 is the reference's seed 0xffffffa5.
  const struct {
    size_t n;
    uint32_t hash;
  } kHash32[] = {
      {0, 0xcbb25ca3u},   {4, 0xe83b1a02u},  {12, 0xf1d94147u},
      {13, 0x57f3feb2u},  {24, 0x92bb3fbdu}, {25, 0x2f99e54au},
      {100, 0xcbf81349u},
  };
  for (const auto& c : kHash32) {
    EXPECT_EQ(StringHash32WithSeed(data.data(), c.n, 0), c.hash) << c.n;
  }
}

TEST(StringHashTest, Hash64DiffersAcrossEveryLengthBranch) {
  // Each length branch reads every byte: a change anywhere changes the hash.
  for (size_t n : {1, 16, 17, 32, 33, 64, 65, 96, 97, 256, 257, 1000}) {
    std::string data = Data(n);
    const uint64_t original = StringHash64(data.data(), n);
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      std::string changed = data;
      changed[at] ^= 1;
      EXPECT_NE(StringHash64(changed.data(), n), original)
          << "length " << n << " byte " << at;
    }
  }
}

TEST(StringHashTest, Seeded32TakesTheSeedLessTheTweak) {
  const std::string data = Data(100);
  for (size_t n : {0, 4, 5, 12, 13, 24, 25, 100}) {
    EXPECT_NE(StringHash32WithSeed(data.data(), n, 0),
              StringHash32WithSeed(data.data(), n, 1))
        << n;
  }
  // Seed 0 wraps to 0xffffffa5; seed 0x5b is the reference's seed 0, which
  // for the short inputs is its unseeded hash.
  EXPECT_EQ(StringHash32WithSeed(data.data(), 3, 0x5b),
            util::Fingerprint32(data.data(), 3));
  EXPECT_EQ(StringHash32WithSeed(data.data(), 9, 0x5b),
            util::Fingerprint32(data.data(), 9));
}

}  // namespace
