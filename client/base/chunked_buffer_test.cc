#include "client/base/chunked_buffer.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Buffer BufferOf(const std::string& text) {
  return Buffer(text.data(), static_cast<int64_t>(text.size()));
}

std::vector<std::string> Chunks(const ChunkedBuffer& chunked) {
  std::vector<std::string> chunks;
  for (const Buffer& chunk : chunked) {
    chunks.emplace_back(chunk.data(), static_cast<size_t>(chunk.size()));
  }
  return chunks;
}

TEST(ChunkedBufferTest, IsMoveOnly) {
  static_assert(!std::is_copy_constructible_v<ChunkedBuffer>);
  static_assert(!std::is_copy_assignable_v<ChunkedBuffer>);
  static_assert(std::is_nothrow_move_constructible_v<ChunkedBuffer>);
  static_assert(std::is_nothrow_move_assignable_v<ChunkedBuffer>);
}

TEST(ChunkedBufferTest, DefaultBuiltHasNoChunk) {
  ChunkedBuffer chunked;
  EXPECT_TRUE(chunked.empty());
  EXPECT_EQ(chunked.size(), 0);
  EXPECT_THAT(Chunks(chunked), IsEmpty());
}

TEST(ChunkedBufferTest, AnEmptyChunkStillCounts) {
  ChunkedBuffer chunked{Buffer()};
  EXPECT_FALSE(chunked.empty());
  EXPECT_EQ(chunked.size(), 0);
  chunked.PopFront();
  EXPECT_TRUE(chunked.empty());
}

TEST(ChunkedBufferTest, PopFrontOnNoChunkDoesNothing) {
  ChunkedBuffer chunked;
  chunked.PopFront();
  EXPECT_TRUE(chunked.empty());
}

TEST(ChunkedBufferTest, KeepsChunksInArrivalOrderAndSumsTheirSizes) {
  ChunkedBuffer chunked(BufferOf("ab"));
  chunked.Append(Buffer());
  chunked.Append(BufferOf("cde"));
  EXPECT_THAT(Chunks(chunked), ElementsAre("ab", "", "cde"));
  EXPECT_EQ(chunked.size(), 5);

  chunked.PopFront();
  EXPECT_THAT(Chunks(chunked), ElementsAre("", "cde"));
  EXPECT_EQ(chunked.size(), 3);
}

TEST(ChunkedBufferTest, AppendingAnotherMovesItsChunksWithoutCopying) {
  ChunkedBuffer first(BufferOf("C"));
  ChunkedBuffer second(BufferOf("A"));
  second.Append(BufferOf("B"));
  const char* a_storage = second.begin()->data();

  first.Append(std::move(second));
  EXPECT_THAT(Chunks(first), ElementsAre("C", "A", "B"));
  EXPECT_EQ(std::next(first.begin())->data(), a_storage);
}

TEST(ChunkedBufferTest, MovingLeavesTheSourceWithNoChunk) {
  ChunkedBuffer source(BufferOf("a"));
  ChunkedBuffer constructed(std::move(source));
  EXPECT_TRUE(source.empty());
  EXPECT_THAT(Chunks(constructed), ElementsAre("a"));

  ChunkedBuffer assigned(BufferOf("old"));
  assigned = std::move(constructed);
  EXPECT_TRUE(constructed.empty());
  EXPECT_THAT(Chunks(assigned), ElementsAre("a"));
}

TEST(ChunkedBufferTest, AppendToKeepsWhatTheTargetHolds) {
  ChunkedBuffer chunked(BufferOf("bc"));
  chunked.Append(Buffer());
  chunked.Append(BufferOf("d"));
  Buffer out = BufferOf("a");
  chunked.AppendTo(&out);
  EXPECT_EQ(std::string(out.data(), static_cast<size_t>(out.size())), "abcd");
  EXPECT_THAT(Chunks(chunked), ElementsAre("bc", "", "d"));
}

}  // namespace
}  // namespace pelko
