/*
 * Tests Buffer's construction, moves, growth and zero-copy stream behaviour by reading its bytes
 * through Contents and Spare, which split the storage at the size. Growth cases pin the exact
 * capacities the doubling rule yields, and the last tests round-trip TraceEvent messages through
 * the stream to show that serialisation writes what SerializePartialAsString produces.
 */
#include "client/base/buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "apps/haldo/pelko/client/proto/trace_event.pb.h"
#include "client/base/testing/sanitizers.h"

namespace pelko {
namespace {

std::string Contents(const Buffer& buffer) {
  return std::string(buffer.data(), static_cast<size_t>(buffer.size()));
}

// The bytes from the size up to the capacity.
std::string Spare(const Buffer& buffer) {
  return std::string(buffer.data() + buffer.size(),
                     static_cast<size_t>(buffer.capacity() - buffer.size()));
}

// A buffer of `capacity` bytes of storage, none in use.
Buffer WithCapacity(int64_t capacity) {
  Buffer buffer;
  buffer.Reserve(capacity);
  return buffer;
}

TEST(BufferTest, DefaultBuiltIsEmptyWithoutStorage) {
  Buffer buffer;
  EXPECT_EQ(buffer.size(), 0);
  EXPECT_EQ(buffer.capacity(), 0);
  EXPECT_EQ(buffer.data(), nullptr);
}

TEST(BufferTest, ConstructionCopiesExactly) {
  const char bytes[] = {'a', '\0', 'b'};
  Buffer buffer(bytes, 3);
  EXPECT_EQ(buffer.size(), 3);
  EXPECT_EQ(buffer.capacity(), 3);
  EXPECT_NE(buffer.data(), bytes);
  EXPECT_EQ(Contents(buffer), std::string(bytes, 3));
}

TEST(BufferTest, ConstructionFromNullAndZeroOwnsAnEmptyBlock) {
  // new char[0] still returns a block, so data() need not be null here; only size and capacity are
  // checked.
  Buffer buffer(nullptr, 0);
  EXPECT_EQ(buffer.size(), 0);
  EXPECT_EQ(buffer.capacity(), 0);
}

TEST(BufferTest, ConstructionWithNegativeSizeFailsToAllocate) {
  // std::bad_array_new_length derives from std::bad_alloc, so this expectation catches the throw
  // from AllocateUninitialized.
  EXPECT_THROW(Buffer("x", -1), std::bad_alloc);
}

TEST(BufferTest, IsMoveOnly) {
  static_assert(!std::is_copy_constructible_v<Buffer>);
  static_assert(!std::is_copy_assignable_v<Buffer>);
  static_assert(std::is_nothrow_move_constructible_v<Buffer>);
  static_assert(std::is_nothrow_move_assignable_v<Buffer>);
}

TEST(BufferTest, MoveConstructionTakesEverythingAndEmptiesTheSource) {
  Buffer source("abc", 3);
  const char* storage = source.data();
  Buffer target(std::move(source));
  EXPECT_EQ(target.data(), storage);
  EXPECT_EQ(Contents(target), "abc");
  EXPECT_EQ(source.size(), 0);
  EXPECT_EQ(source.capacity(), 0);
  EXPECT_EQ(source.data(), nullptr);
}

TEST(BufferTest, MoveAssignmentReplacesTheTargetAndEmptiesTheSource) {
  Buffer source("abc", 3);
  Buffer target("0123456789", 10);
  target = std::move(source);
  EXPECT_EQ(Contents(target), "abc");
  // Capacity 3 shows the target took the source's storage instead of keeping its own 10 bytes.
  EXPECT_EQ(target.capacity(), 3);
  EXPECT_EQ(source.size(), 0);
  EXPECT_EQ(source.capacity(), 0);
  EXPECT_EQ(source.data(), nullptr);
}

TEST(BufferTest, SelfMoveAssignmentKeepsTheContents) {
  Buffer buffer("abc", 3);
  Buffer& alias = buffer;
  // Through the alias this is a self-move, which the this != &other check must survive with the
  // contents intact.
  buffer = std::move(alias);
  EXPECT_EQ(Contents(buffer), "abc");
}

TEST(BufferTest, ReserveAtLeastDoubles) {
  struct Case {
    int64_t capacity;
    int64_t requested;
    int64_t expected;
  };
  // 128 comes from doubling 64; 300 exceeds double; 0 doubled is 0, so 5 wins; requests at or
  // below 64, including -1, change nothing.
  for (const Case& c : {Case{64, 100, 128}, Case{128, 300, 300}, Case{0, 5, 5},
                        Case{64, 64, 64}, Case{64, 10, 64}, Case{64, -1, 64}}) {
    SCOPED_TRACE(testing::Message() << c.capacity << " -> " << c.requested);
    Buffer buffer = WithCapacity(c.capacity);
    buffer.Reserve(c.requested);
    EXPECT_EQ(buffer.capacity(), c.expected);
    EXPECT_EQ(buffer.size(), 0);
  }
}

TEST(BufferTest, GrowthKeepsTheBytesInUseAndZeroesTheRest) {
  Buffer buffer("abcd", 4);
  buffer.Resize(2);  // "cd" is given up and not carried over
  // From capacity 4 this gives max(8, 10) = 10, copying only the 2 bytes in use and zeroing the
  // other 8.
  buffer.Reserve(10);
  EXPECT_EQ(Contents(buffer), "ab");
  EXPECT_EQ(Spare(buffer), std::string(8, '\0'));
}

TEST(BufferTest, AppendGrowsByTheLargerOfDoubleAndNeed) {
  Buffer buffer;
  buffer.Append("0123456789", 10);
  EXPECT_EQ(buffer.capacity(), 10);
  // The first Append allocated exactly 10 because double of 0 is 0; this one needs 11, and double
  // of 10 wins with 20.
  buffer.Append("x", 1);
  EXPECT_EQ(buffer.capacity(), 20);
  EXPECT_EQ(Contents(buffer), "0123456789x");
  EXPECT_EQ(Spare(buffer), std::string(9, '\0'));
}

TEST(BufferTest, AppendOfItsOwnBytesSurvivesGrowth) {
  Buffer buffer("abc", 3);
  // The source points into storage that growth replaces; Append holds the old block until the copy
  // is done.
  buffer.Append(buffer.data(), buffer.size());
  EXPECT_EQ(Contents(buffer), "abcabc");
}

TEST(BufferTest, NegativeCountsCountAsZero) {
  Buffer buffer("abc", 3);
  buffer.Append("x", -1);
  EXPECT_EQ(Contents(buffer), "abc");
  // Resize clamps -1 to 0, and shrinking never frees storage, so capacity stays 3.
  buffer.Resize(-1);
  EXPECT_EQ(buffer.size(), 0);
  EXPECT_EQ(buffer.capacity(), 3);
}

TEST(BufferTest, ShrinkingKeepsBytesThatComeBackIntoView) {
  Buffer buffer("0123456789abcdef", 16);
  buffer.Resize(8);
  EXPECT_EQ(buffer.capacity(), 16);
  buffer.Resize(16);
  EXPECT_EQ(Contents(buffer), "0123456789abcdef");
  buffer.Clear();
  EXPECT_EQ(buffer.size(), 0);
  EXPECT_EQ(buffer.capacity(), 16);
  // Bytes kept since the earlier shrink return into view unchanged.
  buffer.Resize(4);
  EXPECT_EQ(Contents(buffer), "0123");
}

TEST(BufferTest, FailedGrowthLeavesTheBufferUnchanged) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer ends the process on this allocation";
  }
  Buffer buffer("abc", 3);
  // max / 2 passes the doubling unchanged, so the allocation itself throws before ReplaceStorage
  // touches any member.
  EXPECT_THROW(buffer.Reserve(std::numeric_limits<int64_t>::max() / 2),
               std::bad_alloc);
  EXPECT_EQ(buffer.capacity(), 3);
  EXPECT_EQ(Contents(buffer), "abc");
}

