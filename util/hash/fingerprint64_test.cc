/*
 * Checks StringFingerprint64 against a hand-built value for empty input, and that changing any one
 * byte changes the value at lengths on both sides of 8, 32, 64 and 128. Checks that
 * CordFingerprint64 of a Cord, flat or split into pieces of many sizes, equals the fingerprint of
 * its bytes. Checks when FlatCordBuffer points into the Cord and when it reuses its own copy.
 */
#include "util/hash/fingerprint64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "util/hash/murmur.h"

namespace {

// Deterministic bytes from a 64-bit linear congruential step; each byte is the top 7 bits of the
// state, so values run from 0 to 127.
std::string Data(size_t n) {
  std::string data(n, '\0');
  uint64_t state = 42;
  for (char& c : data) {
    state = state * 6364136223846793005u + 1;
    c = static_cast<char>(state >> 57);
  }
  return data;
}

// A Cord of `piece`-byte chunks (the last one shorter), never flat.
absl::Cord Fragmented(const std::string& data, size_t piece) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < data.size(); at += piece) {
    pieces.push_back(data.substr(at, piece));
  }
  return absl::MakeFragmentedCord(pieces);
}

TEST(StringFingerprint64Test, EmptyInputMixesTheConstants) {
  constexpr uint64_t K0 = 0xa5b85c5e198ed849;
  constexpr uint64_t KM = 0x9ddfea08eb382d69;
  const uint64_t z = MurmurHash64("", 0, 0xec9b9ee68cf8f8dd);
  uint64_t a = (K0 + K0 + z) * KM;
  a = (a ^ (K0 + z) ^ (a >> 46)) * KM;
  a = (a ^ (a >> 47)) * KM;
  EXPECT_EQ(StringFingerprint64("", 0), a);
}

TEST(StringFingerprint64Test, EveryBranchReadsEveryByte) {
  for (size_t n : {1, 7, 8, 9, 32, 33, 64, 65, 128, 129, 1000}) {
    const std::string data = Data(n);
    const uint64_t original = StringFingerprint64(data.data(), n);
    EXPECT_GT(original, 1u);
    for (size_t at = 0; at < n; ++at) {
      std::string changed = data;
      changed[at] ^= 0x10;
      ASSERT_NE(StringFingerprint64(changed.data(), n), original)
          << "length " << n << " byte " << at;
    }
  }
}

TEST(CordFingerprint64Test, FragmentedCordsGiveTheStringValue) {
  const std::string data = Data(300);
  for (size_t n = 0; n <= data.size(); ++n) {
    const std::string bytes = data.substr(0, n);
    const uint64_t expected = StringFingerprint64(bytes.data(), n);
    // Piece sizes of 63, 64 and 65 put chunk boundaries on both sides of 64-byte offsets, and size
    // 1 makes every byte its own chunk.
    for (size_t piece : {1, 7, 63, 64, 65}) {
      ASSERT_EQ(CordFingerprint64(Fragmented(bytes, piece)), expected)
          << "length " << n << " pieces of " << piece;
    }
    ASSERT_EQ(CordFingerprint64(absl::Cord(bytes)), expected) << n;
  }
}

TEST(FlatCordBufferTest, PointsInPlaceOrCopies) {
  FlatCordBuffer buffer;
  const absl::Cord flat("a flat cord that is longer than the inline size");
  buffer.Set(flat);
  EXPECT_EQ(buffer.data(), flat.TryFlat()->data());

  const std::string data = Data(200);
  const absl::Cord fragmented = Fragmented(data, 10);
  buffer.Set(fragmented);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), data);
  // A smaller Cord reuses the owned copy.
  const char* copy = buffer.data();
  // The temporary Cord ends after Set, and the later reads use the owned copy, since a fragmented
  // Cord is copied. The 100 bytes fit the buffer left by the 200-byte copy, so the pointer is
  // expected not to move.
  buffer.Set(Fragmented(data.substr(0, 100), 10));
  EXPECT_EQ(buffer.data(), copy);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), data.substr(0, 100));

  buffer.Set(absl::Cord());
  EXPECT_EQ(buffer.size(), 0u);
}

}  // namespace
