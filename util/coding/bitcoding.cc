/*
 * BitEncoder gathers bits in a 64-bit accumulator and hands each full word to its Encoder as eight
 * little-endian bytes; BitDecoder reads them back through a 64-bit buffer filled by Refill or
 * TopUp. Gamma decoding tries the buffered bits first and falls back to GetUnary and GetBits. At
 * load, gamma_code_table is built with the encoder and each entry is checked by decoding.
 */
#include "util/coding/bitcoding.h"

#include <cstring>

#include "absl/base/internal/endian.h"
#include "absl/numeric/bits.h"
#include "base/logging.h"

namespace {

constexpr char kFile[] = "util/coding/bitcoding";

// Shifting a 64-bit value by 64 is undefined, so n of 64 or more keeps the whole value; n of 0
// keeps nothing.
inline uint64_t LowBits(uint64_t value, int n) {
  return n >= 64 ? value : value & ((uint64_t{1} << n) - 1);
}

uint32_t gamma_codes[256];

// Fills the table and proves it by decoding every code back.
bool BuildGammaCodeTable() {
  for (uint32_t v = 1; v <= 255; ++v) {
    char bytes[8];
    BitEncoder encoder(bytes, sizeof(bytes));
    encoder.PutGamma(v);
    // Read before Flush, which clears the pending bit count, so the length is exact rather than
    // rounded up to bytes. The longest code, for 255, is 15 bits.
    const int length = static_cast<int>(encoder.BitsWritten());
    encoder.Flush();
    const uint64_t value = LowBits(absl::little_endian::Load64(bytes), length);
    BASE_CHECK(kFile, (value & 0xffffff) == value);
    gamma_codes[v] =
        static_cast<uint32_t>(value) | (static_cast<uint32_t>(length) << 24);
  }

  // The 255 codes total 3331 bits, 417 bytes.
  char stream[2048];
  BitEncoder encoder(stream, sizeof(stream));
  for (uint32_t i = 1; i <= 255; ++i) {
    encoder.PutBits(gamma_codes[i] & 0xffffff,
                    static_cast<int>(gamma_codes[i] >> 24));
  }
  encoder.Flush();
  BitDecoder bd(stream, encoder.encoder().length());
  for (uint32_t i = 1; i <= 255; ++i) {
    uint32_t v = 0;
    BASE_CHECK(kFile, bd.GetGamma(&v));
    BASE_CHECK_EQ(kFile, v, i);
  }
  return true;
}

[[maybe_unused]] const bool gamma_code_table_built = BuildGammaCodeTable();

}  // namespace

const uint32_t* const gamma_code_table = gamma_codes;

void BitEncoder::PutBits(uint64_t value, int n) {
  if (n == 0) return;
  value = LowBits(value, n);
  accumulator_ |= value << bits_;
  const int old_bits = bits_;
  bits_ += n;
  if (bits_ >= 64) {
    encoder_.put64(accumulator_);
    bits_ -= 64;
    // The bits of `value` that did not fit.
    accumulator_ = old_bits == 0 ? 0 : value >> (64 - old_bits);
  }
}

void BitEncoder::PutGamma(uint32_t v) {
  BASE_CHECK(kFile, v >= 1);
  // The L ones fill the low bits, the zero at bit L comes from leaving it clear, and v without its
  // top bit follows. Example: 5 gives L = 2 and 0b11 | 1 << 3 = 0b1011, read from bit 0 as 11010.
  const int log2 = 63 - absl::countl_zero(uint64_t{v});
  const uint64_t ones = (uint64_t{1} << log2) - 1;
  const uint64_t low = v - (uint64_t{1} << log2);
  PutBits(ones | (low << (log2 + 1)), 2 * log2 + 1);
}

void BitEncoder::Flush() {
  for (int written = 0; written < bits_; written += 8) {
    encoder_.put8(static_cast<uint8_t>(accumulator_ >> written));
  }
  accumulator_ = 0;
  bits_ = 0;
}

