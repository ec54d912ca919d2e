#ifndef PELKO_UTIL_UTF8_INTERNAL_UNILIB_H_
#define PELKO_UTIL_UTF8_INTERNAL_UNILIB_H_

// UTF-8 validity at two levels, its repair, and character boundaries.
//
// Structural validity: the text is well-formed UTF-8 (every code point but
// the surrogates, shortest forms only; NUL, controls and noncharacters
// allowed). Interchange validity: structurally valid and free of the code
// points that should not be exchanged: U+0000 to U+0008, U+000B, U+000E to
// U+001F, U+007F to U+009F, U+FDD0 to U+FDEF and the last two code points
// of every plane.
//
// Invalid text is never an error: the tests and spans report it and the
// repairs overwrite each byte at which validity fails with `replace_char`,
// a printable ASCII byte, so a repaired text keeps its length. Only the
// buffer forms of repair check their arguments, fatally.

#include <cstdint>
#include <string>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"

// Structural validity.
bool IsStructurallyValidUTF8(const char* text, int32_t length);
bool IsStructurallyValidUTF8(absl::string_view text);
// The concatenation of the Cord's chunks; a character may span chunks.
bool IsStructurallyValidUTF8Cord(const absl::Cord& cord);
// The length of the longest structurally valid prefix.
int32_t StructurallyValidUTF8Length(absl::string_view text);
int32_t StructurallyValidUTF8Length(const char* text, int32_t length);

// Copies `source` to `destination` (which may be the same place and must
// have room for it) and repairs the copy there; returns `destination`.
char* ReplaceInvalidUTF8Bytes(absl::string_view source, char* destination,
                              char replace_char);

// Repairs the `source_bytes` at `source` into `destination`; returns
// `source_bytes`. Fatal when `destination_bytes` is smaller or
// `replace_char` is not printable ASCII.
int32_t ToStructurallyValidUTF8(const char* source, int32_t source_bytes,
                                char replace_char, char* destination,
                                int32_t destination_bytes);
std::string ToStructurallyValidUTF8String(const char* text, int32_t length,
                                          char replace_char);
// Repairs `*text` in place; nothing for null or empty text.
void ToStructurallyValidUTF8InPlace(std::string* text, char replace_char);
// `source` itself when it is valid; otherwise a view of `*storage`, which
// receives the repaired copy.
absl::string_view ToStructurallyValidUTF8View(absl::string_view source,
                                              std::string* storage,
                                              char replace_char);

// Interchange validity.
bool IsInterchangeValidUTF8(absl::string_view text);
bool IsInterchangeValidUTF8(const char* text, int32_t length);
int32_t InterchangeValidUTF8Length(absl::string_view text);
int32_t InterchangeValidUTF8Length(const char* text, int32_t length);
int32_t ToInterchangeValidUTF8(const char* source, int32_t source_bytes,
                               char replace_char, char* destination,
                               int32_t destination_bytes);
std::string ToInterchangeValidUTF8String(const char* text, int32_t length,
                                         char replace_char);
std::string ToInterchangeValidUTF8String(absl::string_view text,
                                         char replace_char);
void ToInterchangeValidUTF8InPlace(std::string* text, char replace_char);

// Every byte is tab, line feed, form feed, carriage return or 0x20 to 0x7E.
bool IsInterchangeValid7BitAscii(const char* text, int32_t length);
bool IsInterchangeValid7BitAscii(absl::string_view text);
// The length of the longest such prefix.
int32_t InterchangeValid7BitAsciiLength(const char* text, int32_t length);
int32_t InterchangeValid7BitAsciiLength(absl::string_view text);
// As the 7-bit test, with 0xA0 to 0xFF allowed too.
bool IsInterchangeValidLatin1(const char* text, int32_t length);

// Whether interchange validity allows the code point `c`.
bool IsInterchangeValidCodePoint(int32_t c);

// Whether `text` starts with a character that decodes to a Unicode scalar
// value (not a surrogate). Only the first character is examined.
bool StartsWithValidScalar(absl::string_view text);

// Drops leading continuation bytes, and an incomplete last character or
// stray continuation bytes after the last whole one.
void TrimToWholeUTF8Chars(absl::string_view* text);

// The largest position at or below `position` that does not split the
// character before it.
int32_t UTF8CutPosition(const char* text, int32_t position);

// Whether NUL-terminated `b` starts with the bytes of the first character
// of NUL-terminated `a`.
bool SameFirstUTF8Char(const char* a, const char* b);

#endif  // PELKO_UTIL_UTF8_INTERNAL_UNILIB_H_