TEST(BufferTest, NextOnAFullBufferGrowsByAtLeastSixteen) {
  Buffer buffer;
  void* data = nullptr;
  int count = 0;
  // Empty buffer: max(0, 0 + 16) = 16, all of it handed out and counted as written.
  ASSERT_TRUE(buffer.Next(&data, &count));
  EXPECT_EQ(data, buffer.data());
  EXPECT_EQ(count, 16);
  EXPECT_EQ(buffer.size(), 16);
  EXPECT_EQ(buffer.capacity(), 16);

  // Full at 16: max(32, 16 + 16) = 32, with the second 16 bytes handed out.
  ASSERT_TRUE(buffer.Next(&data, &count));
  EXPECT_EQ(data, buffer.data() + 16);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(buffer.size(), 32);
  EXPECT_EQ(buffer.capacity(), 32);
}

TEST(BufferTest, NextHandsOutAllSpareRoomWithoutGrowing) {
  Buffer buffer = WithCapacity(100);
  buffer.Resize(10);
  const char* storage = buffer.data();
  void* data = nullptr;
  int count = 0;
  ASSERT_TRUE(buffer.Next(&data, &count));
  EXPECT_EQ(buffer.data(), storage);
  EXPECT_EQ(data, buffer.data() + 10);
  EXPECT_EQ(count, 90);
  EXPECT_EQ(buffer.size(), 100);
  EXPECT_EQ(buffer.ByteCount(), 100);
}

