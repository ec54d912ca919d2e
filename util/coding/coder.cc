/*
 * Constructs, moves, frees and grows Encoder buffers. Growing and freeing happen only when
 * underlying_ equals start_; a caller's buffer leaves underlying_ null.
 */
#include "util/coding/coder.h"

#include <algorithm>
#include <utility>

Encoder::Encoder(void* buffer, size_t size)
    : buf_(static_cast<char*>(buffer)), limit_(buf_ + size), start_(buf_) {}

// The source is left all-null, so its destructor passes its check and frees nothing.
Encoder::Encoder(Encoder&& other) noexcept
    : buf_(std::exchange(other.buf_, nullptr)),
      limit_(std::exchange(other.limit_, nullptr)),
      underlying_(std::exchange(other.underlying_, nullptr)),
      start_(std::exchange(other.start_, nullptr)) {}

Encoder& Encoder::operator=(Encoder&& other) noexcept {
  if (this != &other) {
    FreeOwned();
    buf_ = std::exchange(other.buf_, nullptr);
    limit_ = std::exchange(other.limit_, nullptr);
    underlying_ = std::exchange(other.underlying_, nullptr);
    start_ = std::exchange(other.start_, nullptr);
  }
  return *this;
}

Encoder::~Encoder() {
  BASE_CHECK_LE(kFile, buf_, limit_);
  FreeOwned();
}

void Encoder::FreeOwned() {
  if (ensure_allowed()) delete[] underlying_;
}

void Encoder::EnsureSlowPath(size_t N) {
  BASE_CHECK(kFile, ensure_allowed());
  BASE_CHECK_LE(kHeaderFile, buf_, limit_);
  const size_t length = this->length();
  // Example: 10 bytes needing 4 more grow to 20, needing 30 more to 40; a first 4-byte write to an
  // empty encoder gets exactly 4.
  const size_t capacity = std::max(2 * length, length + N);
  char* block = new char[capacity];
  if (underlying_ != nullptr) {
    std::memcpy(block, underlying_, length);
    delete[] underlying_;
  }
  underlying_ = start_ = block;
  limit_ = block + capacity;
  buf_ = block + length;
  BASE_CHECK(kFile, avail() >= N);
}
