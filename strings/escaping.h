#ifndef PELKO_STRINGS_ESCAPING_H_
#define PELKO_STRINGS_ESCAPING_H_

// Backslash escaping of chosen bytes, C-style unescaping, and two small
// encoders that sit beside them: one code point to UTF-8, and Base64 without
// padding.
//
// Decoding errors are not fatal: each is logged at ERROR (file
// "strings/escaping") and decoding goes on past the bad escape.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "strings/byteset.h"

// Appends `src` to `dest`, putting a backslash before each byte equal to `c`
// (or in `to_escape`). Other backslashes are not doubled.
void BackslashEscape(std::string_view src, char c, std::string* dest);
void BackslashEscape(std::string_view src, const ByteSet& to_escape,
                     std::string* dest);

// Appends `src` to `dest`, dropping the backslash of each escaped `c` (or
// escaped member of `to_unescape`). A backslash before any other byte, and a
// trailing backslash, are kept: "a\,b\q\" with ',' gives "a,b\q\".
void BackslashUnescape(std::string_view src, char c, std::string* dest);
void BackslashUnescape(std::string_view src, const ByteSet& to_unescape,
                       std::string* dest);

// The index of the first byte equal to `c` (in `chars`) that no backslash
// escapes, or std::string_view::npos. When the backslash itself is sought,
// backslashes pair up from the start of each run, and a backslash that pairs
// with nothing escapable (or ends the text) is the answer.
std::size_t FindFirstUnescaped(std::string_view src, char c);
std::size_t FindFirstUnescaped(std::string_view src, const ByteSet& chars);

// Decodes the C escapes of the NUL-terminated `source` into `dest`, which
// needs room for strlen(source) + 1 bytes and may be `source` itself. Writes
// a closing NUL and returns the number of bytes before it.
//
//   \a \b \f \n \r \t \v    control bytes     \\ \' \" \?  the byte itself
//   \0 to \377              1 to 3 octal digits
//   \x41                    any number of hex digits, at most 0xFF
//   \u00e9, \U0001F600      a code point as UTF-8 (no surrogates, at most
//                           U+10FFFF)
int CUnescapeToBuffer(const char* source, char* dest);

// Decodes the whole of `source`, embedded NUL bytes included, into `*dest`
// (replaced). Returns the decoded length. A null `dest` is fatal.
int CUnescapeString(const std::string& source, std::string* dest);

// The decoded bytes of the whole of `source`.
std::string CUnescape(const std::string& source);

// Writes the UTF-8 form of `code_point` (at most 0x10FFFF, unchecked) to
// `buffer` (room for 4 bytes) and returns its length, 1 to 4.
int EncodeUtf8Char(char* buffer, std::uint32_t code_point);

// Replaces `dest` with the standard Base64 text of `src`, without "="
// padding: "ab" gives "YWI".
void Base64EscapeUnpadded(std::string_view src, std::string* dest);

#endif  // PELKO_STRINGS_ESCAPING_H_
