#ifndef PELKO_CLIENT_BASE_CHUNKED_BUFFER_H_
#define PELKO_CLIENT_BASE_CHUNKED_BUFFER_H_

#include <cstddef>
#include <cstdint>

#include "absl/container/inlined_vector.h"
#include "client/base/buffer.h"

namespace pelko {

// A move-only sequence of owned `Buffer` chunks, front first: bytes that
// arrive in pieces (an HTTP response body) are collected, handed on and
// consumed without being copied into one block. Chunks are added at the back
// and dropped from the front; an empty chunk still counts as a chunk.
//
// A single chunk is held in place, without a separate allocation: bytes
// usually arrive one chunk per ChunkedBuffer.
//
// Not safe for concurrent use; hand it to another thread by moving it.
class ChunkedBuffer {
 public:
  using const_iterator = const Buffer*;

  ChunkedBuffer() = default;

  // One chunk, `buffer`, even when it is empty.
  explicit ChunkedBuffer(Buffer buffer);

  // Moving leaves `other` with no chunk.
  ChunkedBuffer(ChunkedBuffer&& other) noexcept;
  ChunkedBuffer& operator=(ChunkedBuffer&& other) noexcept;

  ChunkedBuffer(const ChunkedBuffer&) = delete;
  ChunkedBuffer& operator=(const ChunkedBuffer&) = delete;

  // Destroys the chunks last first, the reverse of their arrival.
  ~ChunkedBuffer() {
    while (!empty()) chunks_.pop_back();
  }

  // Adds `buffer` as the last chunk, even when it is empty.
  void Append(Buffer buffer);

  // Moves every chunk of `other`, in order, to the end; no byte is copied.
  void Append(ChunkedBuffer other);

  // The number of bytes in all chunks, summed on every call.
  int64_t size() const;

  // True when there is no chunk; a buffer of empty chunks is not empty.
  bool empty() const { return first_ == chunks_.size(); }

  // Drops the first chunk; does nothing when there is none.
  void PopFront();

  // The chunks, front to back.
  const_iterator begin() const { return chunks_.data() + first_; }
  const_iterator end() const { return chunks_.data() + chunks_.size(); }

  // Appends the bytes of every chunk, front to back, to `out`, after the
  // bytes already there.
  void AppendTo(Buffer* out) const;

 private:
  // The chunks are chunks_[first_] onwards; PopFront only empties a chunk
  // and moves first_ on, and the emptied ones go once they are the most.
  absl::InlinedVector<Buffer, 1> chunks_;
  size_t first_ = 0;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_CHUNKED_BUFFER_H_
