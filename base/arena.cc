/*
 * Bump allocation over a chain of blocks. The constructor sets up block 0 from caller memory,
 * page-aligned memory or malloc, and Reset() rewinds the free start to block 0 after releasing
 * every other block. Allocations are cut from the current block through freestart_ and remaining_.
 * AllocateWithFallback gives a request above a quarter of the block size a block of its own, or
 * else makes a fresh current block when the old one cannot fit or align the request. Block records
 * fill first_blocks_ up to 16 and then an overflow vector, and SafeArena wraps each operation in
 * mu_.
 */
#include "base/arena.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>

#include "base/logging.h"

namespace base {
namespace {

constexpr char kFile[] = "base/arena";

// `size` rounded up to a multiple of `alignment`, a power of two.
std::size_t RoundUp(std::size_t size, std::size_t alignment) {
  // Keeps size + alignment - 1 from wrapping. A size of SIZE_MAX - 10 with alignment 64 fails
  // here.
  BASE_CHECK(kFile,
             size <= std::numeric_limits<std::size_t>::max() - (alignment - 1))
      << "Block size overflows when rounded up to " << alignment;
  // For example, 300 rounded to 64 becomes 320.
  return (size + alignment - 1) & ~(alignment - 1);
}

// Memory of both allocators is released by free here.
void ReleaseBlock(const BaseArena::AllocatedBlock& block) {
  // Both malloc and posix_memalign memory are released with free, so blocks need no record of
  // which allocator made them.
  std::free(block.mem);
}

char* AllocateAligned(std::size_t size, std::size_t alignment) {
  void* memory = nullptr;
  // A non-zero result means failure; the null that is returned then is caught by the callers'
  // checks.
  if (posix_memalign(&memory, alignment, size) != 0) return nullptr;
  return static_cast<char*>(memory);
}

}  // namespace

BaseArena::BaseArena(char* first, std::size_t block_size, bool page_aligned)
    : block_size_(block_size),
      first_block_externally_owned_(first != nullptr),
      page_aligned_(page_aligned) {
  // A block size of 9 passes; 8 or less is fatal.
  BASE_CHECK(kFile, block_size_ > static_cast<size_t>(kDefaultAlignment))
      << "orig_block_size = " << block_size;
  // A caller's block is used as given. Its alignment record stays 0, and the destructor leaves it
  // alone.
  if (first != nullptr) {
    BASE_CHECK(kFile, !page_aligned_ || (reinterpret_cast<uintptr_t>(first) &
                                         (kPageSize - 1)) == 0);
    first_blocks_[0].mem = first;
  } else if (page_aligned_) {
    BASE_CHECK_AS(kFile, (block_size_ & (kPageSize - 1)) == 0U,
                  "block_size_ & (kPageSize - 1) == 0U")
        << "block_size is not a"
        << "multiple of kPageSize";
    first_blocks_[0].mem = AllocateAligned(block_size_, kPageSize);
    first_blocks_[0].alignment = kPageSize;
  } else {
    first_blocks_[0].mem = static_cast<char*>(std::malloc(block_size_));
  }
  BASE_CHECK(kFile, first_blocks_[0].mem != nullptr)
      << "Could not allocate the first block of " << block_size_ << " bytes";
  first_blocks_[0].size = block_size_;
  // Points the free start at block 0 and checks that it can be moved up to a multiple of 8.
  BaseArena::Reset();
}

BaseArena::~BaseArena() {
  FreeBlocks();
  // Block 0 is freed only when the arena allocated it.
  if (!first_block_externally_owned_) ReleaseBlock(first_blocks_[0]);
}

// FreeBlocks keeps block 0, so the counters go back to one block of block_size_ bytes.
void BaseArena::Reset() {
  FreeBlocks();
  freestart_ = first_blocks_[0].mem;
  remaining_ = first_blocks_[0].size;
  last_alloc_ = nullptr;
  space_allocated_ = block_size_;
  BASE_CHECK(kFile, SatisfyAlignment(kDefaultAlignment));
}

// The room counts from the start of the last allocation to the end of its block, so its current
// bytes can be grown into or given back. last_alloc_ is set only by TakeFromCurrentBlock; a
// request given a block of its own never becomes the last allocation.
bool BaseArena::AdjustLastAllocation(void* last, std::size_t new_size) {
  if (last == nullptr || last != last_alloc_) return false;
  char* const block_end = freestart_ + remaining_;
  const auto room = static_cast<std::size_t>(block_end - last_alloc_);
  if (new_size > room) return false;
  freestart_ = last_alloc_ + new_size;
  remaining_ = room - new_size;
  return true;
}

std::size_t BaseArena::block_count() const {
  return blocks_alloced_ +
         (overflow_blocks_ == nullptr ? 0 : overflow_blocks_->size());
}

const BaseArena::AllocatedBlock* BaseArena::IndexToBlock(int index) const {
  BASE_CHECK_GE(kFile, index, 0);
  if (index < kMaxFirstBlocks) return &first_blocks_[index];
  BASE_CHECK(kFile, overflow_blocks_ != nullptr);
  const int index_in_overflow_blocks = index - kMaxFirstBlocks;
  BASE_CHECK(kFile, static_cast<size_t>(index_in_overflow_blocks) <
                        overflow_blocks_->size());
  return &(*overflow_blocks_)[index_in_overflow_blocks];
}

// The mutex covers both the fast path and the fallback.
char* BaseArena::AllocLocked(absl::Mutex* mu, std::size_t size) {
  absl::MutexLock lock(mu);
  if (FitsCurrentBlock(size)) return TakeFromCurrentBlock(size);
  return AllocateWithFallback(size, 1);
}

// The lock is held only for the in-place attempt. AllocLocked takes it again, and the copy runs
// outside it.
char* BaseArena::ReallocLocked(absl::Mutex* mu, char* original,
                               std::size_t old_size, std::size_t new_size) {
  {
    absl::MutexLock lock(mu);
    if (AdjustLastAllocation(original, new_size)) return original;
  }
  // A shrink of an allocation that is not the last keeps its memory; the bytes past new_size are
  // not reused.
  if (new_size <= old_size) return original;
  char* const resized = AllocLocked(mu, new_size);
  // The new region holds new_size > old_size bytes, so copying old_size bytes stays in bounds.
  if (old_size != 0) std::memcpy(resized, original, old_size);
  return resized;
}

char* BaseArena::ReallocUnlocked(char* original, std::size_t old_size,
                                 std::size_t new_size) {
  if (AdjustLastAllocation(original, new_size)) return original;
  if (new_size <= old_size) return original;
  char* const resized = FitsCurrentBlock(new_size)
                            ? TakeFromCurrentBlock(new_size)
                            : AllocateWithFallback(new_size, 1);
  if (old_size != 0) std::memcpy(resized, original, old_size);
  return resized;
}

char* BaseArena::AllocateWithFallback(std::size_t size, int alignment) {
  // A zero size returns null before the alignment check, so AllocAligned(0, 3) is not fatal.
  if (size == 0) return nullptr;
  BASE_CHECK(kFile, alignment > 0 && 0 == (alignment & (alignment - 1)));
  // With 1024-byte blocks, 300 > 256 gets an exact 300-byte block, and the current block stays
  // current.
  if (size > block_size_ / 4) return AllocNewBlock(size, alignment)->mem;
  // When aligning would use up the current block or the size no longer fits, the old block's rest
  // is abandoned for a fresh one.
  if (!SatisfyAlignment(static_cast<std::size_t>(alignment)) ||
      size > remaining_) {
    MakeNewBlock(alignment);
  }
  BASE_CHECK(kFile, size <= remaining_);
  return TakeFromCurrentBlock(size);
}

bool BaseArena::SatisfyAlignment(std::size_t alignment) {
  // For example, a free start ending in 0x3 with alignment 8 has an overage of 3 and wastes 5
  // bytes. A gap equal to remaining_ is refused too.
  const std::size_t overage =
      reinterpret_cast<std::uintptr_t>(freestart_) & (alignment - 1);
  if (overage > 0) {
    const std::size_t waste = alignment - overage;
    if (waste >= remaining_) return false;
    freestart_ += waste;
    remaining_ -= waste;
  }
  return true;
}

BaseArena::AllocatedBlock* BaseArena::AllocNewBlock(std::size_t size,
                                                    int alignment) {
  const auto requested = static_cast<std::size_t>(alignment);
  std::size_t adjusted_alignment;
  // Power-of-two alignments make lcm the larger value: page aligned, 64 becomes 8192; otherwise 2
  // becomes 8 and 64 stays 64.
  if (page_aligned_) {
    adjusted_alignment = std::lcm(requested, kPageSize);
  } else if (requested < 2) {
    adjusted_alignment = 1;
  } else if (requested == static_cast<std::size_t>(kDefaultAlignment)) {
    adjusted_alignment = requested;
  } else {
    adjusted_alignment =
        std::lcm(requested, static_cast<std::size_t>(kDefaultAlignment));
  }
  BASE_CHECK(kFile, adjusted_alignment <= 1U << 20)
      << "Alignment on boundaries greater than 1MB not supported.";

  char* memory;
  // Alignments of 16 or less rely on malloc's own alignment.
  if (adjusted_alignment <= 16) {
    memory = static_cast<char*>(std::malloc(size));
  } else {
    // A page-aligned 5000-byte request: the alignment is 8192, which is not below 5000, so only
    // the page rounding applies, giving 8192 bytes.
    if (adjusted_alignment < size) size = RoundUp(size, adjusted_alignment);
    if (page_aligned_) size = RoundUp(size, kPageSize);
    memory = AllocateAligned(size, adjusted_alignment);
  }
  BASE_CHECK(kFile, memory != nullptr)
      << "Could not allocate a block of " << size << " bytes";

  AllocatedBlock* block;
  // blocks_alloced_ already counts block 0, so the first new block takes record 1.
  if (blocks_alloced_ < kMaxFirstBlocks) {
    block = &first_blocks_[blocks_alloced_++];
  } else {
    if (overflow_blocks_ == nullptr) {
      overflow_blocks_ = std::make_unique<std::vector<AllocatedBlock>>();
    }
    block = &overflow_blocks_->emplace_back();
  }
  *block = {memory, size, adjusted_alignment};
  // Counts the rounded size actually allocated.
  space_allocated_ += size;
  return block;
}

void BaseArena::MakeNewBlock(int alignment) {
  const AllocatedBlock* block = AllocNewBlock(block_size_, alignment);
  freestart_ = block->mem;
  remaining_ = block->size;
  BASE_CHECK(kFile, SatisfyAlignment(alignment));
}

void BaseArena::FreeBlocks() {
  // Starts at 1 to keep block 0. Cleared records make IndexToBlock show empty entries.
  for (int i = 1; i < blocks_alloced_; ++i) {
    ReleaseBlock(first_blocks_[i]);
    first_blocks_[i] = AllocatedBlock();
  }
  blocks_alloced_ = 1;
  if (overflow_blocks_ != nullptr) {
    for (const AllocatedBlock& block : *overflow_blocks_) ReleaseBlock(block);
    overflow_blocks_.reset();
  }
}

void SafeArena::Reset() {
  absl::MutexLock lock(&mu_);
  BaseArena::Reset();
}

char* SafeArena::AllocAligned(std::size_t size, int alignment) {
  absl::MutexLock lock(&mu_);
  return AllocateWithFallback(size, alignment);
}

}  // namespace base
