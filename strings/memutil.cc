/*
 * Implements byte-range helpers bounded by an explicit length: an ASCII case-insensitive compare,
 * a malloc copy, a reverse byte search, span counting against NUL-terminated byte sets, and
 * substring search. Every set lookup goes through InSet, so a NUL byte in the range always stops
 * MemSpan and never ends a MemComplementSpan run. MemFindAny reads MemComplementSpan's result as a
 * position. MemSearch and MemCaseSearch share SearchRestarting and differ only in the
 * byte-equality callback. MemMatch instead jumps between candidate first bytes with memchr and
 * checks the rest with memcmp.
 */
#include "strings/memutil.h"

#include <cstdlib>
#include <cstring>

namespace {

// Folds only 'A' to 'Z'. Other bytes, including those from 0x80 up, come back unchanged as
// unsigned values, so they compare above every ASCII letter.
unsigned char AsciiLower(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

bool InSet(char c, const char* set) {
  // For a NUL byte, strchr would find the set's own terminator, so the explicit check keeps NUL
  // out of every set.
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// Walks the haystack keeping how much of the needle matches; after a
// mismatch starts again one byte after where the partial match began.
template <typename Equal>
const char* SearchRestarting(const char* haystack, std::size_t haystack_length,
                             const char* needle, std::size_t needle_length,
                             Equal equal) {
  if (needle_length == 0) return haystack;
  if (needle_length > haystack_length) return nullptr;
  // last_start is the highest offset where the needle still fits, and the check above keeps this
  // subtraction from wrapping. For "aaab" and "aab", last_start is 1: start 0 matches "aa" and
  // then fails on 'a' against 'b', while start 1 matches.
  const std::size_t last_start = haystack_length - needle_length;
  for (std::size_t start = 0; start <= last_start; ++start) {
    std::size_t matched = 0;
    while (matched < needle_length &&
           equal(haystack[start + matched], needle[matched])) {
      ++matched;
    }
    if (matched == needle_length) return haystack + start;
  }
  return nullptr;
}

}  // namespace

int MemCaseCompare(const char* s1, const char* s2, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // Both bytes are promoted to int before the subtraction, so the difference lies in -255 to 255
    // and its sign gives the order. NUL bytes are compared like any other byte.
    const int difference = AsciiLower(s1[i]) - AsciiLower(s2[i]);
    if (difference != 0) return difference;
  }
  return 0;
}

char* MemDup(const char* s, std::size_t n) {
  // An empty copy asks malloc for one byte, so a null result means only that malloc failed. memcpy
  // is skipped both for n == 0 and for a failed allocation.
  auto* copy = static_cast<char*>(std::malloc(n == 0 ? 1 : n));
  if (copy != nullptr && n > 0) std::memcpy(copy, s, n);
  return copy;
}

const char* MemReverseChr(const char* s, std::size_t n, char c) {
  // Counting i down from n and reading s[i - 1] never forms an index below zero, and n == 0 skips
  // the loop.
  for (std::size_t i = n; i > 0; --i) {
    if (s[i - 1] == c) return s + i - 1;
  }
  return nullptr;
}

std::size_t MemSpan(const char* s, std::size_t n, const char* accept) {
  std::size_t length = 0;
  while (length < n && InSet(s[length], accept)) ++length;
  return length;
}

std::size_t MemComplementSpan(const char* s, std::size_t n,
                              const char* reject) {
  std::size_t length = 0;
  while (length < n && !InSet(s[length], reject)) ++length;
  return length;
}

const char* MemFindAny(const char* s, std::size_t n, const char* accept) {
  const std::size_t span = MemComplementSpan(s, n, accept);
  // A span shorter than n means the scan stopped on a byte that is in accept.
  return span < n ? s + span : nullptr;
}

const char* MemMatch(const char* haystack, std::size_t haystack_length,
                     const char* needle, std::size_t needle_length) {
  if (needle_length == 0) return haystack;
  if (needle_length > haystack_length) return nullptr;
  // memchr searches only the offsets where a whole needle still fits, so the memcmp below never
  // reads past the haystack.
  const char* const last_start = haystack + (haystack_length - needle_length);
  for (const char* p = haystack; p <= last_start; ++p) {
    // p jumps to the next candidate first byte, and the loop's ++p then moves past a rejected
    // candidate. For a one-byte needle, memcmp compares zero bytes and the first memchr hit is
    // returned.
    p = static_cast<const char*>(std::memchr(
        p, needle[0], static_cast<std::size_t>(last_start - p) + 1));
    if (p == nullptr) return nullptr;
    if (std::memcmp(p + 1, needle + 1, needle_length - 1) == 0) return p;
  }
  return nullptr;
}

const char* MemSearch(const char* haystack, std::size_t haystack_length,
                      const char* needle, std::size_t needle_length) {
  return SearchRestarting(haystack, haystack_length, needle, needle_length,
                          [](char a, char b) { return a == b; });
}

const char* MemCaseSearch(const char* haystack, std::size_t haystack_length,
                          const char* needle, std::size_t needle_length) {
  return SearchRestarting(
      haystack, haystack_length, needle, needle_length,
      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}
