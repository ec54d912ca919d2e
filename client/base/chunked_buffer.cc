#include "client/base/chunked_buffer.h"

#include <utility>

namespace pelko {

ChunkedBuffer::ChunkedBuffer(Buffer buffer) {
  chunks_.push_back(std::move(buffer));
}

ChunkedBuffer::ChunkedBuffer(ChunkedBuffer&& other) noexcept
    : chunks_(std::move(other.chunks_)) {
  other.chunks_.clear();
}

ChunkedBuffer& ChunkedBuffer::operator=(ChunkedBuffer&& other) noexcept {
  if (this != &other) {
    chunks_ = std::move(other.chunks_);
    other.chunks_.clear();
  }
  return *this;
}

void ChunkedBuffer::Append(Buffer buffer) {
  chunks_.push_back(std::move(buffer));
}

void ChunkedBuffer::Append(ChunkedBuffer other) {
  for (Buffer& chunk : other.chunks_) chunks_.push_back(std::move(chunk));
}

int64_t ChunkedBuffer::size() const {
  int64_t total = 0;
  for (const Buffer& chunk : chunks_) total += chunk.size();
  return total;
}

void ChunkedBuffer::PopFront() {
  if (!chunks_.empty()) chunks_.pop_front();
}

void ChunkedBuffer::AppendTo(Buffer* out) const {
  for (const Buffer& chunk : chunks_) out->Append(chunk.data(), chunk.size());
}

}  // namespace pelko
