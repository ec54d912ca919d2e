#include "strings/memblock.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "base/logging.h"

namespace strings {
namespace {

constexpr char kFile[] = "strings/memblock";

// A block whose bytes follow it in the same allocation: small blocks cost
// one allocation instead of two.
class SwissMemblock final : public MemBlock {
 public:
  // A new block of `size` (> 0) bytes.
  static SwissMemblock* Create(std::uint64_t size) {
    void* storage = ::operator new(AllocationSize(size));
    return new (storage) SwissMemblock(size);
  }

  // The allocation is freed whole; its size is not needed to free it.
  static void operator delete(void* storage) { ::operator delete(storage); }

 private:
  explicit SwissMemblock(std::uint64_t size)
      : MemBlock(reinterpret_cast<char*>(this + 1), size) {}

  // The object and at least 8 bytes, rounded up to a multiple of 16.
  static std::size_t AllocationSize(std::uint64_t size) {
    constexpr std::uint64_t kMaxSize =
        std::numeric_limits<std::size_t>::max() - sizeof(SwissMemblock) - 15;
    if (size > kMaxSize) throw std::bad_alloc();
    const std::uint64_t bytes =
        sizeof(SwissMemblock) + std::max<std::uint64_t>(size, 8);
    return static_cast<std::size_t>((bytes + 15) & ~std::uint64_t{15});
  }
};

// Sizes whose remainder modulo 1024 lies in [1, 976] go in one allocation
// with their block: the sum then stays within the allocator's size class.
bool FitsWithBlock(std::uint64_t size) { return (size % 1024) - 1 < 976; }

}  // namespace

MemBlockFootprint MemBlock::GetFootprint() const {
  return {-1, orig_length_ + sizeof(MemBlock)};
}

void MemBlock::remove_prefix(std::uint64_t n) {
  BASE_CHECK_LE(kFile, n, length());
  data_ += n;
  length_ -= n;
}

void MemBlock::remove_suffix(std::uint64_t n) {
  BASE_CHECK_LE(kFile, n, length());
  length_ -= n;
}

MallocedMemBlock::MallocedMemBlock(std::uint64_t size)
    : MemBlock(static_cast<char*>(std::malloc(size)), size) {}

MallocedMemBlock::~MallocedMemBlock() { std::free(orig_data()); }

NewedMemBlock::NewedMemBlock(std::uint64_t size)
    : MemBlock(new char[size], size) {}

NewedMemBlock::~NewedMemBlock() { delete[] orig_data(); }

StringDataMemBlock::StringDataMemBlock(std::unique_ptr<std::string> string)
    : MemBlock(string->data(), string->size()), string_(std::move(string)) {}

StringDataMemBlock::~StringDataMemBlock() = default;

namespace {

char* AllocateAligned(std::uint64_t size, std::uint64_t alignment) {
  BASE_CHECK_EQ(kFile, 0u, alignment & (alignment - 1))
      << " alignment (" << alignment << ") is not a power of 2.";
  if (size == 0 || alignment == 0) return nullptr;
  void* data = nullptr;
  // posix_memalign wants at least pointer alignment; more is still aligned.
  const std::size_t at_least =
      std::max<std::size_t>(static_cast<std::size_t>(alignment), sizeof(void*));
  if (posix_memalign(&data, at_least, size) != 0) return nullptr;
  return static_cast<char*>(data);
}

}  // namespace

AlignedMemBlock::AlignedMemBlock(std::uint64_t size, std::uint64_t alignment)
    : MemBlock(AllocateAligned(size, alignment), size) {
  if (size == 0) {
    BASE_CHECK(kFile, orig_data() == nullptr);
    return;
  }
  BASE_CHECK(kFile, orig_data() != nullptr) << "out of memory";
  BASE_CHECK_EQ(kFile, 0u,
                reinterpret_cast<uintptr_t>(data()) & (alignment - 1));
}

AlignedMemBlock::~AlignedMemBlock() { std::free(orig_data()); }

std::unique_ptr<MemBlock> NewMemBlock(std::uint64_t size) {
  if (size == 0) return std::make_unique<NoCleanupMemBlock>(nullptr, 0);
  if (FitsWithBlock(size)) {
    return std::unique_ptr<MemBlock>(SwissMemblock::Create(size));
  }
  return std::make_unique<NewedMemBlock>(size);
}

absl::Cord MemBlockToCord(std::unique_ptr<MemBlock> block) {
  if (block->length() == 0) return absl::Cord();
  const absl::string_view bytes(block->data(),
                                static_cast<std::size_t>(block->length()));
  return absl::MakeCordFromExternal(
      bytes, [owned = block.release()] { delete owned; });
}

void ReleaseNothing(void* /*unused*/) {}

void DeleteMemBlock(void* block) { delete static_cast<MemBlock*>(block); }

void DeleteHeapString(void* string) {
  delete static_cast<std::string*>(string);
}

void DeleteByteArray(void* array) { delete[] static_cast<char*>(array); }

}  // namespace strings
