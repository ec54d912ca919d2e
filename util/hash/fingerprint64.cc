/*
 * Computes a 64-bit fingerprint of a byte string or Cord from three parts: x from the first 8
 * bytes, y from the last 8, and a middle value z chosen by length. Inputs up to 32 bytes use a
 * seeded murmur hash, 33 to 64 bytes a fixed mix, and longer inputs a loop over 64-byte blocks
 * together with the last 64 bytes. Finish combines the three parts and moves 0 and 1 away. A
 * large, fragmented Cord streams its blocks through CordBlockReader into the same steps, over the
 * same bytes, as the string path; other Cords are read through FlatCordBuffer, which either views
 * a flat Cord or keeps a reusable copy.
 */
#include "util/hash/fingerprint64.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "absl/numeric/bits.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "util/hash/hash_internal.h"
#include "util/hash/murmur_internal.h"

namespace {

using hash_internal::Fetch64;
using hash_internal::ShiftMix;
using Pair = std::pair<uint64_t, uint64_t>;

constexpr uint64_t K0 = 0xa5b85c5e198ed849;
constexpr uint64_t K1 = 0x8d58ac26afe12e47;
constexpr uint64_t K2 = 0xc47b6e9e3a970ed3;
constexpr uint64_t KM = 0x9ddfea08eb382d69;
constexpr size_t kBlock = 64;

inline uint64_t Rotl(uint64_t x, int r) { return absl::rotl(x, r); }

// Note the addition in the first step and the shift by 46 in the second.
inline uint64_t Mix(uint64_t u, uint64_t v) {
  uint64_t a = (u + v) * KM;
  a = (a ^ v ^ (a >> 46)) * KM;
  return (a ^ (a >> 47)) * KM;
}

// The 32-byte step over the words at p.
inline Pair Weak(const char* p, uint64_t a, uint64_t b) {
  a += Fetch64(p);
  b = Rotl(b + a + Fetch64(p + 24), 13);
  const uint64_t c = a;
  a += Fetch64(p + 8) + Fetch64(p + 16);
  return {a + Fetch64(p + 24), b + Rotl(a, 41) + c};
}

// For n from 33 to 64, the windows from the start and the end overlap but stay in range: s + n -
// 32 is at least s + 1. y is the input's last eight bytes.
uint64_t Middle33To64(const char* s, size_t n, uint64_t y) {
  uint64_t a = Fetch64(s) + (n + Fetch64(s + n - 16)) * K0;
  uint64_t b = Rotl(a + Fetch64(s + 24), 12);
  uint64_t c = Rotl(a, 27);
  a += Fetch64(s + 8);
  c += Rotl(a, 57);
  a += Fetch64(s + 16);
  const uint64_t vf = a + Fetch64(s + 24);
  const uint64_t vs = b + Rotl(a, 33) + c;
  a = Fetch64(s + 16) + Fetch64(s + n - 32);
  b = Rotl(a + y, 12);
  c = Rotl(a, 27);
  a += Fetch64(s + n - 24);
  c += Rotl(a, 57);
  a += Fetch64(s + n - 16);
  const uint64_t wf = a + y;
  const uint64_t ws = b + Rotl(a, 33) + c;
  const uint64_t r = ShiftMix((vf + ws) * K2 + (wf + vs) * K0);
  return ShiftMix(r * K0 + vs) * K2;
}

// The middle value of an input above 64 bytes, given its last 64 bytes and
// a source of its 64-byte blocks from the start (`next_block()` returns a
// pointer to the next block's 64 bytes).
template <typename NextBlock>
uint64_t MiddleAbove64(size_t n, const char* last64, NextBlock next_block) {
  Pair v = Weak(last64, n, Fetch64(last64 + 48) ^ K1);
  Pair w = Weak(last64 + 32, n * K1, K0);
  const char* block = next_block();
  uint64_t p = ShiftMix(v.second) * K1 + (Fetch64(last64 + 8) ^ K0);
  uint64_t q = Rotl(p + Fetch64(block), 25) * K1;
  uint64_t r = Rotl(Fetch64(last64 + 48) ^ K1, 31) * K1;
  const size_t blocks = (n - 1) / kBlock;
  for (size_t i = 0; i < blocks; ++i) {
    if (i > 0) block = next_block();
    const uint64_t q1 = Rotl(q + r + v.first + Fetch64(block + 16), 27) * K1;
    const uint64_t r1 =
        (Rotl(r + v.second + Fetch64(block + 48), 22) * K1) ^ v.first;
    const uint64_t p1 = q1 ^ w.second;
    const uint64_t q2 = Rotl(p ^ w.first, 31);
    v = Weak(block, v.second * K1, w.first + p1);
    w = Weak(block + 32, w.second + q2, r1);
    p = p1;
    q = q2;
    r = r1;
  }
  return Mix(q + Mix(w.second, v.second),
             ShiftMix(r) * K1 + p + Mix(w.first, v.first));
}

// Unsigned wraparound maps 0 to 2^64 - 2 and 1 to 2^64 - 1.
uint64_t Finish(uint64_t x, uint64_t y, uint64_t z) {
  const uint64_t f = Mix(x, y + z);
  // 0 and 1 are reserved for callers' sentinels.
  return f <= 1 ? f - 2 : f;
}

// Copies `count` bytes of the Cord from `offset` into `out`.
void CopyCordBytes(const absl::Cord& cord, size_t offset, size_t count,
                   char* out) {
  for (absl::string_view chunk : cord.Chunks()) {
    if (count == 0) break;
    if (offset >= chunk.size()) {
      offset -= chunk.size();
      continue;
    }
    const size_t take = std::min(count, chunk.size() - offset);
    std::memcpy(out, chunk.data() + offset, take);
    out += take;
    count -= take;
    offset = 0;
  }
}

// Yields a Cord's 64-byte blocks from the start, in place when a block lies
// inside one chunk, else copied.
class CordBlockReader {
 public:
  explicit CordBlockReader(const absl::Cord& cord)
      : chunk_(cord.chunk_begin()) {}

