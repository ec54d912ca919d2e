#ifndef PELKO_STRINGS_MEMUTIL_H_
#define PELKO_STRINGS_MEMUTIL_H_

// Length-bounded counterparts of the C string functions: ranges are a
// pointer and a length, so NUL bytes in them are ordinary data (the byte
// sets are NUL-terminated C strings). "Not found" is a null pointer. Case
// folding touches only the ASCII letters.

#include <cstddef>

// 0 when the `n` bytes of `s1` and `s2` are equal ignoring ASCII case, else
// the difference of the first differing bytes, lower-cased, as unsigned.
int MemCaseCompare(const char* s1, const char* s2, std::size_t n);

// A copy in a new block from malloc (free it with free), or null.
char* MemDup(const char* s, std::size_t n);

// The last occurrence of `c`, or null.
const char* MemReverseChr(const char* s, std::size_t n, char c);

// The length of the leading part made only of bytes of `accept` (a NUL
// byte never belongs to it).
std::size_t MemSpan(const char* s, std::size_t n, const char* accept);
// The length of the leading part made only of bytes outside `reject`.
std::size_t MemComplementSpan(const char* s, std::size_t n, const char* reject);
// The first byte that is in `accept`, or null.
const char* MemFindAny(const char* s, std::size_t n, const char* accept);

// The first occurrence of `needle` in `haystack`: the haystack itself for
// an empty needle, null when absent. MemMatch looks for the first byte with
// memchr; MemSearch scans restarting after each partial match; MemCaseSearch
// does that ignoring ASCII case.
const char* MemMatch(const char* haystack, std::size_t haystack_length,
                     const char* needle, std::size_t needle_length);
const char* MemSearch(const char* haystack, std::size_t haystack_length,
                      const char* needle, std::size_t needle_length);
const char* MemCaseSearch(const char* haystack, std::size_t haystack_length,
                          const char* needle, std::size_t needle_length);

#endif  // PELKO_STRINGS_MEMUTIL_H_
