/*
 * Tests ChunkedBuffer through its public calls, comparing chunk contents as strings. Global
 * operator new and delete are replaced so that one test can see which blocks are freed and in what
 * order. Delete records each non-null pointer into a fixed array while recording_frees is set. The
 * destruction test then matches those pointers against the chunks' data pointers. That test is
 * skipped under AddressSanitizer, which does not call these operators.
 */
#include "client/base/chunked_buffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/base/testing/sanitizers.h"

namespace {

// The blocks freed while `recording_frees` is set, in order; fixed storage,
// since the record must not allocate.
bool recording_frees = false;
// Holds at most 64 entries; frees past that are not recorded, which leaves room for the three
// chunks the destruction test watches.
const void* freed_blocks[64];
std::size_t freed_count = 0;

void RecordFree(const void* memory) {
  if (recording_frees && memory != nullptr && freed_count < 64) {
    freed_blocks[freed_count++] = memory;
  }
}

}  // namespace

// Out of line, so that the compiler does not pair the malloc and free inside
// with the new and delete expressions it inlines them into.
__attribute__((noinline)) void* operator new(std::size_t size) {
  // A zero-byte request still gets a distinct non-null block, and failure throws rather than
  // returning null.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* memory) noexcept {
  RecordFree(memory);
  std::free(memory);
}
// The sized form records the same way, since either form may release a chunk's storage.
__attribute__((noinline)) void operator delete(void* memory,
                                               std::size_t) noexcept {
  RecordFree(memory);
  std::free(memory);
}

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Buffer BufferOf(const std::string& text) {
  return Buffer(text.data(), static_cast<int64_t>(text.size()));
}

// Copies each chunk into a string so that matchers can compare contents; an empty chunk shows as
// "".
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
  // Braces pass one empty Buffer, giving one chunk: empty() is false though size() is 0.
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
  // Notes where chunk A's bytes live, to show the same storage ends up in first.
  const char* a_storage = second.begin()->data();

  first.Append(std::move(second));
  EXPECT_THAT(Chunks(first), ElementsAre("C", "A", "B"));
  // The second chunk of first is A; equal pointers show it was moved, not copied.
  EXPECT_EQ(std::next(first.begin())->data(), a_storage);
}

TEST(ChunkedBufferTest, MovingLeavesTheSourceWithNoChunk) {
  ChunkedBuffer source(BufferOf("a"));
  ChunkedBuffer constructed(std::move(source));
  EXPECT_TRUE(source.empty());
  EXPECT_THAT(Chunks(constructed), ElementsAre("a"));

  ChunkedBuffer assigned(BufferOf("old"));
  // Assigning over a buffer holding "old" replaces its chunk rather than appending to it.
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

TEST(ChunkedBufferTest, DestructionDestroysTheChunksLastFirst) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer does not call this file's operator "
                    "delete, which records the frees";
  }
  std::optional<ChunkedBuffer> chunked(BufferOf("a"));
  chunked->Append(BufferOf("b"));
  chunked->Append(BufferOf("c"));
  std::vector<const void*> storage;
  for (const Buffer& chunk : *chunked) storage.push_back(chunk.data());

  // The record is reset and switched on just around the reset, so only frees caused by destroying
  // the chunked buffer are captured.
  freed_count = 0;
  recording_frees = true;
  chunked.reset();
  recording_frees = false;

  std::vector<const void*> freed_storage;
  // Keeps only the freed blocks that were chunk storage, in free order, and ignores any other
  // frees. Example: frees of c, b, a give storage[2], storage[1], storage[0].
  for (std::size_t i = 0; i < freed_count; ++i) {
    for (const void* chunk : storage) {
      if (freed_blocks[i] == chunk) freed_storage.push_back(chunk);
    }
  }
  EXPECT_THAT(freed_storage, ElementsAre(storage[2], storage[1], storage[0]));
}

}  // namespace
}  // namespace pelko