  const char* Next() {
    while (at_ == (*chunk_).size()) {
      ++chunk_;
      at_ = 0;
    }
    const absl::string_view chunk = *chunk_;
    if (chunk.size() - at_ >= kBlock) {
      const char* block = chunk.data() + at_;
      at_ += kBlock;
      return block;
    }
    size_t copied = 0;
    while (copied < kBlock) {
      if (at_ == (*chunk_).size()) {
        ++chunk_;
        at_ = 0;
        continue;
      }
      const absl::string_view piece = *chunk_;
      const size_t take = std::min(kBlock - copied, piece.size() - at_);
      std::memcpy(buffer_ + copied, piece.data() + at_, take);
      copied += take;
      at_ += take;
    }
    return buffer_;
  }

 private:
  absl::Cord::ChunkIterator chunk_;
  size_t at_ = 0;
  char buffer_[kBlock];
};

// Called only for more than 64 bytes, so n - 64 cannot wrap. The first 8 and last 64 bytes may
// span chunks, so they are copied out. x and y then match what the string path would fetch.
uint64_t FingerprintOfLargeCord(const absl::Cord& cord) {
  const size_t n = cord.size();
  char last64[kBlock];
  CopyCordBytes(cord, n - kBlock, kBlock, last64);
  char first8[8];
  CopyCordBytes(cord, 0, 8, first8);
  const uint64_t x = Fetch64(first8);
  const uint64_t y = Fetch64(last64 + kBlock - 8);
  CordBlockReader reader(cord);
  return Finish(x, y,
                MiddleAbove64(n, last64, [&reader] { return reader.Next(); }));
}

}  // namespace

// Without 8 bytes x falls back to K0, and y does so unless more than 8 bytes exist: at n = 8, x is
// fetched but y is K0.
uint64_t StringFingerprint64(const char* s, size_t n) {
  const uint64_t x = n >= 8 ? Fetch64(s) : K0;
  const uint64_t y = n > 8 ? Fetch64(s + n - 8) : K0;
  uint64_t z;
  if (n <= 32) {
    z = murmur_internal::Hash64(s, n, 0xec9b9ee68cf8f8dd);
  } else if (n <= 64) {
    z = Middle33To64(s, n, y);
  } else {
    // Each call returns the current block and advances the cursor by 64 bytes from the start.
    const char* block = s;
    z = MiddleAbove64(n, s + n - kBlock, [&block] {
      const char* current = block;
      block += kBlock;
      return current;
    });
  }
  return Finish(x, y, z);
}

// Only Cords over 64 bytes that are not flat are streamed. Smaller or flat ones go through the
// buffer, which copies at most 64 bytes for a fragmented one.
uint64_t CordFingerprint64(const absl::Cord& cord) {
  if (cord.size() > kBlock && !cord.TryFlat().has_value()) {
    return FingerprintOfLargeCord(cord);
  }
  FlatCordBuffer flat;
  flat.Set(cord);
  return StringFingerprint64(flat.data(), flat.size());
}

// A flat Cord is viewed in place, so the data is tied to that Cord's storage, and any owned copy
// is dropped. Otherwise the bytes are copied into the owned buffer, which is reallocated only when
// it is too small, so repeated calls can reuse it.
void FlatCordBuffer::Set(const absl::Cord& cord) {
  if (absl::optional<absl::string_view> flat = cord.TryFlat()) {
    owned_.reset();
    owned_capacity_ = 0;
    data_ = flat->data();
    size_ = flat->size();
    return;
  }
  const size_t size = cord.size();
  if (owned_capacity_ < size) {
    owned_.reset(new char[size]);
    owned_capacity_ = size;
  }
  CopyCordBytes(cord, 0, size, owned_.get());
  data_ = owned_.get();
  size_ = size;
}
