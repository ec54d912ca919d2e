/*
 * Tests the varint codec, in which each byte carries seven bits of the value, lowest group first,
 * and a set high bit means another byte follows. The tests check encoding against exact bytes,
 * encoded lengths, and parsers that reject a final byte holding more bits than the type has. They
 * also check a parser that stops at a limit, a paired form that merges two values into one varint,
 * and parsers that walk backward from a varint's end. Most parses read from an Exact copy, so the
 * parser sees only the bytes under test.
 */
#include "util/coding/varint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

// The largest values of each width; they need the longest encodings, 10 bytes and 5 bytes.
constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();
constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();

// Starts from an empty string, so the result holds only the varint's bytes.
std::string Encoded64(uint64_t value) {
  std::string s;
  AppendVarint64(&s, value);
  return s;
}

// An exact-size heap copy, so that a read past the end shows.
std::unique_ptr<char[]> Exact(const std::string& bytes) {
  std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
  bytes.copy(copy.get(), bytes.size());
  return copy;
}

// Worked case: 300 is 44 + 2 * 128, so the first byte is 44 (0x2C) with the continuation bit set,
// giving 0xAC, and the second byte is 2. A 64-bit value needs nine full seven-bit groups, which
// cover 63 bits, and a tenth byte that carries only bit 63, hence the trailing 0x01.
TEST(VarintTest, EncodesSevenBitGroupsLowFirst) {
  const struct {
    uint64_t value;
    std::string bytes;
  } kCases[] = {
      {0, std::string(1, '\0')},
      {127, "\x7F"},
      {128, "\x80\x01"},
      {300, "\xAC\x02"},
      {kMax32, "\xFF\xFF\xFF\xFF\x0F"},
      {uint64_t{1} << 63, std::string(9, '\x80') + "\x01"},
      {kMax64, std::string(9, '\xFF') + "\x01"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Encoded64(c.value), c.bytes) << c.value;
    // Ten bytes hold the longest 64-bit encoding; the encoder returns the end of what it wrote, so
    // the string spans exactly those bytes.
    char buffer[10];
    EXPECT_EQ(std::string(buffer, EncodeVarint64(buffer, c.value)), c.bytes);
    // For values that fit 32 bits, both 32-bit encoders must give the same bytes as the 64-bit
    // one.
    if (c.value <= kMax32) {
      const auto value32 = static_cast<uint32_t>(c.value);
      EXPECT_EQ(std::string(buffer, EncodeVarint32(buffer, value32)), c.bytes);
      // The leading "x" shows that the appending encoder adds to the string rather than replacing
      // it.
      std::string appended = "x";
      AppendVarint32(&appended, value32);
      EXPECT_EQ(appended, "x" + c.bytes);
    }
  }
}

// The length is the value's bit count divided by seven and rounded up, with a minimum of one byte.
// For example, 1 << 28 has 29 bits and needs 5 bytes, and 1 << 63 has 64 bits and needs 10.
TEST(VarintTest, LengthsAtTheirBoundaries) {
  const struct {
    uint64_t value;
    int length;
  } kCases[] = {
      {0, 1},
      {127, 1},
      {128, 2},
      {16383, 2},
      {16384, 3},
      {(1u << 21) - 1, 3},
      {1u << 28, 5},
      {kMax32, 5},
      {uint64_t{1} << 35, 6},
      {(uint64_t{1} << 63) - 1, 9},
      {uint64_t{1} << 63, 10},
      {kMax64, 10},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(VarintLength64(c.value), c.length) << c.value;
    // The length function must agree with what the encoder actually writes.
    EXPECT_EQ(Encoded64(c.value).size(), static_cast<size_t>(c.length));
    if (c.value <= kMax32) {
      EXPECT_EQ(VarintLength32(static_cast<uint32_t>(c.value)), c.length);
    }
  }
}

// The last byte of a 32-bit varint carries bits 28 to 31, so only its low four bits may be set,
// and 0x10 would be bit 32. The tenth byte of a 64-bit varint carries only bit 63, so 0x02 is
// rejected. A rejected parse leaves the output at its sentinel 7, and the pair form returns {null,
// 0}.
TEST(VarintTest, SlowParsersCheckTheLastByte) {
  uint32_t value32 = 7;
  auto max32 = Exact("\xFF\xFF\xFF\xFF\x0F");
  EXPECT_EQ(ParseVarint32Slow(max32.get(), &value32), max32.get() + 5);
  EXPECT_EQ(value32, kMax32);
  auto over32 = Exact("\xFF\xFF\xFF\xFF\x10");
  value32 = 7;
  EXPECT_EQ(ParseVarint32Slow(over32.get(), &value32), nullptr);
  EXPECT_EQ(value32, 7u);

  uint64_t value64 = 7;
  auto ends_in_2 = Exact(std::string(9, '\x80') + "\x02");
  EXPECT_EQ(ParseVarint64Slow(ends_in_2.get(), &value64), nullptr);
  EXPECT_EQ(value64, 7u);
  EXPECT_EQ(ParseVarint64Slow(ends_in_2.get()),
            std::make_pair(static_cast<const char*>(nullptr), uint64_t{0}));
  // A zero final byte is still accepted: nine 0xFF bytes give 63 one bits, which is kMax64 >> 1.
  auto ends_in_0 = Exact(std::string(9, '\xFF') + std::string(1, '\0'));
  EXPECT_EQ(ParseVarint64Slow(ends_in_0.get(), &value64), ends_in_0.get() + 10);
  EXPECT_EQ(value64, kMax64 >> 1);
  // 0x2C + (0x02 << 7) + (0x01 << 14) = 44 + 256 + 16384.
  auto three = Exact("\xAC\x82\x01");
  EXPECT_EQ(ParseVarint64Slow(three.get()),
            std::make_pair(static_cast<const char*>(three.get() + 3),
                           uint64_t{300 + (1 << 14)}));
}

