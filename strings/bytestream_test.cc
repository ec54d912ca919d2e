/*
 * Tests the sinks and sources of bytestream.h with small arrays and strings whose expected
 * contents and capacities are worked out by hand. Each sink is checked for what it writes, how
 * much room ReserveAppendBuffer lends, and whether bytes written into that room are appended
 * without a second copy. Death tests confirm that bad reservation arguments are fatal for each
 * checking sink. Captured stderr confirms the ERROR text that sources log when a copy runs past
 * their input.
 */
#include "strings/bytestream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace strings {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

TEST(CheckedArrayByteSinkTest, DropsWhatDoesNotFitAndRemembersIt) {
  char array[4];
  CheckedArrayByteSink sink(array, sizeof(array));
  sink.Append("abc", 3);
  EXPECT_FALSE(sink.IsTruncated());
  sink.Append("de", 2);
  EXPECT_EQ(std::string(array, 4), "abcd");
  EXPECT_EQ(sink.WrittenSize(), 4u);
  EXPECT_TRUE(sink.IsTruncated());
  // An empty append fits, so the earlier truncation must stay recorded rather than be reset.
  sink.Append("", 0);
  EXPECT_TRUE(sink.IsTruncated());  // stays set

  char scratch[8];
  std::size_t allocated = 0;
  // The array is full, so its room of 0 is below the minimum of 1, and the scratch comes back with
  // its whole size.
  EXPECT_EQ(
      sink.ReserveAppendBuffer(1, 1, scratch, sizeof(scratch), &allocated),
      scratch);
  EXPECT_EQ(allocated, sizeof(scratch));
}

TEST(CheckedArrayByteSinkTest, ReservedRoomIsTheArrayAndIsNotCopiedAgain) {
  char array[16];
  CheckedArrayByteSink sink(array, sizeof(array));
  sink.Append("ab", 2);
  char scratch[4];
  std::size_t allocated = 0;
  char* buffer =
      sink.ReserveAppendBuffer(3, 3, scratch, sizeof(scratch), &allocated);
  ASSERT_EQ(buffer, array + 2);
  EXPECT_EQ(allocated, 14u);
  std::memcpy(buffer, "cde", 3);
  // Appending the lent pointer itself is the in-place case: only the size moves.
  sink.Append(buffer, 3);
  EXPECT_EQ(std::string(array, sink.WrittenSize()), "abcde");
}

TEST(RawArrayByteSinkTest, WritesInOrderAndOffersItsNextByte) {
  char array[8] = {};
  RawArrayByteSink sink(array);
  sink.Append("ab", 2);
  char scratch[1];
  std::size_t allocated = 0;
  char* buffer = sink.ReserveAppendBuffer(1, 5, scratch, 1, &allocated);
  EXPECT_EQ(buffer, array + 2);
  EXPECT_EQ(allocated, 5u);
  buffer[0] = 'c';
  sink.Append(buffer, 1);
  sink.Append("d", 1);
  EXPECT_STREQ(array, "abcd");
}

TEST(GrowingArrayByteSinkTest, GrowsByHalfOrToWhatIsNeeded) {
  struct Case {
    std::size_t initial_capacity;
    std::size_t appended;
    std::size_t capacity_after;
  };
  // Each row traces GrowTo. 100 holding 101 becomes max(101, 150) = 150. 10 holding 30 takes
  // exactly what is needed. 0 holding 1 grows from empty. 8 bytes into 8 fit without growing.
  const Case cases[] = {{100, 101, 150}, {10, 30, 30}, {0, 1, 1}, {8, 8, 8}};
  for (const Case& c : cases) {
    GrowingArrayByteSink sink(c.initial_capacity);
    const std::string bytes(c.appended, 'x');
    sink.Append(bytes.data(), bytes.size());
    EXPECT_EQ(sink.capacity(), c.capacity_after) << c.initial_capacity;
    EXPECT_EQ(sink.size(), c.appended);
  }
}

TEST(GrowingArrayByteSinkTest, ReservedBufferIsAppendedWithoutCopy) {
  GrowingArrayByteSink sink(4);
  sink.Append("ab", 2);
  char scratch[1];
  std::size_t allocated = 0;
  char* buffer = sink.ReserveAppendBuffer(10, 20, scratch, 1 + 9, &allocated);
  EXPECT_EQ(sink.capacity(), 22u);  // max(2 + 20, 4 * 3 / 2)
  EXPECT_EQ(allocated, 20u);
  std::memcpy(buffer, "cdef", 4);
  sink.Append(buffer, 4);
  std::size_t size = 0;
  std::unique_ptr<char[]> taken = sink.TakeBuffer(&size);
  EXPECT_EQ(std::string(taken.get(), size), "abcdef");
}

TEST(GrowingArrayByteSinkTest, ExpandGrowsByAtLeastHalf) {
  GrowingArrayByteSink sink(100);
  sink.Expand(10);
  // Expand(10) from 100 asks for 110, but growth by half wins. Expand(100) from 150 asks for 250,
  // which is above 225.
  EXPECT_EQ(sink.capacity(), 150u);
  sink.Expand(100);
  EXPECT_EQ(sink.capacity(), 250u);
}