TEST(BufferTest, BackUpGivesBackBytesButNeverGoesBelowZero) {
  struct Case {
    int count;
    int64_t expected_size;
  };
  // Each case starts from 16 written bytes; BackUp clamps its count to [0, 16], so negative counts
  // change nothing and counts above 16 stop at size 0.
  for (const Case& c : {Case{5, 11}, Case{0, 16}, Case{-3, 16}, Case{16, 0},
                        Case{17, 0}, Case{std::numeric_limits<int>::max(), 0},
                        Case{std::numeric_limits<int>::min(), 16}}) {
    SCOPED_TRACE(c.count);
    Buffer buffer;
    void* data = nullptr;
    int count = 0;
    buffer.Next(&data, &count);
    buffer.BackUp(c.count);
    EXPECT_EQ(buffer.size(), c.expected_size);
    EXPECT_EQ(buffer.ByteCount(), c.expected_size);
    EXPECT_EQ(buffer.capacity(), 16);
  }
}

TEST(BufferTest, DoesNotAllowAliasing) {
  Buffer buffer;
  // Buffer does not override AllowsAliasing, so it keeps the ZeroCopyOutputStream default of
  // false.
  EXPECT_FALSE(buffer.AllowsAliasing());
}

TraceEvent EventOfSize(int name_size) {
  TraceEvent event;
  event.set_type(TraceEvent::BEGIN);
  event.set_id(7);
  event.set_name(std::string(static_cast<size_t>(name_size), 'n'));
  TraceEventArgument* arg = event.add_arg();
  arg->set_key("key");
  arg->set_value("value");
  return event;
}

TEST(BufferTest, SerialisesMessagesOfEverySize) {
  // 100000 bytes exceed the first 16-byte growth, so the stream calls Next repeatedly and gives
  // back the unused tail with BackUp.
  for (int name_size : {0, 5, 100, 100000}) {
    SCOPED_TRACE(name_size);
    const TraceEvent event = EventOfSize(name_size);
    Buffer buffer;
    ASSERT_TRUE(event.SerializePartialToZeroCopyStream(&buffer));
    EXPECT_EQ(Contents(buffer), event.SerializePartialAsString());

    TraceEvent parsed;
    ASSERT_TRUE(parsed.ParsePartialFromArray(buffer.data(),
                                             static_cast<int>(buffer.size())));
    EXPECT_EQ(parsed.name(), event.name());
  }
}

TEST(BufferTest, SerialisationAppendsAfterTheBytesInUse) {
  const TraceEvent event = EventOfSize(3);
  Buffer buffer("head", 4);
  // The buffer starts full, so the first Next grows it to max(8, 4 + 16) = 20 and hands out the 16
  // bytes after "head".
  ASSERT_TRUE(event.SerializePartialToZeroCopyStream(&buffer));
  EXPECT_EQ(Contents(buffer), "head" + event.SerializePartialAsString());
}

}  // namespace
}  // namespace pelko
