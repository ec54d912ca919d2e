#ifndef PELKO_UTIL_HASH_FINGERPRINT64_H_
#define PELKO_UTIL_HASH_FINGERPRINT64_H_

// A 64-bit fingerprint of a byte string that is never 0 or 1, and the same
// value for a Cord, computed without flattening a large Cord.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/strings/cord.h"

uint64_t StringFingerprint64(const char* s, size_t n);
uint64_t CordFingerprint64(const absl::Cord& cord);

// A Cord's bytes in one contiguous range: in place when the Cord is flat,
// else copied into a buffer this object owns and reuses.
class FlatCordBuffer {
 public:
  FlatCordBuffer() = default;
  FlatCordBuffer(const FlatCordBuffer&) = delete;
  FlatCordBuffer& operator=(const FlatCordBuffer&) = delete;

  // Points data()/size() at the Cord's bytes; valid while the Cord lives
  // unchanged and until the next Set.
  void Set(const absl::Cord& cord);

  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
  std::unique_ptr<char[]> owned_;
  size_t owned_capacity_ = 0;
};

#endif  // PELKO_UTIL_HASH_FINGERPRINT64_H_