TEST(GrowingArrayByteSinkTest, TakeBufferShrinksOnlyLargeHalfEmptyArrays) {
  struct Case {
    std::size_t capacity;
    std::size_t held;
    std::size_t taken_capacity;
  };
  // 700 of 1000 is under the three-quarter mark of 750 and shrinks; 760 is not; a capacity of 256
  // is not above 256, so it never shrinks.
  const Case cases[] = {{1000, 700, 700}, {1000, 760, 1000}, {256, 10, 256}};
  for (const Case& c : cases) {
    GrowingArrayByteSink sink(c.capacity);
    const std::string bytes(c.held, 'y');
    sink.Append(bytes.data(), bytes.size());
    EXPECT_EQ(sink.capacity(), c.capacity);
    sink.ShrinkToFit();
    EXPECT_EQ(sink.capacity(), c.taken_capacity) << c.capacity << " " << c.held;
    std::size_t size = 0;
    std::unique_ptr<char[]> taken = sink.TakeBuffer(&size);
    EXPECT_EQ(std::string(taken.get(), size), bytes);
    EXPECT_EQ(sink.capacity(), 0u);
    EXPECT_EQ(sink.size(), 0u);
    // A sink emptied by TakeBuffer starts again from a null buffer and a capacity of zero.
    sink.Append("z", 1);  // still usable
    EXPECT_EQ(sink.TakeBuffer(&size)[0], 'z');
    EXPECT_EQ(size, 1u);
  }
}

TEST(StringByteSinkTest, AppendsAndReturnsScratchUnchecked) {
  std::string dest = "x";
  StringByteSink sink(&dest);
  sink.Append("yz", 2);
  EXPECT_EQ(dest, "xyz");
  std::size_t allocated = 0;
  // A zero minimum and null scratch would fail the checks of the other sinks; this one returns
  // them unchanged.
  EXPECT_EQ(sink.ReserveAppendBuffer(0, 0, nullptr, 0, &allocated), nullptr);
  EXPECT_EQ(allocated, 0u);
}

TEST(ByteSinkDeathTest, ReserveWithBadArgumentsIsFatal) {
  char array[4];
  char scratch[2];
  std::size_t allocated = 0;
  CheckedArrayByteSink checked(array, sizeof(array));
  RawArrayByteSink raw(array);
  GrowingArrayByteSink growing(4);
  // Has no ReserveAppendBuffer of its own, so the base version is what gets checked.
  DiscardingByteSink discarding;  // the default
  for (ByteSink* sink :
       std::vector<ByteSink*>{&checked, &raw, &growing, &discarding}) {
    // Each call breaks one rule: first a zero minimum, then scratch of 2 below a minimum of 3.
    EXPECT_DEATH(sink->ReserveAppendBuffer(0, 1, scratch, 2, &allocated),
                 "bytestream.*Check min_capacity >= 1 failed: ");
    EXPECT_DEATH(sink->ReserveAppendBuffer(3, 3, scratch, 2, &allocated),
                 "Check scratch_capacity >= min_capacity failed: ");
  }
}

TEST(ByteSinkTest, DefaultAppendOwnedCopiesAndReleasesAtOnce) {
  std::string dest;
  StringByteSink sink(&dest);
  int released = 0;
  sink.AppendOwned("abc", &released,
                   [](void* count) { ++*static_cast<int*>(count); });
  EXPECT_EQ(dest, "abc");
  EXPECT_EQ(released, 1);
}

TEST(FlatByteSourceTest, CopyToMovesBytesAndReportsOverrun) {
  FlatByteSource source("abcdef");
  std::string dest;
  StringByteSink sink(&dest);
  source.CopyTo(&sink, 2);
  EXPECT_EQ(dest, "ab");
  EXPECT_EQ(source.Available(), 4u);
  EXPECT_EQ(source.Peek(), "cdef");

  ::testing::internal::CaptureStderr();
  // Only 4 bytes remain, so 4 are copied and the overrun is logged once Peek comes back empty.
  source.CopyTo(&sink, 10);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              MatchesRegex(".*bytestream ?: ?[0-9]+\\] RAW: "
                           "ByteSource::CopyTo\\(\\) overran input\\.\n"));
  EXPECT_EQ(dest, "abcdef");
  EXPECT_EQ(source.Available(), 0u);
}

TEST(LimitByteSourceTest, HandsOutOnlyItsLimit) {
  FlatByteSource inner("0123456789");
  LimitByteSource source(&inner, 4);
  EXPECT_EQ(source.Available(), 4u);
  EXPECT_EQ(source.Peek(), "0123");
  source.Skip(1);
  EXPECT_EQ(source.Available(), 3u);
  std::string dest;
  StringByteSink sink(&dest);
  source.CopyTo(&sink, 3);
  EXPECT_EQ(dest, "123");
  EXPECT_EQ(source.Available(), 0u);
  EXPECT_EQ(source.Peek(), "");
  // Skipping 1 and copying 3 through the wrapper moved the inner source from 10 bytes left to 6.
  EXPECT_EQ(inner.Available(), 6u);  // the wrapped source moved along
}

TEST(LimitByteSourceTest, CopyBeyondTheLimitStopsAtIt) {
  FlatByteSource inner("0123456789");
  LimitByteSource source(&inner, 4);
  std::string dest;
  StringByteSink sink(&dest);
  ::testing::internal::CaptureStderr();
  // 6 exceeds the limit of 4, so the copy is clamped to 4 before it reaches the inner source,
  // which then still has 6 left.
  source.CopyTo(&sink, 6);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("overran input."));
  EXPECT_EQ(dest, "0123");
  EXPECT_EQ(source.Available(), 0u);
  EXPECT_EQ(inner.Available(), 6u);
}

TEST(LimitByteSourceDeathTest, SkipBeyondTheLimitIsFatal) {
  FlatByteSource inner("0123456789");
  LimitByteSource source(&inner, 4);
  // Skip, unlike CopyTo, does not clamp: 5 past a limit of 4 fails Consume's check.
  EXPECT_DEATH(source.Skip(5), "Check n <= limit_ failed: ");
}

}  // namespace
}  // namespace strings
