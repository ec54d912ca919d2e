/*
 * Tests of each memory block kind: narrowing the window while the whole range is kept,
 * NewMemBlock's choice of class by size, footprints, alignment, handing a block to a Cord, and the
 * release callbacks. Fatal misuse is checked by death tests; releases are left to the sanitizers
 * when blocks are destroyed.
 */
#include "strings/memblock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

namespace strings {
namespace {

// Counts its destructions.
class CountingMemBlock : public NoCleanupMemBlock {
 public:
  // Borrows its bytes, so tests can pass stack arrays, and bumps the caller's counter on
  // destruction; the counter must outlive the block.
  CountingMemBlock(char* data, std::uint64_t length, int* destroyed)
      : NoCleanupMemBlock(data, length), destroyed_(destroyed) {}
  ~CountingMemBlock() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(MemBlockTest, WindowNarrowsWhileTheWholeRangeIsKept) {
  std::unique_ptr<MemBlock> block = std::make_unique<MallocedMemBlock>(10);
  std::memcpy(block->data(), "0123456789", 10);
  block->remove_prefix(2);
  block->remove_suffix(3);
  EXPECT_EQ(std::string(block->data(), block->length()), "23456");
  EXPECT_EQ(block->orig_length(), 10u);
  EXPECT_EQ(std::string(block->orig_data(), block->orig_length()),
            "0123456789");
  block->remove_prefix(5);  // all of it: an empty window at the old end
  EXPECT_EQ(block->length(), 0u);
  // The window start has moved 2 + 5 = 7 bytes past the original start.
  EXPECT_EQ(block->data(), block->orig_data() + 7);
  // The sanitizers see the whole malloc'ed range freed on destruction.
}

TEST(MemBlockDeathTest, NarrowingBeyondTheWindowIsFatal) {
  NewedMemBlock block(10);
  block.remove_prefix(4);
  // After remove_prefix(4) the window is 6 bytes long, so 7 is refused at either end.
  EXPECT_DEATH(
      block.remove_prefix(7),
      "memblock:[0-9]+\\] Check failed: n <= length\\(\\) \\(7 vs. 6\\)");
  EXPECT_DEATH(block.remove_suffix(7), "Check failed: n <= length\\(\\)");
}

TEST(NewMemBlockTest, PicksItsClassBySize) {
  struct Case {
    std::uint64_t size;
    bool own_array;  // a NewedMemBlock rather than bytes beside the block
  };
  // FitsWithBlock tests (size % 1024) - 1 < 976 unsigned: 977 gives 976 and fails, a multiple of
  // 1024 gives 0 - 1, which wraps to the largest value, and 2000 % 1024 = 976 gives 975, which
  // fits.
  const Case cases[] = {{1, false},    {3, false},    {976, false},
                        {977, true},   {1023, true},  {1024, true},
                        {1025, false}, {2000, false}, {2048, true}};
  for (const Case& c : cases) {
    std::unique_ptr<MemBlock> block = NewMemBlock(c.size);
    EXPECT_EQ(block->length(), c.size);
    EXPECT_EQ(dynamic_cast<NewedMemBlock*>(block.get()) != nullptr, c.own_array)
        << c.size;
    if (!c.own_array) {
      // The bytes follow the block object in the same allocation.
      EXPECT_EQ(block->data(),
                reinterpret_cast<char*>(block.get()) + sizeof(MemBlock))
          << c.size;
    }
    // Writing every byte lets the sanitizers catch an allocation shorter than length().
    std::memset(block->data(), 'x', block->length());
  }
}

TEST(NewMemBlockTest, ZeroIsAnEmptyBlockOwningNothing) {
  std::unique_ptr<MemBlock> block = NewMemBlock(0);
  EXPECT_NE(dynamic_cast<NoCleanupMemBlock*>(block.get()), nullptr);
  EXPECT_EQ(block->data(), nullptr);
  EXPECT_EQ(block->length(), 0u);
}

TEST(NewMemBlockTest, SizesThatCannotBeAllocatedFailAsNewDoes) {
  // Sizes that go beside the block, so close to the top of the range that
  // the sum with the block object would wrap into a tiny allocation.
  for (const std::uint64_t size :
       {~std::uint64_t{0} - 50, ~std::uint64_t{0} - 47}) {
    // The remainders, 973 and 976, lie in 1..976, so both sizes take the beside-the-block path,
    // where AllocationSize throws before the sum can wrap.
    ASSERT_LE(size % 1024, 976u);
    EXPECT_THROW(NewMemBlock(size), std::bad_alloc) << size;
  }
}

TEST(MemBlockTest, FootprintIsTheWholeRangePlusTheBlock) {
  const std::unique_ptr<MemBlock> blocks[] = {
      NewMemBlock(0), NewMemBlock(100), NewMemBlock(2048),
      std::make_unique<StringDataMemBlock>(
          std::make_unique<std::string>(33, 's')),
      std::make_unique<AlignedMemBlock>(64, 64)};
  for (const std::unique_ptr<MemBlock>& block : blocks) {
    // Footprints use orig_length(), so narrowing by half changes nothing; the empty block loses 0
    // bytes.
    block->remove_prefix(block->length() / 2);
    const MemBlockFootprint footprint = block->GetFootprint();
    EXPECT_EQ(footprint.value, -1);
    EXPECT_EQ(footprint.bytes, block->orig_length() + sizeof(MemBlock));
  }
}

TEST(AlignedMemBlockTest, AlignsItsBytes) {
  AlignedMemBlock aligned(100, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.data()) % 64, 0u);
  std::memset(aligned.data(), 0, aligned.length());
  // Size 0 returns before any allocation, for every power-of-two alignment including 1.
  for (const std::uint64_t alignment : {1u, 2u, 64u, 4096u}) {
    AlignedMemBlock empty(0, alignment);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.length(), 0u);
  }
}

TEST(AlignedMemBlockDeathTest, AlignmentNotAPowerOfTwoIsFatal) {
  // 3 & 2 is 2, which the failed check prints as "(0 vs. 2)" before its message.
  EXPECT_DEATH(AlignedMemBlock(16, 3),
               "Check failed: 0u == alignment & \\(alignment - 1\\) \\(0 vs. "
               "2\\) +alignment \\(3\\) is not a power of 2\\.");
}

TEST(MemBlockToCordTest, CordSharesTheBytesUntilItsLastCopyGoes) {
  char bytes[] = "shared bytes";
  int destroyed = 0;
  auto block = std::make_unique<CountingMemBlock>(bytes, 12, &destroyed);
  block->remove_prefix(7);
  absl::Cord cord = MemBlockToCord(std::move(block));
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(cord, "bytes");
  // The Cord points into the stack array itself, which must outlive every Cord sharing it.
  EXPECT_EQ(cord.TryFlat()->data(), bytes + 7);  // not copied
  {
    // Clearing the original leaves this copy holding the bytes; the block goes only when the copy
    // leaves the scope.
    absl::Cord copy = cord;
    cord = absl::Cord();
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(MemBlockToCordTest, EmptyWindowGivesAnEmptyCordAndFreesTheBlock) {
  char bytes[] = "abc";
  int destroyed = 0;
  auto block = std::make_unique<CountingMemBlock>(bytes, 3, &destroyed);
  block->remove_suffix(3);
  // Removing all 3 bytes empties the window, so the call destroys the block before returning.
  EXPECT_TRUE(MemBlockToCord(std::move(block)).empty());
  EXPECT_EQ(destroyed, 1);
}

TEST(MemBlockTest, AdoptedMemoryIsReleasedWhole) {
  // The sanitizers see each adopted range freed with its own release.
  MallocedMemBlock malloced(static_cast<char*>(std::malloc(8)), 8);
  NewedMemBlock newed(std::make_unique<char[]>(8), 8);
  auto text = std::make_unique<std::string>("a heap string, long enough");
  const char* bytes = text->data();
  StringDataMemBlock string_block(std::move(text));
  EXPECT_EQ(string_block.data(), bytes);
  // Each class must still release its whole original range after losing a byte at both ends.
  for (MemBlock* block :
       std::initializer_list<MemBlock*>{&malloced, &newed, &string_block}) {
    block->remove_prefix(1);
    block->remove_suffix(1);
  }
  EXPECT_EQ(std::string(string_block.data(), string_block.length()),
            " heap string, long enoug");
}

TEST(MemBlockToCordTest, NewBlocksOfEveryClassRelease) {
  // 10 and 5000 (remainder 904) go beside their block; 1000 (remainder 1000) gets an array of its
  // own.
  for (const std::uint64_t size : {10u, 1000u, 5000u}) {
    std::unique_ptr<MemBlock> block = NewMemBlock(size);
    std::memset(block->data(), 'm', block->length());
    absl::Cord cord = MemBlockToCord(std::move(block));
    EXPECT_EQ(cord, std::string(size, 'm'));
  }  // the sanitizers see each block freed
}

TEST(ReleaseFunctionsTest, EachReleasesItsKindAndAcceptsNull) {
  int destroyed = 0;
  DeleteMemBlock(new CountingMemBlock(nullptr, 0, &destroyed));
  EXPECT_EQ(destroyed, 1);
  DeleteHeapString(new std::string(100, 'h'));
  DeleteByteArray(new char[10]);
  ReleaseNothing(nullptr);
  // The deleting callbacks accept null because delete of a null pointer does nothing.
  DeleteMemBlock(nullptr);
  DeleteHeapString(nullptr);
  DeleteByteArray(nullptr);
}

}  // namespace
}  // namespace strings
