#ifndef PELKO_UTIL_UTF8_RUNE_H_
#define PELKO_UTIL_UTF8_RUNE_H_

// Runes: single Unicode code points in a signed 32-bit integer. Decoding and
// encoding one UTF-8 character, measuring and searching UTF-8 strings by
// characters, and NUL-terminated rune strings. Undecodable input reads as
// U+FFFD. Nothing here keeps state or allocates, but RuneStringDuplicate.
//
// UTF-8 strings are NUL-terminated unless a length is given; rune strings
// end with the rune 0.

#include <cstdint>

using Rune = int32_t;

inline constexpr Rune kRuneError = 0xFFFD;  // stands for undecodable input
inline constexpr Rune kMaxRune = 0x10FFFF;
inline constexpr int kMaxUTF8CharBytes = 4;

// Decodes the character at `s` into `*rune` and returns the bytes it used
// (1 to 4). Reads at most the bytes the first byte announces and stops at
// the first wrong one: an invalid or overlong sequence, or a value above
// U+10FFFF, gives U+FFFD and 1. Encoded surrogates decode as they are.
int DecodeRune(Rune* rune, const char* s);

// As DecodeRune, reading at most `length` bytes. Returns 0 (with U+FFFD)
// when `length` is 0 or less or the bytes end inside a character that is
// well-formed so far.
int DecodeRuneBounded(Rune* rune, const char* s, int32_t length);

// DecodeRuneBounded that tells whether a character was decoded: true when
// the rune is not U+FFFD or came from its own 3-byte encoding.
bool DecodeRuneChecked(const char* s, int32_t length, Rune* rune,
                       int* bytes_used);

// Writes the UTF-8 form of `*rune` to `buffer` (room for 4 bytes) and returns
// its length. Runes above U+10FFFF, negative ones included, write U+FFFD.
int EncodeRune(char* buffer, const Rune* rune);

// The bytes EncodeRune writes for `rune`.
int RuneUTF8Length(Rune rune);

// The bytes EncodeRune writes for `count` runes; 0 for a count of 0 or less.
int RunesUTF8Length(const Rune* runes, int32_t count);

// Whether the `length` bytes at `s` hold at least one whole character.
bool IsFullRune(const char* s, int32_t length);

// Characters up to the NUL; an invalid byte counts as one character.
int UTF8CharCount(const char* s);

// Whole characters within `length` bytes, stopping at a NUL or at a
// character cut off by the end.
int UTF8CharCountN(const char* s, int32_t length);

// The first (last) occurrence of `rune` in `s`, or null.
const char* UTF8FindRune(const char* s, Rune rune);
const char* UTF8FindLastRune(const char* s, Rune rune);

// The first occurrence of `pattern` in `s`, stepping by characters; or null.
const char* UTF8FindString(const char* s, const char* pattern);

// Copies `from` with its NUL into [to, end) and returns the NUL written.
// When the text does not fit, the cut drops the character that starts at
// the second-to-last byte, so the copy always ends on a character boundary.
// Writes nothing and returns `to` when `to` is not below `end`.
char* UTF8CopyBounded(char* to, char* end, const char* from);

// NUL-terminated rune strings.
Rune* RuneStringAppend(Rune* s1, const Rune* s2);
// Appends at most `n` runes of `s2` and a terminator; nothing for n <= 0.
Rune* RuneStringAppendN(Rune* s1, const Rune* s2, int32_t n);
Rune* RuneStringCopy(Rune* destination, const Rune* source);
// Copies at most `n` runes, padding the rest of the `n` places with 0.
Rune* RuneStringCopyN(Rune* destination, const Rune* source, int32_t n);
// Copies into [destination, end). Returns the place after the terminator,
// or, when the buffer fills first, its last place, which receives 0.
Rune* RuneStringCopyBounded(Rune* destination, Rune* end, const Rune* source);
// A copy on the heap (free with delete[]), or null when allocation fails.
Rune* RuneStringDuplicate(const Rune* s);
int32_t RuneStringLength(const Rune* s);
// -1, 0 or 1 by the first differing rune, compared as signed values.
int RuneStringCompare(const Rune* a, const Rune* b);
int RuneStringCompareN(const Rune* a, const Rune* b, int32_t n);
// The first (last) occurrence of `rune`; the terminator for 0; or null.
const Rune* RuneStringFind(const Rune* s, Rune rune);
const Rune* RuneStringFindLast(const Rune* s, Rune rune);
// The first occurrence of `s2` in `s1`; `s1` when `s2` is empty; or null.
const Rune* RuneStringFindString(const Rune* s1, const Rune* s2);

#endif  // PELKO_UTIL_UTF8_RUNE_H_
