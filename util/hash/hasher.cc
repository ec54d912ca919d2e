/*
 * Implements the streaming hashers: AddString copies bytes into a one-block buffer and folds each
 * block as it fills, and Result folds any partial block last and marks the hasher done.
 */
#include "util/hash/hasher.h"

#include <algorithm>
#include <cstring>

#include "base/logging.h"

namespace fold_hash_internal {
namespace {

constexpr char kFile[] = "hasher";

}  // namespace

template <typename W>
void FoldHasher<W>::AddString(const char* s, int32_t n) {
  BASE_RAW_CHECK(kFile, !done_, "Can not call AddString after Result.");
  BASE_RAW_CHECK(kFile, n >= 0, "Negative length.");
  size_t left = static_cast<size_t>(n);
  while (left > 0) {
    const size_t take = std::min(left, W::kBlock - buffered_);
    std::memcpy(buffer_ + buffered_, s, take);
    buffered_ += static_cast<uint32_t>(take);
    s += take;
    left -= take;
    if (buffered_ == W::kBlock) {
      Step<W>(b_, c_, buffer_, W::kBlock);
      buffered_ = 0;
    }
  }
}

template <typename W>
typename FoldHasher<W>::Word FoldHasher<W>::Result() {
  // A block of exactly kBlock bytes was already folded in AddString, where the one-shot Hash folds
  // it as its final Step. The fold is the same either way, so the results agree.
  if (buffered_ > 0) {
    Step<W>(b_, c_, buffer_, buffered_);
    buffered_ = 0;
  }
  done_ = true;
  return c_;
}

template class FoldHasher<Width32>;
template class FoldHasher<Width64>;

}  // namespace fold_hash_internal

uint32_t Hasher::ResultExcludingMax() {
  const uint32_t result = Result();
  return result == 0xffffffff ? 0xfffffffe : result;
}
