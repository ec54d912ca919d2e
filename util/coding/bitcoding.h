#ifndef PELKO_UTIL_CODING_BITCODING_H_
#define PELKO_UTIL_CODING_BITCODING_H_

// Streams of bit fields packed least-significant bit first into
// little-endian bytes, and Elias-gamma codes of positive integers.
//
// The gamma code of v >= 1, with L = floor(log2 v), is, in stream order,
// L one-bits, a zero-bit, then the L low bits of v, least significant
// first: 2L + 1 bits. 1 is "0", 2 is "100", 5 is "11010".
//
//   BitEncoder e;
//   e.PutGamma(5);
//   e.PutBits(0x3, 2);
//   e.Flush();  // the last byte padded with zero bits
//   BitDecoder d(e.encoder().base(), e.encoder().length());
//   uint32_t v;
//   d.GetGamma(&v);  // 5

#include <cstddef>
#include <cstdint>

#include "util/coding/coder.h"

// Entry v (1 to 255) holds the gamma code of v in its low 24 bits (the
// first bit in bit 0) and its length in bits in the top 8; entry 0 is 0.
// Built and checked by decoding at load.
extern const uint32_t* const gamma_code_table;

class BitEncoder {
 public:
  // Owning a growing buffer.
  BitEncoder() = default;
  // Over the caller's `size` bytes at `buffer`.
  BitEncoder(void* buffer, size_t size) : encoder_(buffer, size) {}

  // Appends the `n` (0 to 64) low bits of `value`.
  void PutBits(uint64_t value, int n);
  // Appends the gamma code of `v`, which must be at least 1.
  void PutGamma(uint32_t v);
  // Writes the pending bits, the last byte padded with zero bits.
  void Flush();

  // The bits put so far.
  uint64_t BitsWritten() const { return encoder_.length() * 8 + bits_; }
  // The bytes written; complete after Flush.
  const Encoder& encoder() const { return encoder_; }

 private:
  Encoder encoder_;
  uint64_t accumulator_ = 0;  // pending bits from bit 0 up
  int bits_ = 0;              // 0 to 63 between calls
};

class BitDecoder {
 public:
  BitDecoder(const void* data, size_t size)
      : position_(static_cast<const char*>(data)), limit_(position_ + size) {}

  // Reads one-bits up to and including the next zero-bit; `*count` is the
  // number of one-bits plus 1. False when the input ends first.
  bool GetUnary(uint32_t* count);
  // Reads `n` (0 to 64) bits, least significant first.
  bool GetBits(int n, uint64_t* value);
  // Reads one gamma code; false when it is truncated or over 32 bits.
  bool GetGamma(uint32_t* value);

 private:
  // Loads up to 8 more bytes into an empty bit buffer; false at the end.
  bool Refill();
  // Adds whole bytes above the unread bits while 8 bytes remain.
  void TopUp();
  void Consume(int n);

  const char* position_;
  const char* limit_;
  uint64_t buffer_ = 0;  // unread bits from bit 0 up, zeros above them
  int bits_ = 0;
};

// Writes the `n` (at most 32) low bits of `value` as "0"/"1" characters,
// bit 0 first, then a NUL; returns `buffer` (only the NUL when n <= 0).
char* BitsToString(char* buffer, uint32_t value, int n);

// The `n` (0 to 32) low bits of `v` in reverse order; 0 when n is 0.
uint32_t ReverseBits(int n, uint32_t v);

#endif  // PELKO_UTIL_CODING_BITCODING_H_
