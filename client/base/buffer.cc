/*
 * Every growth path funnels through GrowTo and ReplaceStorage, which allocate a fresh block, copy
 * the bytes in use, zero the rest and hand the old block back for the caller to drop. Append keeps
 * that old block alive until its own copy is done, and Next counts the room it hands out as
 * written until BackUp returns it.
 */
#include "client/base/buffer.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace pelko {
namespace {

// Spare room a full buffer gets at least when `Next` grows it.
constexpr int64_t kMinimumStreamGrowth = 16;

// A negative size fails as an allocation that is too large.
std::unique_ptr<char[]> AllocateUninitialized(int64_t size) {
  // Checked before the cast, where a negative value would turn into a huge size_t.
  if (size < 0) throw std::bad_array_new_length();
  return std::unique_ptr<char[]>(new char[static_cast<size_t>(size)]);
}

}  // namespace

Buffer::Buffer(const char* data, int64_t size)
    : size_(size), capacity_(size), data_(AllocateUninitialized(size)) {
  if (size > 0) std::memcpy(data_.get(), data, static_cast<size_t>(size));
}

Buffer::Buffer(Buffer&& other) noexcept
    : size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      data_(std::move(other.data_)) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    data_ = std::move(other.data_);
  }
  return *this;
}

Buffer::~Buffer() = default;

void Buffer::Reserve(int64_t capacity) { GrowTo(capacity); }

void Buffer::Resize(int64_t size) {
  size = std::max<int64_t>(size, 0);
  Reserve(size);
  size_ = size;
}

void Buffer::Append(const void* bytes, int64_t count) {
  if (count <= 0) return;
  // `bytes` may point into the old storage: keep it until they are copied.
  const std::unique_ptr<char[]> previous = GrowTo(size_ + count);
  std::memcpy(data_.get() + size_, bytes, static_cast<size_t>(count));
  size_ += count;
}

bool Buffer::Next(void** data, int* size) {
  if (size_ == capacity_) {
    // From empty this asks for 16 bytes; a full 16-byte buffer gets 32, where twice its size wins.
    ReplaceStorage(std::max(2 * size_, size_ + kMinimumStreamGrowth));
  }
  // The cap keeps the count within the int that Next reports.
  const int64_t spare = std::min<int64_t>(capacity_ - size_, INT_MAX);
  *data = data_.get() + size_;
  *size = static_cast<int>(spare);
  size_ += spare;
  return true;
}

void Buffer::BackUp(int count) {
  size_ -= std::clamp<int64_t>(count, 0, size_);
}

std::unique_ptr<char[]> Buffer::GrowTo(int64_t capacity) {
  if (capacity <= capacity_) return nullptr;
  // Capacity 64 asked for 100 gets 128; asked for 300 it gets exactly 300.
  return ReplaceStorage(std::max(2 * capacity_, capacity));
}

std::unique_ptr<char[]> Buffer::ReplaceStorage(int64_t capacity) {
  // Allocating first means a throw leaves every member untouched.
  std::unique_ptr<char[]> storage = AllocateUninitialized(capacity);
  if (size_ > 0) {
    std::memcpy(storage.get(), data_.get(), static_cast<size_t>(size_));
  }
  std::memset(storage.get() + size_, 0, static_cast<size_t>(capacity - size_));
  capacity_ = capacity;
  return std::exchange(data_, std::move(storage));
}

}  // namespace pelko
