#ifndef PELKO_CLIENT_BASE_BUFFER_H_
#define PELKO_CLIENT_BASE_BUFFER_H_

#include <protobuf/io/zero_copy_stream.h>

#include <cstdint>
#include <memory>

#include "schemas/protobuf.h"

namespace pelko {

// A growable, move-only array of bytes. It is also a zero-copy output stream,
// so a message serialises straight into it:
//
//   Buffer buffer;
//   buffer.Reserve(message.ByteSizeLong());  // optional: spares regrowths
//   message.SerializePartialToZeroCopyStream(&buffer);
//
// `size()` bytes from the start of `data()` are in use; callers read and write
// them directly. The storage is replaced only as a whole, when it grows, and
// the new block reads as zero beyond the bytes carried over. Bytes given up by
// `Clear`, a shrinking `Resize` or `BackUp` keep their values and come back
// into view when the size grows again within the same storage.
//
// Counts are never negative in correct use. Past construction a negative
// count counts as 0, so the size never drops below 0.
//
// Not safe for concurrent use; hand a buffer to another thread by moving it.
class Buffer : public protobuf::io::ZeroCopyOutputStream {
 public:
  // Empty: size 0, capacity 0, no storage.
  Buffer() = default;

  // A copy of the `size` bytes at `data`, in storage of exactly that size.
  // `data` may be null only when `size` is 0. A negative `size` fails with
  // the allocator's out-of-memory exception.
  Buffer(const char* data, int64_t size);

  // Moving leaves `other` empty: size 0, capacity 0, no storage.
  Buffer(Buffer&& other) noexcept;
  Buffer& operator=(Buffer&& other) noexcept;

  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  ~Buffer() override;

  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  int64_t size() const { return size_; }
  int64_t capacity() const { return capacity_; }

  // Grows the storage to at least `capacity` bytes (at least doubling it);
  // the size stays. Does nothing when the storage is already large enough.
  void Reserve(int64_t capacity);

  // Sets the size, growing the storage as `Reserve` does. Shrinking keeps
  // the storage and the bytes beyond the new size.
  void Resize(int64_t size);

  // Size 0; the storage stays.
  void Clear() { size_ = 0; }

  // Copies `count` bytes from `bytes` to the end, growing as `Reserve` does.
  void Append(const void* bytes, int64_t count);

  // protobuf::io::ZeroCopyOutputStream. `Next` hands out all spare room (at
  // most 2^31 - 1 bytes), first growing a full buffer to the larger of twice
  // its size and its size + 16; the bytes count as written at once, and a
  // writer gives back what it did not use with `BackUp`. Never fails.
  bool Next(void** data, int* size) override;
  void BackUp(int count) override;
  int64_t ByteCount() const override { return size_; }

 private:
  // When `capacity` exceeds the current capacity, replaces the storage with
  // one of at least `capacity` bytes that is at least twice as large.
  // Returns the previous storage, or null when nothing grew.
  std::unique_ptr<char[]> GrowTo(int64_t capacity);

  // Moves the bytes in use to new storage of `capacity` bytes, zero beyond
  // them, and returns the previous storage. On allocation failure the buffer
  // is unchanged.
  std::unique_ptr<char[]> ReplaceStorage(int64_t capacity);

  int64_t size_ = 0;
  int64_t capacity_ = 0;
  std::unique_ptr<char[]> data_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_BUFFER_H_
