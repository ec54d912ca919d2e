/*
 * Tests the 16-bit name hash against a byte-by-byte rotate-and-XOR definition, the once-per-hash
 * announcements, the once-flags that forget or mark every hash, and the number packing round trip.
 * Hashing a name may write an announcement to standard error, so tests that only check values
 * capture that output and discard it. The announcement test depends on process-wide state, so it
 * sets the clear-once flag first to start from an empty bitmap.
 */
#include "base/trace_name_packing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "absl/flags/flag.h"
#include "base/testing/recording_log_sink.h"

namespace base {
namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Worked case for "ab": 97 rotated left by 5 is 3104, and 3104 XOR 98 gives 3138. The empty name
// never enters either loop, so it stays 0.
TEST(TraceNamePackingTest, HashesRotateAndXorEachByte) {
  CaptureStderr();
  EXPECT_EQ(PackNameTo16("a"), 97);
  EXPECT_EQ(PackNameTo16("ab"), 3138);
  EXPECT_EQ(PackNameTo16(""), 0);
  // The explicit length keeps the zero byte: 0xff rotated by 5 is 8160, and XOR with 0 leaves it
  // unchanged.
  EXPECT_EQ(PackNameTo16(std::string("\xff\x00", 2)), 0xff << 5);
  GetCapturedStderr();
}

// Searching again one past each hit means overlapping matches are counted.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Lengths 0 to 39 cover both even and odd sizes. Odd sizes reach the single trailing byte after
// the paired loop, and the bytes from length*37+200 include values above 127.
TEST(TraceNamePackingTest, HashesEveryLengthAsTheRotatingDefinition) {
  std::string name;
  CaptureStderr();
  for (int length = 0; length < 40; ++length) {
    std::uint16_t expected = 0;
    // The cast to uint8_t stops bytes above 127 from sign-extending into the expected hash.
    for (const char byte : name) {
      expected =
          static_cast<std::uint16_t>(((expected << 5) | (expected >> 11)) ^
                                     static_cast<std::uint8_t>(byte));
    }
    EXPECT_EQ(PackNameTo16(name), expected) << length;
    name.push_back(static_cast<char>(length * 37 + 200));
  }
  GetCapturedStderr();
}

// The bitmap and the once-flags are process-wide: the announcements are
// followed in one test, in order. Each announcement is a bare line on
// standard error and a log line (also on standard error by default).
TEST(TraceNamePackingTest, AnnouncesEachNewHashOnce) {
  testing::ScopedRecordingLogSink sink;
  absl::SetFlag(&FLAGS_rpc_add_ktrace_clear_once, true);
  CaptureStderr();
  // The clear-once flag empties the bitmap, so this name is new and announced; the second call
  // finds its bit set and adds nothing.
  const std::uint16_t hash = PackNameTo16("first name");
  PackNameTo16("first name");
  const std::string first = GetCapturedStderr();
  const std::string announcement =
      "PackNameTo16 " + std::to_string(hash) + ";first name\n";
  // The clear notice comes before the announcement because the once-flags are handled before the
  // bitmap is read.
  EXPECT_EQ(first.find("PackNameTo16=clear once\n"), 0u) << first;
  EXPECT_NE(first.find("\n" + announcement), std::string::npos) << first;
  // Two copies are expected: the bare line and the log line. A third copy would mean the repeat
  // call announced again.
  EXPECT_EQ(Occurrences(first, announcement), 2) << first;
  EXPECT_FALSE(absl::GetFlag(FLAGS_rpc_add_ktrace_clear_once));
  // The sink sees only the log side: the clear notice and the announcement.
  ASSERT_EQ(sink.entries().size(), 2u);
  EXPECT_THAT(sink.entries()[0].text,
              ::testing::MatchesRegex("I.* tracecontext-ktrace:[0-9]+\\] "
                                      "PackNameTo16=clear once"));
  EXPECT_EQ(sink.entries()[1].text_message + "\n", announcement);

  // Once set, every hash counts as announced, so neither name below is printed.
  absl::SetFlag(&FLAGS_rpc_add_ktrace_set_once, true);
  CaptureStderr();
  PackNameTo16("second name");
  PackNameTo16("third name");
  const std::string after_set = GetCapturedStderr();
  // The notice appears once as a bare line and once as a log line, and only the first call prints
  // it because the flag resets itself.
  EXPECT_EQ(Occurrences(after_set, "PackNameTo16=set once\n"), 2);
  EXPECT_EQ(Occurrences(after_set, "name"), 0) << after_set;
  EXPECT_FALSE(absl::GetFlag(FLAGS_rpc_add_ktrace_set_once));

  // Clearing again makes "second name" new, even though it was hashed while all bits were set.
  absl::SetFlag(&FLAGS_rpc_add_ktrace_clear_once, true);
  CaptureStderr();
  PackNameTo16("second name");
  EXPECT_EQ(Occurrences(GetCapturedStderr(), ";second name\n"), 2);
}

// For example, 24576 has highest bit 14; 24576>>11 is 12, and 12&7 is 4. That gives
// (14<<11)|(4<<8) = 29696. Unpacking gives (4|8)<<11 = 24576. For 65535, bits 8 to 11 are dropped,
// so it unpacks to 61695.
TEST(TraceNamePackingTest, NumbersPackIntoSixteenBits) {
  const struct {
    std::uint32_t number;
    std::uint16_t packed;
    std::uint32_t unpacked;
  } kCases[] = {
      {0, 0, 0},
      {24575, 24575, 24575},
      {24576, 29696, 24576},
      {65535, 32767, 61695},
      {4294967295u, 65535, 4026531840u | 255},
      {0x12345, (16 << 11) | (1 << 8) | 0x45, 0x10000 | 0x45 | (1 << 13)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PackTo16(c.number), c.packed) << c.number;
    EXPECT_EQ(UnpackFrom16(c.packed), c.unpacked) << c.number;
  }
  EXPECT_EQ(TruncateTo16(65537), 1);
}

}  // namespace
}  // namespace base
