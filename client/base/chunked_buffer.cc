/*
 * Implements ChunkedBuffer over an inlined vector whose live chunks start at first_. Append pushes
 * at the back, and PopFront empties the front slot and advances first_. Iteration, size and
 * AppendTo walk only chunks_[first_] onwards. Moves hand over the vector and zero the source's
 * first_, so the source reads as empty.
 */
#include "client/base/chunked_buffer.h"

#include <utility>

namespace pelko {

ChunkedBuffer::ChunkedBuffer(Buffer buffer) {
  chunks_.push_back(std::move(buffer));
}

ChunkedBuffer::ChunkedBuffer(ChunkedBuffer&& other) noexcept
    : chunks_(std::move(other.chunks_)),
      first_(std::exchange(other.first_, 0)) {
  // Clearing after the move makes the source's chunks_.size() equal its zeroed first_, so empty()
  // is true for it whatever the moved-from vector kept.
  other.chunks_.clear();
}

ChunkedBuffer& ChunkedBuffer::operator=(ChunkedBuffer&& other) noexcept {
  if (this != &other) {
    chunks_ = std::move(other.chunks_);
    first_ = std::exchange(other.first_, 0);
    other.chunks_.clear();
  }
  return *this;
}

void ChunkedBuffer::Append(Buffer buffer) {
  chunks_.push_back(std::move(buffer));
}

void ChunkedBuffer::Append(ChunkedBuffer other) {
  // Starts at other.first_, so chunks already popped from other are skipped.
  for (size_t i = other.first_; i < other.chunks_.size(); ++i) {
    chunks_.push_back(std::move(other.chunks_[i]));
  }
}

int64_t ChunkedBuffer::size() const {
  int64_t total = 0;
  for (const Buffer& chunk : *this) total += chunk.size();
  return total;
}

void ChunkedBuffer::PopFront() {
  if (empty()) return;
  // Example with three chunks: the first PopFront sets first_ to 1, and 2*1 < 3 keeps the slots.
  // The second sets it to 2, and 4 >= 3 erases two slots and resets first_ to 0.
  chunks_[first_++] = Buffer();
  // Dropping the emptied chunks moves the rest: done once they outnumber
  // the rest, it costs each chunk O(1) over its life.
  if (2 * first_ >= chunks_.size()) {
    chunks_.erase(chunks_.begin(), chunks_.begin() + first_);
    first_ = 0;
  }
}

void ChunkedBuffer::AppendTo(Buffer* out) const {
  for (const Buffer& chunk : *this) out->Append(chunk.data(), chunk.size());
}

}  // namespace pelko
