/*
 * Implements the sinks and sources declared in the header. Sinks take bytes through Append and may
 * lend their own memory through ReserveAppendBuffer. A caller who fills that memory and then calls
 * Append with the same pointer avoids a second copy, and CopyUnlessInPlace detects that case.
 * Sources hand out pieces through Peek and consume them with Skip, and the shared CopyTo loop
 * moves pieces from a source into a sink.
 */
#include "strings/bytestream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/logging.h"

namespace strings {
namespace {

constexpr char kFile[] = "bytestream";

// Copies unless the bytes were already written in place.
void CopyUnlessInPlace(char* dest, const char* bytes, std::size_t n) {
  // Equal pointers mean the caller filled the buffer that ReserveAppendBuffer returned, so the
  // bytes are already in place and memcpy, which must not be given overlapping ranges, is skipped;
  // an n of zero skips it too.
  if (bytes != dest && n > 0) std::memcpy(dest, bytes, n);
}

}  // namespace

void ByteSink::AppendOwned(absl::string_view bytes, void* release_arg,
                           void (*release)(void*)) {
  Append(bytes.data(), bytes.size());
  release(release_arg);
}

std::size_t ByteSink::MinOwnedSize() {
  // With the largest size_t, no piece size k can reach it, so a source checking k against this
  // value always falls back to Append.
  return std::numeric_limits<std::size_t>::max();
}

char* ByteSink::ReserveAppendBuffer(std::size_t min_capacity,
                                    std::size_t /*desired_capacity_hint*/,
                                    char* scratch, std::size_t scratch_capacity,
                                    std::size_t* allocated_capacity) {
  CheckReserveArguments(min_capacity, scratch_capacity);
  *allocated_capacity = scratch_capacity;
  return scratch;
}

void ByteSink::Flush() {}

const void* ByteSink::TypeTag() { return nullptr; }

void ByteSink::CheckReserveArguments(std::size_t min_capacity,
                                     std::size_t scratch_capacity) {
  BASE_RAW_CHECK(kFile, min_capacity >= 1, "");
  BASE_RAW_CHECK(kFile, scratch_capacity >= min_capacity, "");
}

void ByteSource::CopyTo(ByteSink* sink, std::size_t n) {
  while (n > 0) {
    const absl::string_view piece = Peek();
    // Peek is empty only once the source is exhausted, so an empty piece while bytes are still
    // requested means the caller asked for more than Available(); whatever was already copied
    // stays in the sink.
    if (piece.empty()) {
      BASE_RAW_LOG(kFile, ERROR, "ByteSource::CopyTo() overran input.");
      return;
    }
    const std::size_t k = std::min(n, piece.size());
    sink->Append(piece.data(), k);
    Skip(k);
    n -= k;
  }
}

CheckedArrayByteSink::CheckedArrayByteSink(char* array, std::size_t capacity)
    : array_(array), capacity_(capacity) {}

void CheckedArrayByteSink::Append(const char* bytes, std::size_t n) {
  // size_ never exceeds capacity_, so room cannot wrap. Appending 5 bytes with 4 of room writes 4
  // and sets truncated_, which nothing clears later.
  const std::size_t room = capacity_ - size_;
  if (n > room) {
    n = room;
    truncated_ = true;
  }
  CopyUnlessInPlace(array_ + size_, bytes, n);
  size_ += n;
}

char* CheckedArrayByteSink::ReserveAppendBuffer(
    std::size_t min_capacity, std::size_t /*desired_capacity_hint*/,
    char* scratch, std::size_t scratch_capacity,
    std::size_t* allocated_capacity) {
  CheckReserveArguments(min_capacity, scratch_capacity);
  const std::size_t room = capacity_ - size_;
  // Only room inside the array is lent. When less than min_capacity remains, the caller writes
  // into its scratch instead, and the later Append truncates as usual.
  if (room < min_capacity) {
    *allocated_capacity = scratch_capacity;
    return scratch;
  }
  *allocated_capacity = room;
  return array_ + size_;
}

void RawArrayByteSink::Append(const char* bytes, std::size_t n) {
  CopyUnlessInPlace(dest_, bytes, n);
  dest_ += n;
}

char* RawArrayByteSink::ReserveAppendBuffer(std::size_t min_capacity,
                                            std::size_t desired_capacity_hint,
                                            char* /*scratch*/,
                                            std::size_t scratch_capacity,
                                            std::size_t* allocated_capacity) {
  CheckReserveArguments(min_capacity, scratch_capacity);
  *allocated_capacity = std::max(min_capacity, desired_capacity_hint);
  // The array's size is unknown here, so the larger of the minimum and the hint is reported, on
  // the caller's guarantee that it fits.
  return dest_;
}

GrowingArrayByteSink::GrowingArrayByteSink(std::size_t initial_capacity)
    : capacity_(initial_capacity), buf_(new char[initial_capacity]()) {}

void GrowingArrayByteSink::Append(const char* bytes, std::size_t n) {
  if (capacity_ - size_ < n) GrowTo(size_ + n);
  CopyUnlessInPlace(buf_.get() + size_, bytes, n);
  size_ += n;
}

char* GrowingArrayByteSink::ReserveAppendBuffer(
    std::size_t min_capacity, std::size_t desired_capacity_hint,
    char* /*scratch*/, std::size_t scratch_capacity,
    std::size_t* allocated_capacity) {
  CheckReserveArguments(min_capacity, scratch_capacity);
  // The growth target adds the hint, not just the minimum. With capacity 4, size 2, minimum 10 and
  // hint 20, the array becomes max(22, 6) = 22 bytes and 20 are lent.
  if (capacity_ - size_ < min_capacity) {
    GrowTo(size_ + std::max(min_capacity, desired_capacity_hint));
  }
  *allocated_capacity = capacity_ - size_;
  return buf_.get() + size_;
}

void GrowingArrayByteSink::Expand(std::size_t amount) {
  GrowTo(capacity_ + amount);
}

void GrowingArrayByteSink::ShrinkToFit() {
  // Shrinks only above 256 bytes and when under three quarters is used: 700 of 1000 shrinks to
  // 700, 760 of 1000 does not, and a capacity of 256 never does.
  if (capacity_ > 256 && size_ < capacity_ * 3 / 4) Reallocate(size_);
}

std::unique_ptr<char[]> GrowingArrayByteSink::TakeBuffer(
    std::size_t* size_out) {
  ShrinkToFit();
  *size_out = size_;
  size_ = 0;
  capacity_ = 0;
  return std::move(buf_);
}

void GrowingArrayByteSink::Reallocate(std::size_t new_capacity) {
  // Zero-filled beyond the contents; zeroing what is copied over is waste.
  std::unique_ptr<char[]> grown(new char[new_capacity]);
  // The guard keeps memcpy from being given the null buffer that TakeBuffer leaves behind.
  if (size_ > 0) std::memcpy(grown.get(), buf_.get(), size_);
  std::memset(grown.get() + size_, 0, new_capacity - size_);
  buf_ = std::move(grown);
  capacity_ = new_capacity;
}

void GrowingArrayByteSink::GrowTo(std::size_t needed) {
  // Grows by at least half: 100 bytes needing 101 become 150, while 10 needing 30 become 30.
  Reallocate(std::max(needed, capacity_ * 3 / 2));
}

void StringByteSink::Append(const char* bytes, std::size_t n) {
  dest_->append(bytes, n);
}

char* StringByteSink::ReserveAppendBuffer(std::size_t /*min_capacity*/,
                                          std::size_t /*desired_capacity_hint*/,
                                          char* scratch,
                                          std::size_t scratch_capacity,
                                          std::size_t* allocated_capacity) {
  *allocated_capacity = scratch_capacity;
  return scratch;
}

void DiscardingByteSink::Append(const char* /*bytes*/, std::size_t /*n*/) {}

void FlatByteSource::Skip(std::size_t n) { input_.remove_prefix(n); }

std::size_t LimitByteSource::Available() const {
  return std::min(source_->Available(), limit_);
}

absl::string_view LimitByteSource::Peek() {
  const absl::string_view piece = source_->Peek();
  // Truncating the piece keeps readers from seeing bytes past the limit; at a limit of zero the
  // piece is empty, which readers take as the end of input.
  return piece.substr(0, std::min(piece.size(), limit_));
}

void LimitByteSource::Skip(std::size_t n) {
  Consume(n);
  source_->Skip(n);
}

void LimitByteSource::CopyTo(ByteSink* sink, std::size_t n) {
  if (n > limit_) {
    // The wrapped source may hold more, but not for this reader.
    BASE_RAW_LOG(kFile, ERROR, "ByteSource::CopyTo() overran input.");
    n = limit_;
  }
  Consume(n);
  source_->CopyTo(sink, n);
}

void LimitByteSource::Consume(std::size_t n) {
  BASE_RAW_CHECK(kFile, n <= limit_, "");
  limit_ -= n;
}

}  // namespace strings
