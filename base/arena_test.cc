/*
 * Exercises the arena through its public calls. The tests cover the exact text of each fatal
 * precondition, a system-refused block seen in a child process, large requests on their own
 * blocks, the switch to the overflow list, in-place and moving reallocation, alignment up to 1 MB,
 * page-aligned blocks, a caller-owned first block and concurrent use of SafeArena.
 */
#include "base/arena.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/child_process.h"

namespace base {
namespace {

using ::testing::HasSubstr;

bool IsAligned(const void* p, std::uintptr_t alignment) {
  return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

struct DeathCase {
  const char* name;
  std::function<void()> fails;
  const char* text;
};

TEST(ArenaDeathTest, BrokenPreconditionsAreFatalWithTheirTexts) {
  // Two static pages aligned to 8192 serve both the accepted and the refused given-first-block
  // cases.
  alignas(8192) static char page[8192 * 2];
  // Each lambda must die with output matching its regex; the name shows up in the trace when one
  // does not.
  const DeathCase cases[] = {
      {"block size 8", [] { UnsafeArena arena(8); },
       "arena:[0-9]+\\] Check failed: block_size_ > "
       "static_cast<size_t>\\(kDefaultAlignment\\) orig_block_size = 8\n"},
      {"page aligned, 10000", [] { UnsafeArena arena(10000, true); },
       "Check failed: block_size_ & \\(kPageSize - 1\\) == 0U block_size is "
       "not amultiple of kPageSize\n"},
      {"page aligned, odd first block",
       [] { UnsafeArena arena(page + 8, 8192, true); },
       "Check failed: !page_aligned_ \\|\\| "
       "\\(reinterpret_cast<uintptr_t>\\(first\\) & \\(kPageSize - 1\\)\\) "
       "== 0 \n"},
      {"alignment 3", [] { UnsafeArena(1024).AllocAligned(16, 3); },
       "Check failed: alignment > 0 && 0 == \\(alignment & \\(alignment - "
       "1\\)\\) \n"},
      {"alignment 2 MB", [] { UnsafeArena(1024).AllocAligned(16, 2097152); },
       "Check failed: adjusted_alignment <= 1U << 20 Alignment on boundaries "
       "greater than 1MB not supported.\n"},
      {"overflow list absent", [] { UnsafeArena(1024).IndexToBlock(16); },
       "Check failed: overflow_blocks_ != nullptr \n"},
      {"negative index", [] { UnsafeArena(1024).IndexToBlock(-1); },
       "Check failed: index >= 0 \\(-1 vs. 0\\) \n"},
      {"size overflow",
       [] {
         // Alignment 64 goes to the aligned allocator, and rounding the huge size up to 64 trips
         // the overflow check.
         UnsafeArena(1024).AllocAligned(
             std::numeric_limits<std::size_t>::max() - 10, 64);
       },
       "Block size overflows when rounded up to 64\n"},
  };
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.fails(), c.text);
  }
  // Accepted neighbours of the refused cases.
  UnsafeArena nine(9);
  UnsafeArena page_aligned(16384, true);
  UnsafeArena given_page(page, 8192, true);
  EXPECT_NE(UnsafeArena(1024).AllocAligned(16, 1 << 20), nullptr);
}

// Run in a child whose allocator returns null rather than stopping.
TEST(ArenaFreshProcess, DISABLED_AllocatesMoreThanTheMachineHas) {
  UnsafeArena arena(1024);
  arena.Alloc(std::size_t{1} << 62);
}

TEST(ArenaTest, ABlockTheSystemRefusesIsFatal) {
  // The sanitizer option makes the allocator return null instead of stopping the child itself, so
  // the arena's check is what fires.
  const testing::ChildResult child = testing::RunTestsInChild(
      "ASAN_OPTIONS=allocator_may_return_null=1", "ArenaFreshProcess.*");
  EXPECT_NE(child.exit_code, 0);
  EXPECT_THAT(child.output,
              HasSubstr("Check failed: memory != nullptr Could not allocate "
                        "a block of 4611686018427387904 bytes\n"));
}

TEST(ArenaTest, LargeRequestsGetTheirOwnBlock) {
  // 300 exceeds 1024 / 4 = 256, so AllocAligned gives it its own block.
  UnsafeArena arena(1024);
  char* small = arena.Alloc(8);
  // Alloc() would take it from the current block, where it fits.
  char* large = arena.AllocAligned(300, 1);
  EXPECT_EQ(arena.block_count(), 2u);
  EXPECT_EQ(arena.IndexToBlock(1)->mem, large);
  EXPECT_EQ(arena.IndexToBlock(1)->size, 300u);
  // The current block stays current.
  EXPECT_EQ(arena.Alloc(8), small + 8);
  EXPECT_EQ(arena.SpaceAllocated(), 1024u + 300u);
}

TEST(ArenaTest, TheSeventeenthBlockGoesToTheOverflowList) {
  UnsafeArena arena(1024);
  std::vector<char*> large;
  // Fifteen large blocks plus block 0 fill all 16 inline records.
  for (int i = 0; i < 15; ++i) large.push_back(arena.AllocAligned(300, 1));
  EXPECT_EQ(arena.block_count(), 16u);
  EXPECT_EQ(arena.IndexToBlock(15)->mem, large.back());
  EXPECT_DEATH(arena.IndexToBlock(16), "overflow_blocks_ != nullptr");

  large.push_back(arena.AllocAligned(300, 1));
  EXPECT_EQ(arena.block_count(), 17u);
  EXPECT_EQ(arena.IndexToBlock(16)->mem, large.back());
  EXPECT_DEATH(arena.IndexToBlock(17),
               "static_cast<size_t>\\(index_in_overflow_blocks\\) < "
               "overflow_blocks_->size\\(\\)");

  char* first = arena.IndexToBlock(0)->mem;
  // Reset drops the 16 extra blocks and the overflow list, and rewinds to block 0's start.
  arena.Reset();
  EXPECT_EQ(arena.block_count(), 1u);
  EXPECT_EQ(arena.SpaceAllocated(), 1024u);
  EXPECT_EQ(arena.Alloc(8), first);
}

TEST(ArenaTest, ReallocGrowsTheLastAllocationInPlace) {
  // Trace: text sits at offset 0 and grows in place to 100, and later is cut at 100 and shrunk to
  // 2, so Alloc(1) lands at 102. Moving text puts 200 bytes at 103. Growing that last allocation
  // to 950 needs more than the 921 bytes left, so it moves to a block of its own.
  UnsafeArena arena(1024);
  char* text = arena.Alloc(10);
  std::memcpy(text, "0123456789", 10);
  EXPECT_EQ(arena.Realloc(text, 10, 100), text);

  char* later = arena.Alloc(4);
  EXPECT_EQ(arena.Realloc(later, 4, 2), later);  // shrinks in place
  EXPECT_EQ(arena.Alloc(1), later + 2);
  // An earlier allocation moves, with its bytes.
  char* moved = arena.Realloc(text, 100, 200);
  EXPECT_NE(moved, text);
  EXPECT_EQ(std::string(moved, 10), "0123456789");
  // Shrinking one that is not the last keeps it.
  EXPECT_EQ(arena.Realloc(text, 100, 50), text);
  // The last one moves when its block has no room left.
  char* grown = arena.Realloc(moved, 200, 950);
  EXPECT_NE(grown, moved);
  EXPECT_EQ(std::string(grown, 10), "0123456789");
}

TEST(ArenaTest, AdjustLastAllocationOnlyMovesTheLastOne) {
  UnsafeArena arena(1024);
  char* first = arena.Alloc(16);
  char* last = arena.Alloc(16);
  EXPECT_FALSE(arena.AdjustLastAllocation(nullptr, 8));
  EXPECT_FALSE(arena.AdjustLastAllocation(first, 8));
  // The room past last is 1024 - 16 = 1008 bytes, less than 2000.
  EXPECT_FALSE(arena.AdjustLastAllocation(last, 2000));
  EXPECT_TRUE(arena.AdjustLastAllocation(last, 4));
  EXPECT_EQ(arena.Alloc(1), last + 4);
}

TEST(ArenaTest, AllocationsMeetTheirAlignment) {
  // The initial 1-byte Alloc unaligns the free start. 32 KB requests exceed a quarter of 64 KB and
  // get their own blocks; the smaller ones are aligned inside the current block.
  UnsafeArena arena(1 << 16);
  arena.Alloc(1);
  for (const int alignment : {1, 2, 8, 16, 64, 4096, 1 << 20}) {
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{100}, std::size_t{1} << 15}) {
      SCOPED_TRACE(std::to_string(alignment) + " " + std::to_string(size));
      char* memory = arena.AllocAligned(size, alignment);
      ASSERT_NE(memory, nullptr);
      EXPECT_TRUE(IsAligned(memory, alignment));
      std::memset(memory, 1, size);
    }
  }
  EXPECT_EQ(arena.Alloc(0), nullptr);
  EXPECT_EQ(arena.AllocAligned(0, 64), nullptr);
}

