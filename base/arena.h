#ifndef PELKO_BASE_ARENA_H_
#define PELKO_BASE_ARENA_H_

// Arenas: bump allocators that hand out memory from large blocks, never
// free single allocations, and release everything at Reset() or
// destruction.
//
//   UnsafeArena arena(4096);
//   char* name = arena.Alloc(length);
//   name = arena.Realloc(name, length, 2 * length);  // in place when last
//   auto* table = arena.AllocAligned(64 * sizeof(double), 64);
//
// Allocations may ask for alignment up to 1 MB. A request above a quarter
// of the block size gets a block of its own, so it never wastes the rest of
// the current block. The arena keeps 16 block records inside itself and
// further ones in an overflow list. UnsafeArena serves one user at a time;
// SafeArena takes a mutex around each operation. A broken precondition or
// an allocation the system refuses is a fatal check.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "absl/synchronization/mutex.h"

namespace base {

class BaseArena {
 public:
  static constexpr int kDefaultAlignment = 8;
  static constexpr std::size_t kPageSize = 8192;

  // One block of the arena.
  struct AllocatedBlock {
    char* mem = nullptr;
    std::size_t size = 0;
    // 1, 8 or 16: from malloc; larger: from the aligned allocator; 0: the
    // first block, unless page aligned.
    std::size_t alignment = 0;
  };

  BaseArena(const BaseArena&) = delete;
  BaseArena& operator=(const BaseArena&) = delete;
  virtual ~BaseArena();

  // Frees every block but the first and starts over at its beginning.
  virtual void Reset();

  // `size` bytes, byte aligned; null for 0.
  virtual char* Alloc(std::size_t size) = 0;
  // `size` bytes at a multiple of `alignment`, a power of two up to 1 MB
  // (more is fatal); null for 0.
  virtual char* AllocAligned(std::size_t size, int alignment) = 0;
  // Grows or shrinks an allocation of `old_size` bytes: in place when it is
  // the last allocation and its block has room, else into new memory with
  // the old bytes copied (a shrink elsewhere keeps the memory).
  virtual char* Realloc(char* original, std::size_t old_size,
                        std::size_t new_size) = 0;

  // Moves the end of the last allocation, which `last` must be, so that it
  // holds `new_size` bytes; false, changing nothing, when `last` is not the
  // last allocation or its block is too small.
  bool AdjustLastAllocation(void* last, std::size_t new_size);

  // Bytes in all blocks.
  std::size_t SpaceAllocated() const { return space_allocated_; }
  std::size_t block_count() const;
  // Blocks 0 to 15 are the records inside the arena (unused ones empty);
  // later ones are in the overflow list and must exist.
  const AllocatedBlock* IndexToBlock(int index) const;

 protected:
  // `first`, when given, is the first block: it holds `block_size`
  // bytes and stays the caller's. Blocks hold `block_size` bytes, more than
  // kDefaultAlignment; page aligned, they start at multiples of kPageSize
  // and their size must be a multiple of it.
  BaseArena(char* first, std::size_t block_size, bool page_aligned);

  // The forms of an arena with a mutex: the copy of a moving reallocation
  // happens outside it.
  char* AllocLocked(absl::Mutex* mu, std::size_t size);
  char* ReallocLocked(absl::Mutex* mu, char* original, std::size_t old_size,
                      std::size_t new_size);

  char* ReallocUnlocked(char* original, std::size_t old_size,
                        std::size_t new_size);

  // The fast path: `size` bytes at the free start, which the caller has
  // checked is non-zero and fits.
  char* TakeFromCurrentBlock(std::size_t size) {
    last_alloc_ = freestart_;
    freestart_ += size;
    remaining_ -= size;
    return last_alloc_;
  }
  bool FitsCurrentBlock(std::size_t size) const {
    return size != 0 && size <= remaining_;
  }

  // Every allocation that the fast path cannot serve.
  char* AllocateWithFallback(std::size_t size, int alignment);

 private:
  static constexpr int kMaxFirstBlocks = 16;

  // Moves the free start up to a multiple of `alignment`; false when the
  // current block cannot absorb the gap.
  bool SatisfyAlignment(std::size_t alignment);
  // A block of `size` bytes for an allocation aligned to `alignment`.
  AllocatedBlock* AllocNewBlock(std::size_t size, int alignment);
  // A new block of block_size_ bytes becomes the current one.
  void MakeNewBlock(int alignment);
  void FreeBlocks();

  std::size_t space_allocated_ = 0;
  const std::size_t block_size_;
  // The fast path's fields. The two pointers are kept apart: stored as one
  // pair, the next allocation's load of freestart_ would stall.
  char* freestart_ = nullptr;
  std::size_t remaining_ = 0;
  char* last_alloc_ = nullptr;
  std::unique_ptr<std::vector<AllocatedBlock>> overflow_blocks_;
  const bool first_block_externally_owned_;
  const bool page_aligned_;
  std::uint8_t blocks_alloced_ = 1;
  AllocatedBlock first_blocks_[kMaxFirstBlocks];
};

// An arena for one user at a time.
class UnsafeArena final : public BaseArena {
 public:
  explicit UnsafeArena(std::size_t block_size, bool page_aligned = false)
      : BaseArena(nullptr, block_size, page_aligned) {}
  UnsafeArena(char* first_block, std::size_t block_size,
              bool page_aligned = false)
      : BaseArena(first_block, block_size, page_aligned) {}

  char* Alloc(std::size_t size) override {
    if (FitsCurrentBlock(size)) return TakeFromCurrentBlock(size);
    return AllocateWithFallback(size, 1);
  }
  char* AllocAligned(std::size_t size, int alignment) override {
    return AllocateWithFallback(size, alignment);
  }
  char* Realloc(char* original, std::size_t old_size,
                std::size_t new_size) override {
    return ReallocUnlocked(original, old_size, new_size);
  }
};

// An arena that several threads may share.
class SafeArena final : public BaseArena {
 public:
  explicit SafeArena(std::size_t block_size, bool page_aligned = false)
      : BaseArena(nullptr, block_size, page_aligned) {}
  SafeArena(char* first_block, std::size_t block_size,
            bool page_aligned = false)
      : BaseArena(first_block, block_size, page_aligned) {}

  void Reset() override;
  char* Alloc(std::size_t size) override { return AllocLocked(&mu_, size); }
  char* AllocAligned(std::size_t size, int alignment) override;
  char* Realloc(char* original, std::size_t old_size,
                std::size_t new_size) override {
    return ReallocLocked(&mu_, original, old_size, new_size);
  }

 private:
  absl::Mutex mu_;
};

}  // namespace base

#endif  // PELKO_BASE_ARENA_H_
