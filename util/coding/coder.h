#ifndef PELKO_UTIL_CODING_CODER_H_
#define PELKO_UTIL_CODING_CODER_H_

// Byte-output and byte-input cursors. Multi-byte values are little-endian.
//
// An Encoder writes either into a buffer its caller supplies, which it
// never grows or frees, or into a heap block it owns and grows as writes
// need room (to the larger of twice the data and the data plus the need).
//
//   Encoder e;                 // owning, no block yet
//   e.put32(kMagic);
//   e.putn(bytes, n);
//   absl::string_view out(e.base(), e.length());
//
//   char fixed[16];
//   Encoder f(fixed, sizeof(fixed));  // a 17th byte ends the process
//
// Violated invariants (growing a caller's buffer, removing more than was
// written) end the process.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "absl/base/internal/endian.h"
#include "base/logging.h"

class Encoder {
 public:
  // Owning, with no block until the first write.
  Encoder() = default;
  // Over the caller's `size` bytes at `buffer`.
  Encoder(void* buffer, size_t size);

  Encoder(Encoder&& other) noexcept;
  Encoder& operator=(Encoder&& other) noexcept;
  ~Encoder();

  size_t avail() const { return static_cast<size_t>(limit_ - buf_); }
  size_t length() const { return static_cast<size_t>(buf_ - start_); }
  // The first byte of the encoded data.
  const char* base() const { return start_; }

  // Makes room for `n` more bytes.
  void Ensure(size_t n) {
    if (avail() < n) EnsureSlowPath(n);
  }
  // Makes room for `N` more bytes by moving the data to a new block of the
  // larger of twice the data and the data plus `N`, even when they fit
  // already. Ends the process over a caller's buffer.
  void EnsureSlowPath(size_t N);

  void put8(uint8_t v) {
    Ensure(1);
    *buf_++ = static_cast<char>(v);
  }
  void put32(uint32_t v) {
    Ensure(4);
    absl::little_endian::Store32(buf_, v);
    buf_ += 4;
  }
  void put64(uint64_t v) {
    Ensure(8);
    absl::little_endian::Store64(buf_, v);
    buf_ += 8;
  }
  void putn(const void* bytes, size_t n) {
    if (n == 0) return;
    Ensure(n);
    std::memcpy(buf_, bytes, n);
    buf_ += n;
  }

  // Moves the write position back by `N` bytes.
  void RemoveLast(size_t N) {
    BASE_CHECK_LE(kHeaderFile, buf_, limit_);
    BASE_CHECK(kFile, length() >= N);
    buf_ -= N;
  }
  // Keeps only the first `N` bytes; never lengthens.
  void Resize(size_t N) {
    BASE_CHECK_LE(kHeaderFile, buf_, limit_);
    BASE_CHECK(kFile, length() >= N);
    buf_ = start_ + N;
  }

 private:
  static constexpr char kFile[] = "util/coding/coder";
  static constexpr char kHeaderFile[] = "./util/coding/coder";

  // Only an encoder that owns its block (or has none) may grow.
  bool ensure_allowed() const { return underlying_ == start_; }
  void FreeOwned();

  char* buf_ = nullptr;         // the write position
  char* limit_ = nullptr;       // one past the buffer's last byte
  char* underlying_ = nullptr;  // the owned block; null over a caller's
  char* start_ = nullptr;       // the first byte of the data
};

// Reads bytes from a range; callers check avail() before each read.
class Decoder {
 public:
  Decoder(const void* data, size_t size)
      : buf_(static_cast<const char*>(data)), limit_(buf_ + size) {}

  size_t avail() const { return static_cast<size_t>(limit_ - buf_); }
  const char* ptr() const { return buf_; }

  uint8_t get8() { return static_cast<uint8_t>(*buf_++); }
  uint32_t get32() {
    const uint32_t v = absl::little_endian::Load32(buf_);
    buf_ += 4;
    return v;
  }
  void skip(size_t n) { buf_ += n; }

 private:
  const char* buf_;
  const char* limit_;
};

#endif  // PELKO_UTIL_CODING_CODER_H_