TEST(ArenaTest, PageAlignedBlocksStartAtPageBoundaries) {
  UnsafeArena arena(16384, true);
  EXPECT_TRUE(IsAligned(arena.IndexToBlock(0)->mem, BaseArena::kPageSize));
  // 5000 exceeds 16384 / 4 = 4096. Page alignment lifts 64 to 8192, and the block is rounded to
  // one page.
  char* large = arena.AllocAligned(5000, 64);
  EXPECT_TRUE(IsAligned(large, BaseArena::kPageSize));
  EXPECT_EQ(arena.IndexToBlock(1)->size, 8192u);
}

TEST(ArenaTest, AGivenFirstBlockIsUsedAndLeftToItsOwner) {
  alignas(8) char first[256];
  {
    // Reset aligns first + 1 up to first + 8, wasting 7 bytes. The 250-byte request exceeds 255 /
    // 4 = 63, so it gets a second block.
    UnsafeArena arena(first + 1, 255);
    char* memory = arena.Alloc(8);
    EXPECT_EQ(memory, first + 8);  // moved up to a multiple of 8
    arena.Alloc(250);              // more than is left
    EXPECT_EQ(arena.block_count(), 2u);
    arena.Reset();
    EXPECT_EQ(arena.Alloc(8), first + 8);
  }
  // The arena's destructor did not free the buffer, so it can still be written.
  first[0] = 1;  // still the caller's
}

TEST(SafeArenaTest, ThreadsGetDisjointMemory) {
  // Each thread's Realloc may grow in place or move. The check is that every final pointer is
  // distinct and holds its thread's bytes at both ends.
  SafeArena arena(4096);
  constexpr int kThreads = 4;
  constexpr int kAllocations = 2000;
  std::vector<std::vector<char*>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&arena, &taken, t] {
      for (int i = 0; i < kAllocations; ++i) {
        char* memory = arena.Alloc(24);
        std::memset(memory, t, 24);
        memory = arena.Realloc(memory, 24, 48);
        std::memset(memory, t, 48);
        taken[t].push_back(memory);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<char*> all;
  for (int t = 0; t < kThreads; ++t) {
    for (char* memory : taken[t]) {
      EXPECT_EQ(memory[0], t);
      EXPECT_EQ(memory[47], t);
      all.insert(memory);
    }
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kAllocations));
}

}  // namespace
}  // namespace base
