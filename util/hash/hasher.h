#ifndef PELKO_UTIL_HASH_HASHER_H_
#define PELKO_UTIL_HASH_HASHER_H_

// Streaming forms of the block-fold hashes: fed the same bytes in any
// number of pieces, `Result()` equals Hash32StringWithSeed (Hasher) or
// Hash64StringWithSeed (Hasher64) of their concatenation with the same seed.
//
//   Hasher hasher(seed);
//   hasher.AddString(head.data(), head.size());
//   hasher.AddString(tail.data(), tail.size());
//   uint32_t hash = hasher.Result();
//
// AddString after Result, or with a negative length, ends the process.

#include <cstddef>
#include <cstdint>

#include "util/hash/fold_hash_internal.h"

namespace fold_hash_internal {

template <typename W>
class FoldHasher {
 public:
  using Word = typename W::Word;

  explicit FoldHasher(Word seed) : c_(seed) {}
  FoldHasher(const FoldHasher&) = default;
  FoldHasher& operator=(const FoldHasher&) = default;

  void AddString(const char* s, int32_t n);

  // The hash of everything added; may be called again, but then no more
  // bytes may be added.
  Word Result();

 private:
  Word b_ = W::kInitialB;
  Word c_;
  char buffer_[W::kBlock];
  uint32_t buffered_ = 0;
  bool done_ = false;
};

extern template class FoldHasher<Width32>;
extern template class FoldHasher<Width64>;

}  // namespace fold_hash_internal

class Hasher
    : public fold_hash_internal::FoldHasher<fold_hash_internal::Width32> {
 public:
  explicit Hasher(uint32_t seed) : FoldHasher(seed) {}

  // Result(), with 0xffffffff replaced by 0xfffffffe, for callers that
  // reserve the maximum.
  uint32_t ResultExcludingMax();
};

class Hasher64
    : public fold_hash_internal::FoldHasher<fold_hash_internal::Width64> {
 public:
  explicit Hasher64(uint64_t seed) : FoldHasher(seed) {}
};

#endif  // PELKO_UTIL_HASH_HASHER_H_
