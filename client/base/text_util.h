#ifndef PELKO_CLIENT_BASE_TEXT_UTIL_H_
#define PELKO_CLIENT_BASE_TEXT_UTIL_H_

#include <string>

namespace pelko {

// Removes a UTF-8 sequence cut short at the end of `text` (e.g. after a
// byte-limited copy), and stray continuation bytes after a final single-byte
// character. Leaves a complete tail, an over-long one and text made only of
// continuation bytes as they are.
void TrimIncompleteUtf8Tail(std::string* text);

// The number of leading one bits of `byte`, 0 to 8: the length a UTF-8 lead
// byte announces (0 for ASCII, 1 for a continuation byte).
int CountLeadingOnes(char byte);

// True for exactly "1", "on", "yes" and "true" (case matters).
bool IsTrueString(const std::string& text);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TEXT_UTIL_H_
