/*
 * Tests Encoder and Decoder: how an owned buffer grows through Ensure and EnsureSlowPath,
 * little-endian writes and reads, shortening with RemoveLast and Resize, and moves. It also tests
 * the checks that end the process when a caller's fixed buffer would have to grow or when more is
 * removed than was written.
 */
#include "util/coding/coder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

size_t Capacity(const Encoder& e) { return e.length() + e.avail(); }

void Fill(Encoder& e, size_t n) {
  for (size_t i = 0; i < n; ++i) e.put8(static_cast<uint8_t>(i));
}

// Each case starts with no free room. Ensure(n) then grows the capacity to the larger of twice the
// written length and the written length plus n. With 5 written and 1 needed that is max(10, 6) =
// 10; with 100 and 300 it is max(200, 400) = 400.
TEST(EncoderTest, GrowsToTwiceTheDataOrTheDataPlusTheNeed) {
  const struct {
    size_t written;
    size_t ensured;
    size_t capacity;
  } kCases[] = {
      {0, 5, 5},
      {5, 1, 10},
      {100, 300, 400},
      {100, 50, 200},
  };
  for (const auto& c : kCases) {
    Encoder e;
    if (c.written > 0) {
      e.Ensure(c.written);
      Fill(e, c.written);
    }
    ASSERT_EQ(e.avail(), 0u);
    e.Ensure(c.ensured);
    EXPECT_EQ(Capacity(e), c.capacity) << c.written << " + " << c.ensured;
    EXPECT_EQ(e.length(), c.written);
  }
}

TEST(EncoderTest, EnsureSlowPathMovesTheDataEvenWhenItFits) {
  Encoder e;
  e.EnsureSlowPath(10);
  Fill(e, 4);
  e.EnsureSlowPath(1);
  EXPECT_EQ(Capacity(e), 8u);  // twice the data, though 6 bytes were free
  // The four bytes written before the growth survive in the new block.
  EXPECT_EQ(std::string(e.base(), e.length()), std::string("\0\1\2\3", 4));
}

TEST(EncoderTest, WritesLittleEndianAndKeepsDataAcrossGrowth) {
  Encoder e;
  // A default Encoder starts empty, so these puts must grow it, and each multi-byte value lands
  // low byte first.
  e.put8(0x01);
  e.put32(0x05040302);
  e.put64(0x0d0c0b0a09080706);
  e.putn("\x0e\x0f", 2);
  EXPECT_EQ(std::string(e.base(), e.length()),
            "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f");
}

TEST(EncoderTest, RemoveLastAndResizeShorten) {
  Encoder e;
  Fill(e, 10);
  e.RemoveLast(3);
  EXPECT_EQ(e.length(), 7u);
  e.Resize(2);
  EXPECT_EQ(e.length(), 2u);
  e.RemoveLast(e.length());
  EXPECT_EQ(e.length(), 0u);
  Fill(e, 4);
  e.Resize(0);
  EXPECT_EQ(e.length(), 0u);
}

TEST(EncoderTest, MovesTakeTheBuffer) {
  Encoder a;
  Fill(a, 3);
  Encoder b(std::move(a));
  EXPECT_EQ(b.length(), 3u);
  EXPECT_EQ(a.length(), 0u);  // NOLINT(bugprone-use-after-move)
  Encoder c;
  Fill(c, 8);
  c = std::move(b);  // frees c's own block
  EXPECT_EQ(c.length(), 3u);
  char fixed[4];
  Encoder d(fixed, sizeof(fixed));
  d.put32(7);
  c = std::move(d);
  // Moving an Encoder built on a caller's buffer hands over the caller's array itself, so base()
  // still points at `fixed`.
  EXPECT_EQ(c.base(), fixed);
}

TEST(EncoderDeathTest, CallersBufferNeverGrows) {
  char fixed[16];
  Encoder e(fixed, sizeof(fixed));
  Fill(e, 16);
  EXPECT_DEATH(e.put8(0),
               "coder:[0-9]+\\] Check failed: ensure_allowed\\(\\) ");
  // The slow path dies on a caller's buffer even though all 16 bytes are still free.
  Encoder roomy(fixed, sizeof(fixed));
  EXPECT_DEATH(roomy.EnsureSlowPath(1),
               "coder:[0-9]+\\] Check failed: ensure_allowed\\(\\) ");
}

TEST(EncoderDeathTest, RemovingMoreThanWrittenEndsTheProcess) {
  Encoder e;
  Fill(e, 4);
  EXPECT_DEATH(e.RemoveLast(5), "Check failed: length\\(\\) >= N ");
  EXPECT_DEATH(e.Resize(5), "Check failed: length\\(\\) >= N ");
}

TEST(DecoderTest, ReadsLittleEndian) {
  const char bytes[] = "\x01\x02\x03\x04\x05\x06";
  Decoder d(bytes, 6);
  EXPECT_EQ(d.get8(), 1u);
  EXPECT_EQ(d.get32(), 0x05040302u);
  EXPECT_EQ(d.avail(), 1u);
}

}  // namespace
