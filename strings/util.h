#ifndef PELKO_STRINGS_UTIL_H_
#define PELKO_STRINGS_UTIL_H_

// Small searches, tests and builders over C strings, byte ranges and views.
//
// C strings end at their first NUL. A byte range (pointer and length) may
// hold NUL bytes, except where a comparison is said to stop at one. Case
// folding, letters, digits and whitespace (space, \t, \n, \v, \f, \r) are
// ASCII only. Search results point into the searched text; null (or npos
// for views) means not found.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "absl/base/attributes.h"

// Searching.

// The first occurrence of `needle` lying wholly within the first `length`
// bytes of `haystack` and before its NUL. An empty needle gives `haystack`.
const char* FindSubstringBounded(const char* haystack, const char* needle,
                                 std::size_t length);
// The first occurrence of `needle`, ignoring case; an empty needle gives
// `haystack`.
const char* FindSubstringIgnoreCase(const char* haystack, const char* needle);
// The same within the first `length` bytes.
const char* FindSubstringIgnoreCaseBounded(const char* haystack,
                                           const char* needle,
                                           std::size_t length);
// The start of the first `prefix`, `c`, `suffix` in a row within the first
// `length` bytes (NUL bytes included). `c` is compared exactly, the affixes
// (null meaning none) ignoring case.
const char* FindCharWithAffixesIgnoreCase(const char* haystack,
                                          const char* prefix, char c,
                                          const char* suffix,
                                          std::size_t length);
// The first place where the letters and digits of `needle` follow one
// another among the letters and digits of `haystack`, ignoring case and
// every other byte on both sides: "Hello, World" and "lo-w" give "lo, World".
// A needle without letters or digits gives `haystack`.
const char* FindAlnumSubstringIgnoreCase(const char* haystack,
                                         const char* needle);

// The n-th occurrence of `c` (NUL never counts). A null text or n <= 0
// gives `text`; fewer occurrences give null.
const char* FindNthChar(const char* text, char c, std::int32_t n);
// The same, falling back to the last occurrence (strrchr) when n <= 0 or
// there are fewer; null for a null text.
const char* FindNthCharOrLast(const char* text, char c, std::int32_t n);
// The index of the n-th occurrence of `c` counted from the start (from the
// end); npos when n <= 0 or there are fewer.
std::size_t FindNth(std::string_view text, char c, std::int32_t n);
std::size_t FindNthFromEnd(std::string_view text, char c, std::int32_t n);

// The first line break: "\n", "\r\n" or a lone "\r". When there is none, an
// empty view at the end of `text`.
std::string_view FindLineBreak(std::string_view text);

// `item` as a whole element of the `delimiter`-separated `list`: "b" in
// "a,b,c" gives the "b". Null when absent or either text is null; an empty
// item gives `list`.
const char* FindInDelimitedList(const char* list, const char* item,
                                char delimiter);

// The first run of non-whitespace bytes; its end goes to `*end_ptr` (which
// must not be null; fatal otherwise). Null, `*end_ptr` untouched, for a
// null or all-whitespace text.
const char* FindWhitespaceToken(const char* text, const char** end_ptr);
// The first run of non-whitespace bytes; an empty view at the end when none.
std::string_view FirstWhitespaceToken(std::string_view text);

// Just after the identifier (a letter or "_", then letters, digits and "_")
// that starts `text`; null when it does not start with one.
const char* SkipIdentifier(const char* text);

// Prefixes and suffixes. The comparisons stop at a NUL in both texts.

// `text + prefix_length` when `text` (of `length` bytes) starts with the
// prefix; else null.
const char* AfterPrefix(const char* text, std::size_t length,
                        const char* prefix, std::size_t prefix_length);
const char* AfterPrefixIgnoreCase(const char* text, std::size_t length,
                                  const char* prefix,
                                  std::size_t prefix_length);
// Where the suffix starts when `text` (of `length` bytes) ends with it;
// else null.
const char* SuffixStart(const char* text, std::size_t length,
                        const char* suffix, std::size_t suffix_length);
const char* SuffixStartIgnoreCase(const char* text, std::size_t length,
                                  const char* suffix,
                                  std::size_t suffix_length);
const char* SuffixStartIgnoreCase(const char* text, const char* suffix);

// Tests.

// Every byte below 128 (true when empty).
bool IsAscii(const char* bytes, std::size_t length);
// Every byte in 32..126 (true when empty).
bool IsPrintableAscii(std::string_view text);
// The whole text is one identifier (false when empty).
bool IsIdentifier(const char* text);
bool IsIdentifier(std::string_view text);
// Moves `*text` past the identifier it starts with; false, `*text`
// unchanged, when it does not start with one.
bool ConsumeIdentifier(std::string_view* text);
// Some byte is whitespace (false when empty).
bool ContainsWhitespace(std::string_view text);
// Every byte is whitespace (true when empty).
bool IsAllWhitespace(std::string_view text);
// Occurrences of `substring`, overlapping ones included: "aa" occurs twice
// in "aaa". An empty substring is fatal.
std::size_t CountSubstrings(std::string_view text, std::string_view substring);

// Building and tokenizing.

// strsep: returns the token at `*cursor` and ends it with a NUL written over
// the first byte of `delimiters`, moving `*cursor` past it; when the text
// ends first, `*cursor` becomes null. Null when `*cursor` is null.
char* SeparateToken(char** cursor, const char* delimiters);

// A NUL-terminated copy; null for null.
std::unique_ptr<char[]> CopyToNewArray(const char* text);
// `n + 1` bytes: the first `n` by strncpy (so padded with NUL bytes), then a
// NUL. Null for null.
std::unique_ptr<char[]> CopyPrefixToNewArray(const char* text, std::size_t n);

// Puts `insertion` after every `interval` bytes, never at the very end:
// "abcdefgh", 3, "-" gives "abc-def-gh". No change when `interval` <= 0 or
// either text is empty.
void InsertEvery(std::string* text, std::int64_t interval,
                 const char* insertion);

// The smallest string above every string that starts with `*key`: "ab"
// gives "ac", "a\xff" gives "b". Empty (no upper bound) when `*key` is empty
// or all "\xff".
void PrefixSuccessor(std::string* key);
// The smallest string above `key`: `key` and a NUL byte.
std::string ImmediateSuccessor(std::string_view key);
// A short string at least `start` and below `limit` (bytes compared
// unsigned) when one is easily found, else `start`: "abcd", "abzz" gives
// "abd".
void ShortestSeparator(std::string_view start, std::string_view limit,
                       std::string* result);

// vsnprintf into `buffer` of `size` bytes; the length written, or 0 when
// the text was cut short or the format failed.
int FormatToBuffer(char* buffer, std::size_t size, const char* format, ...)
    ABSL_PRINTF_ATTRIBUTE(3, 4);

// Replaces `*out` with the bytes of `stream` up to `delimiter`, which is
// read but not stored. False at end of file or on an error, with the bytes
// read so far in `*out`.
bool ReadUntilDelimiter(std::FILE* stream, std::string* out, char delimiter);

#endif  // PELKO_STRINGS_UTIL_H_