bool BitDecoder::Refill() {
  const size_t left = static_cast<size_t>(limit_ - position_);
  if (left >= 8) {
    buffer_ = absl::little_endian::Load64(position_);
    position_ += 8;
    bits_ = 64;
    return true;
  }
  if (left == 0) return false;
  buffer_ = 0;
  for (size_t i = 0; i < left; ++i) {
    buffer_ |= uint64_t{static_cast<uint8_t>(position_[i])} << (8 * i);
  }
  position_ = limit_;
  bits_ = static_cast<int>(8 * left);
  return true;
}

void BitDecoder::Consume(int n) {
  buffer_ = n >= 64 ? 0 : buffer_ >> n;
  bits_ -= n;
}

bool BitDecoder::GetUnary(uint32_t* count) {
  uint64_t ones = 0;
  for (;;) {
    // Above the unread bits the buffer holds zeros, so the complement's
    // lowest set bit is at most bits_.
    const int run = absl::countr_zero(~buffer_);
    if (run < bits_) {
      Consume(run + 1);
      ones += static_cast<uint64_t>(run);
      // The count is ones + 1 and must fit 32 bits.
      if (ones >= 0xffffffff) return false;
      *count = static_cast<uint32_t>(ones + 1);
      return true;
    }
    ones += static_cast<uint64_t>(bits_);
    Consume(bits_);
    if (!Refill()) return false;
  }
}

bool BitDecoder::GetBits(int n, uint64_t* value) {
  if (n <= bits_) {
    *value = LowBits(buffer_, n);
    Consume(n);
    return true;
  }
  const uint64_t low = buffer_;
  const int have = bits_;
  Consume(bits_);
  const int rest = n - have;
  if (!Refill() || bits_ < rest) return false;
  *value = low | (LowBits(buffer_, rest) << have);
  Consume(rest);
  return true;
}

void BitDecoder::TopUp() {
  // Loads 8 bytes but keeps only the whole bytes that fit below bit 63, e.g. 7 with an empty
  // buffer or 6 with 10 bits; LowBits clears the rest so zeros stay above the unread bits.
  if (bits_ >= 56 || limit_ - position_ < 8) return;
  const int bytes = (63 - bits_) >> 3;
  buffer_ |= absl::little_endian::Load64(position_) << bits_;
  position_ += bytes;
  bits_ += 8 * bytes;
  buffer_ = LowBits(buffer_, bits_);
}

bool BitDecoder::GetGamma(uint32_t* value) {
  // Fast path: the whole code is buffered.
  TopUp();
  const int log2_fast = absl::countr_zero(~buffer_);
  // Needs all 2L + 1 bits buffered and L at most 31; otherwise nothing has been consumed and the
  // slow path reads the code from its start. Example: a buffered 0b1011 gives L = 2, low 1, value
  // 5.
  if (2 * log2_fast + 1 <= bits_ && log2_fast <= 31) {
    const uint64_t low = LowBits(buffer_ >> (log2_fast + 1), log2_fast);
    Consume(2 * log2_fast + 1);
    *value = (uint32_t{1} << log2_fast) + static_cast<uint32_t>(low);
    return true;
  }
  uint32_t count;
  if (!GetUnary(&count)) return false;
  const int log2 = static_cast<int>(count - 1);
  if (log2 > 31) return false;
  uint64_t low;
  if (!GetBits(log2, &low)) return false;
  *value = (uint32_t{1} << log2) + static_cast<uint32_t>(low);
  return true;
}

char* BitsToString(char* buffer, uint32_t value, int n) {
  int i = 0;
  for (; i < n && i < 32; ++i) buffer[i] = ((value >> i) & 1) ? '1' : '0';
  buffer[i] = '\0';
  return buffer;
}

uint32_t ReverseBits(int n, uint32_t v) {
  BASE_CHECK(kFile, n <= 32);
  if (n <= 0) return 0;
  v = ((v >> 1) & 0x55555555) | ((v & 0x55555555) << 1);
  v = ((v >> 2) & 0x33333333) | ((v & 0x33333333) << 2);
  v = ((v >> 4) & 0x0f0f0f0f) | ((v & 0x0f0f0f0f) << 4);
  v = ((v >> 8) & 0x00ff00ff) | ((v & 0x00ff00ff) << 8);
  v = (v >> 16) | (v << 16);
  return v >> (32 - n);
}
