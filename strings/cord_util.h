#ifndef PELKO_STRINGS_CORD_UTIL_H_
#define PELKO_STRINGS_CORD_UTIL_H_

// Functions over absl::Cord that the Cord type lacks. Each works chunk by
// chunk, without flattening, and Cord results share the source's unchanged
// stretches of 512 bytes or more instead of copying them.

#include <cstddef>
#include <string>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"

// `c` with 'a'..'z' upper-cased (lower-cased); other bytes unchanged.
absl::Cord AsciiCordToUpper(const absl::Cord& c);
absl::Cord AsciiCordToLower(const absl::Cord& c);

// The C-style escaped text of `c`.
absl::Cord CEscapeCord(const absl::Cord& c);
std::string CEscapeCordToString(const absl::Cord& c);

// Replaces *dest with the decoded C escapes of `src`, escapes split across
// chunks included. False when `src` does not decode; *dest then holds what
// decoded before the first bad escape, or part of it.
bool CUnescapeCord(const absl::Cord& src, absl::Cord* dest);
bool CUnescapeCordToString(const absl::Cord& src, std::string* dest);

// Two lowercase hexadecimal digits per byte.
absl::Cord CordToHex(const absl::Cord& c);
std::string CordToHexString(const absl::Cord& c);

// `c` when it has at most `max_size` bytes; else its first `max_size` bytes
// followed by "...(length <size>)".
absl::Cord CordForDisplay(const absl::Cord& c, std::size_t max_size);

// A Cord of the bytes of `s`, which is left empty. Beyond 15 bytes the Cord
// adopts the string's buffer instead of copying it.
absl::Cord CordFromString(std::string&& s);

// The position of the first byte equal to `b`, or -1. For Cords below 2^31
// bytes.
int CordFindByte(const absl::Cord& c, char b);

// The first occurrence of `needle`, or c.char_end().
absl::Cord::CharIterator CordFind(const absl::Cord& c,
                                  absl::string_view needle);

// Bytewise comparison, bytes unsigned: CordCompare gives -1, 0 or 1.
bool CordEquals(const absl::Cord& c, absl::string_view s);
int CordCompare(const absl::Cord& c, absl::string_view s);

// Cuts *c to n bytes, or extends it with `fill` bytes to n.
void CordResize(absl::Cord* c, std::size_t n, char fill);

// Replaces byte i (below the size) by `value`, sharing the rest.
void CordSetByte(absl::Cord* c, std::size_t i, char value);

// The smallest Cord greater than every Cord that begins with `c`: trailing
// 0xff bytes dropped and the last other byte incremented; empty when no
// other byte is left.
absl::Cord PrefixSuccessor(const absl::Cord& c);

// The smallest Cord greater than `c`: `c` and a zero byte.
absl::Cord ImmediateSuccessor(const absl::Cord& c);

#endif  // PELKO_STRINGS_CORD_UTIL_H_