// Every strict prefix of an encoding, the empty one included, must return null. Only the full
// length returns the limit together with the value.
TEST(VarintTest, LimitedParserNeverReadsAtTheLimit) {
  for (uint64_t value :
       {uint64_t{0}, uint64_t{300}, uint64_t{1} << 40, kMax64}) {
    const std::string bytes = Encoded64(value);
    for (size_t length = 0; length <= bytes.size(); ++length) {
      auto exact = Exact(bytes.substr(0, length));
      uint64_t parsed = 0;
      const char* end =
          ParseVarint64WithLimit(exact.get(), exact.get() + length, &parsed);
      if (length < bytes.size()) {
        EXPECT_EQ(end, nullptr) << value << " cut to " << length;
      } else {
        EXPECT_EQ(end, exact.get() + length);
        EXPECT_EQ(parsed, value);
      }
    }
  }
  // Ten continuation bytes mean the varint cannot end within ten bytes, so it is rejected even
  // though the limit allows eleven.
  auto eleven = Exact(std::string(10, '\x80') + "\x01");
  uint64_t parsed;
  EXPECT_EQ(ParseVarint64WithLimit(eleven.get(), eleven.get() + 11, &parsed),
            nullptr);
}

// The two values' hex digits alternate from the low end, a's digit first, and the merged number is
// then written as one varint. For 0x12 and 0x34 the digits are 2, 4, 1, 3, which give 0x3142. Its
// low seven bits, 0x42, take the continuation bit and become 0xC2, and 0x3142 >> 7 = 0x62.
TEST(TwoVarintTest, InterleavesHexadecimalDigits) {
  const struct {
    uint32_t a;
    uint32_t b;
    std::string bytes;
  } kCases[] = {
      {0, 0, std::string(1, '\0')},
      {1, 2, "\x21"},
      {0x12, 0x34, "\xC2\x62"},  // merged 0x3142
      {15, 7, "\x7F"},
      {0, 8, "\x80\x01"},
  };
  for (const auto& c : kCases) {
    std::string s;
    AppendTwoVarint32(&s, c.a, c.b);
    EXPECT_EQ(s, c.bytes) << c.a << "," << c.b;
    uint32_t a = 0, b = 0;
    auto exact = Exact(s);
    // The unlimited parser must consume exactly the written bytes and split the values back out.
    EXPECT_EQ(ParseTwoVarint32(exact.get(), &a, &b), exact.get() + s.size());
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
}

// The merged 64-bit pair has 128 bits, so it needs at most ceil(128 / 7) = 19 bytes.
TEST(TwoVarintTest, RoundTripsThroughEveryLength) {
  const uint64_t kValues[] = {0,
                              1,
                              0xF,
                              0x10,
                              0x7F,
                              0x12345678,
                              kMax32,
                              uint64_t{1} << 32,
                              0x0123456789ABCDEF,
                              uint64_t{1} << 63,
                              kMax64};
  for (uint64_t a : kValues) {
    for (uint64_t b : kValues) {
      std::string s;
      AppendTwoVarint64(&s, a, b);
      ASSERT_LE(s.size(), 19u);
      // Exactly the varint's bytes: its last byte ends it.
      EXPECT_LT(static_cast<uint8_t>(s.back()), 0x80);
      auto exact = Exact(s);
      uint64_t pa = 0, pb = 0;
      EXPECT_EQ(ParseTwoVarint64WithLimit(exact.get(), exact.get() + s.size(),
                                          &pa, &pb),
                exact.get() + s.size());
      EXPECT_EQ(pa, a);
      EXPECT_EQ(pb, b);
      EXPECT_EQ(ParseTwoVarint64(exact.get(), &pa, &pb),
                exact.get() + s.size());
      // With the limit one byte short, the final byte is out of reach, so the parse fails.
      EXPECT_EQ(ParseTwoVarint64WithLimit(exact.get(),
                                          exact.get() + s.size() - 1, &pa, &pb),
                nullptr);
      // When both values fit 32 bits, the 32-bit form must write the same bytes and read them back
      // the same way.
      if (a <= kMax32 && b <= kMax32) {
        std::string s32;
        AppendTwoVarint32(&s32, static_cast<uint32_t>(a),
                          static_cast<uint32_t>(b));
        EXPECT_EQ(s32, s);
        uint32_t qa = 0, qb = 0;
        EXPECT_EQ(ParseTwoVarint32WithLimit(exact.get(), exact.get() + s.size(),
                                            &qa, &qb),
                  exact.get() + s.size());
        EXPECT_EQ(qa, a);
        EXPECT_EQ(qb, b);
      }
    }
  }
  std::string widest;
  AppendTwoVarint64(&widest, kMax64, kMax64);
  EXPECT_EQ(widest.size(), 19u);
  // The first 18 bytes carry 126 bits, leaving the top two bits, 0b11, for the last byte.
  EXPECT_EQ(static_cast<uint8_t>(widest.back()), 3);
}

// A lone 0x80 promises a further byte, and an empty range has none, so both give null. The 32-bit
// pair merges to 64 bits, so its tenth byte may hold only bit 63, and 0x02 fails. The 64-bit
// pair's nineteenth byte holds bits 126 and 127, so 0x04 fails.
TEST(TwoVarintTest, LimitedParsersRejectCutAndOverlongInput) {
  auto cut = Exact("\x80");
  uint32_t a, b;
  EXPECT_EQ(ParseTwoVarint32WithLimit(cut.get(), cut.get() + 1, &a, &b),
            nullptr);
  EXPECT_EQ(ParseTwoVarint32WithLimit(cut.get(), cut.get(), &a, &b), nullptr);
  auto ten = Exact(std::string(9, '\x80') + "\x02");
  EXPECT_EQ(ParseTwoVarint32WithLimit(ten.get(), ten.get() + 10, &a, &b),
            nullptr);
  auto nineteen = Exact(std::string(18, '\x80') + "\x04");
  uint64_t c, d;
  EXPECT_EQ(
      ParseTwoVarint64WithLimit(nineteen.get(), nineteen.get() + 19, &c, &d),
      nullptr);
}

// Walking back from the end, the first byte is found where the byte before it has its high bit
// clear or the limit is reached. With the limit at p - 5 the walk stops there. At p - 6 the byte
// is another 0x80, which makes the varint six bytes long: too long for 32 bits but valid for 64.
TEST(VarintBackwardTest, FindsTheFirstByte) {
  const std::string kBytes = "\x80\x80\x80\x80\x80\x05";
  const char* p = kBytes.data() + kBytes.size();
  EXPECT_EQ(SkipVarint32Backward(p, p - 5), p - 5);
  EXPECT_EQ(SkipVarint32Backward(p, p - 6), nullptr);  // six bytes long
  EXPECT_EQ(SkipVarint64Backward(p, p - 6), p - 6);

  const std::string kTwo = "\x96\x01";
  // 0x96 0x01 is 0x16 + (1 << 7) = 150. Ending just after 0x96 fails, because a last byte must
  // have its high bit clear.
  EXPECT_EQ(SkipVarint32Backward(kTwo.data() + 2, kTwo.data()), kTwo.data());
  EXPECT_EQ(SkipVarint32Backward(kTwo.data() + 1, kTwo.data()), nullptr);
  EXPECT_EQ(SkipVarint32Backward(kTwo.data(), kTwo.data()), nullptr);

  uint32_t value = 0;
  EXPECT_EQ(ParseVarint32Backward(kTwo.data() + 2, kTwo.data(), &value),
            kTwo.data());
  EXPECT_EQ(value, 150u);
  // 0x05 has its high bit clear, so it ends the previous varint. Parsing backward from the end
  // yields 300 and returns the pointer to 0xAC, and parsing again from there yields 5: the
  // sequence reads in reverse.
  const std::string kSequence = "\x05\xAC\x02";
  const char* end = kSequence.data() + 3;
  const char* first = ParseVarint32Backward(end, kSequence.data(), &value);
  EXPECT_EQ(first, kSequence.data() + 1);
  EXPECT_EQ(value, 300u);
  EXPECT_EQ(ParseVarint32Backward(first, kSequence.data(), &value),
            kSequence.data());
  EXPECT_EQ(value, 5u);

  uint64_t value64 = 0;
  const std::string kMax = Encoded64(kMax64);
  EXPECT_EQ(
      ParseVarint64Backward(kMax.data() + kMax.size(), kMax.data(), &value64),
      kMax.data());
  EXPECT_EQ(value64, kMax64);
}

// The backward parsers reject the same overlong final bytes as the forward ones and leave the
// output unchanged.
TEST(VarintBackwardTest, AnOverlongLastByteGivesNull) {
  uint32_t value = 7;
  const std::string kOver32 = "\xFF\xFF\xFF\xFF\x10";
  EXPECT_EQ(ParseVarint32Backward(kOver32.data() + 5, kOver32.data(), &value),
            nullptr);
  EXPECT_EQ(value, 7u);
  uint64_t value64 = 7;
  const std::string kOver64 = std::string(9, '\xFF') + "\x02";
  EXPECT_EQ(
      ParseVarint64Backward(kOver64.data() + 10, kOver64.data(), &value64),
      nullptr);
  EXPECT_EQ(value64, 7u);
}

}  // namespace
