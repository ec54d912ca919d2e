#ifndef PELKO_STRINGS_MEMBLOCK_H_
#define PELKO_STRINGS_MEMBLOCK_H_

// Memory blocks: one contiguous byte range together with the way it must be
// released, so that raw bytes can be passed around without their origin.
//
//   std::unique_ptr<strings::MemBlock> block = strings::NewMemBlock(n);
//   Fill(block->data(), block->length());
//   block->remove_prefix(header_size);
//   absl::Cord cord = strings::MemBlockToCord(std::move(block));  // no copy
//
// A block's window can be narrowed from either end; the whole range that was
// obtained stays known for the release. Misuse is fatal ("strings/memblock").

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/strings/cord.h"

namespace strings {

// What a block costs: -1, and the bytes it holds plus the block object.
struct MemBlockFootprint {
  std::int32_t value;
  std::uint64_t bytes;
};

class MemBlock {
 public:
  MemBlock(const MemBlock&) = delete;
  MemBlock& operator=(const MemBlock&) = delete;
  // Releases the whole range as the class demands; the base releases nothing.
  virtual ~MemBlock() = default;

  MemBlockFootprint GetFootprint() const;

  char* data() const { return data_; }
  std::uint64_t length() const { return length_; }
  char* orig_data() const { return orig_data_; }
  std::uint64_t orig_length() const { return orig_length_; }

  // Narrow the window by n bytes (at most length()) at its start or end.
  void remove_prefix(std::uint64_t n);
  void remove_suffix(std::uint64_t n);

 protected:
  MemBlock(char* data, std::uint64_t length)
      : data_(data), length_(length), orig_data_(data), orig_length_(length) {}

 private:
  char* data_;
  std::uint64_t length_;
  char* const orig_data_;
  const std::uint64_t orig_length_;
};

// Memory the block does not own; nothing is released.
class NoCleanupMemBlock : public MemBlock {
 public:
  NoCleanupMemBlock(char* data, std::uint64_t length)
      : MemBlock(data, length) {}
};

// From malloc (null when it fails); released with free.
class MallocedMemBlock : public MemBlock {
 public:
  explicit MallocedMemBlock(std::uint64_t size);
  // Adopts `data`, which malloc returned.
  MallocedMemBlock(char* data, std::uint64_t size) : MemBlock(data, size) {}
  ~MallocedMemBlock() override;
};

// From the array form of new; released with delete[].
class NewedMemBlock : public MemBlock {
 public:
  explicit NewedMemBlock(std::uint64_t size);
  // Adopts `data`, an array of `size` bytes.
  NewedMemBlock(std::unique_ptr<char[]> data, std::uint64_t size)
      : MemBlock(data.release(), size) {}
  ~NewedMemBlock() override;
};

// Covers the bytes of a heap string, which it deletes.
class StringDataMemBlock : public MemBlock {
 public:
  explicit StringDataMemBlock(std::unique_ptr<std::string> string);
  ~StringDataMemBlock() override;

 private:
  std::unique_ptr<std::string> string_;
};

// Aligned to `alignment`, a power of two (fatal otherwise); nothing is
// allocated for size 0.
class AlignedMemBlock : public MemBlock {
 public:
  AlignedMemBlock(std::uint64_t size, std::uint64_t alignment);
  ~AlignedMemBlock() override;
};

// A block of `size` bytes, allocated the cheapest way for that size: an
// empty block for 0, one allocation holding the block and its bytes, or an
// array of its own. A size whose allocation cannot be had fails as new does.
std::unique_ptr<MemBlock> NewMemBlock(std::uint64_t size);

// A Cord over the block's window that shares its bytes and destroys the
// block when the last Cord referring to them goes. An empty window gives an
// empty Cord and destroys the block at once.
absl::Cord MemBlockToCord(std::unique_ptr<MemBlock> block);

// Release callbacks; each accepts null.
void ReleaseNothing(void* unused);
void DeleteMemBlock(void* block);     // a MemBlock*
void DeleteHeapString(void* string);  // a std::string*
void DeleteByteArray(void* array);    // a char* from new[]

}  // namespace strings

#endif  // PELKO_STRINGS_MEMBLOCK_H_
