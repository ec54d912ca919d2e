/*
 * Implements the searches, tests, tokenizers, copies and key builders declared in strings/util.h,
 * over C strings, byte ranges and string views. The case-insensitive functions share
 * EqualIgnoringCase. Its two loop helpers differ only in whether a NUL byte ends the comparison
 * early. Searches return pointers into the caller's text, or npos for views, while the copy
 * functions return owned arrays. Checked preconditions use BASE_RAW_CHECK tagged with kFile, and a
 * failed check ends the process.
 */
#include "strings/util.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "absl/strings/ascii.h"
#include "base/logging.h"

namespace {

// Tag passed to BASE_RAW_CHECK so that a failed check names this file in its message.
constexpr char kFile[] = "strings/util";

bool IsIdentifierStart(char c) { return absl::ascii_isalpha(c) || c == '_'; }
bool IsIdentifierByte(char c) { return absl::ascii_isalnum(c) || c == '_'; }

// Both bytes are cast to unsigned char before folding, and bytes above 127 are returned unchanged,
// so they match only themselves.
bool EqualIgnoringCase(char a, char b) {
  return absl::ascii_tolower(static_cast<unsigned char>(a)) ==
         absl::ascii_tolower(static_cast<unsigned char>(b));
}

// strncasecmp's equality with ASCII folding: stops at a NUL in both texts.
bool StartsEqualIgnoringCase(const char* a, const char* b, std::size_t n) {
  // A NUL facing a non-NUL byte fails the equality first. A NUL on both sides ends the loop with
  // true, so no later bytes are read.
  for (std::size_t i = 0; i < n; ++i) {
    if (!EqualIgnoringCase(a[i], b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

// Exactly `n` bytes, NUL bytes being ordinary.
bool BytesEqualIgnoringCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!EqualIgnoringCase(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

const char* FindSubstringBounded(const char* haystack, const char* needle,
                                 std::size_t length) {
  const std::size_t needle_length = std::strlen(needle);
  if (needle_length == 0) return haystack;
  for (std::size_t i = 0; i < length && haystack[i] != '\0'; ++i) {
    // Only positions whose byte equals the needle's first byte are tried with strncmp.
    if (haystack[i] != needle[0]) continue;
    // Every later candidate would overrun the bound too, so the search ends here. Example:
    // "abcdef", "cd", length 3: at i = 2, 2 + 2 > 3, so the result is null.
    if (i + needle_length > length) return nullptr;
    // strncmp stops at a NUL in the haystack, which then mismatches a needle byte, so a match
    // never runs past the text's end.
    if (std::strncmp(haystack + i, needle, needle_length) == 0) {
      return haystack + i;
    }
  }
  return nullptr;
}

const char* FindSubstringIgnoreCase(const char* haystack, const char* needle) {
  if (needle[0] == '\0') return haystack;
  // Character set for strcspn holding both cases of the needle's first byte; for a byte that is
  // not a letter the two entries are equal.
  const char first[] = {
      absl::ascii_tolower(static_cast<unsigned char>(needle[0])),
      absl::ascii_toupper(static_cast<unsigned char>(needle[0])), '\0'};
  const std::size_t rest_length = std::strlen(needle + 1);
  // strcspn finds a candidate first byte, in either case, at library speed.
  for (const char* p = haystack + std::strcspn(haystack, first); *p != '\0';
       p += 1 + std::strcspn(p + 1, first)) {
    // Each candidate is compared from its second byte. A haystack that ends early fails on its
    // NUL, and the loop stops once strcspn reaches the terminator.
    if (StartsEqualIgnoringCase(p + 1, needle + 1, rest_length)) return p;
  }
  return nullptr;
}

const char* FindSubstringIgnoreCaseBounded(const char* haystack,
                                           const char* needle,
                                           std::size_t length) {
  const std::size_t needle_length = std::strlen(needle);
  if (needle_length == 0) return haystack;
  const std::size_t rest_length = needle_length - 1;
  // Runs only while the whole needle fits inside the bound. Because the loop starts only when
  // length > rest_length, i stays below length and length - i cannot wrap. Example: length 5 and
  // needle "abc" try i = 0, 1 and 2.
  for (std::size_t i = 0; length - i > rest_length && haystack[i] != '\0';
       ++i) {
    if (EqualIgnoringCase(haystack[i], needle[0]) &&
        StartsEqualIgnoringCase(haystack + i + 1, needle + 1, rest_length)) {
      return haystack + i;
    }
  }
  return nullptr;
}

const char* FindCharWithAffixesIgnoreCase(const char* haystack,
                                          const char* prefix, char c,
                                          const char* suffix,
                                          std::size_t length) {
  // A null affix counts as empty, and a zero-length BytesEqualIgnoringCase compares nothing, so it
  // always matches.
  const std::size_t prefix_length = prefix == nullptr ? 0 : std::strlen(prefix);
  const std::size_t suffix_length = suffix == nullptr ? 0 : std::strlen(suffix);
  // The byte c itself needs room, so the affixes must total less than length. Prefix 2 plus suffix
  // 1 with length 3 gives null.
  if (prefix_length + suffix_length >= length) return nullptr;
  // end is the first position where c could not sit with the whole suffix after it. Scanning
  // starts past prefix_length so the prefix fits before the candidate.
  const char* const end = haystack + length - suffix_length;
  for (const char* q = haystack + prefix_length; q < end; ++q) {
    // memchr treats NUL bytes like any other. When the affixes fail, ++q resumes just past this
    // candidate.
    q = static_cast<const char*>(std::memchr(q, c, end - q));
    if (q == nullptr) return nullptr;
    if (BytesEqualIgnoringCase(q + 1, suffix, suffix_length) &&
        BytesEqualIgnoringCase(q - prefix_length, prefix, prefix_length)) {
      return q - prefix_length;
    }
  }
  return nullptr;
}

const char* FindAlnumSubstringIgnoreCase(const char* haystack,
                                         const char* needle) {
  const auto skip_others = [](const char* p) {
    while (*p != '\0' && !absl::ascii_isalnum(static_cast<unsigned char>(*p)))
      ++p;
    return p;
  };
  needle = skip_others(needle);
  if (*needle == '\0') return haystack;
  // Each start is a letter or digit of the haystack. h and n then walk both texts in step,
  // skipping other bytes on each side.
  for (const char* start = skip_others(haystack); *start != '\0';
       start = skip_others(start + 1)) {
    const char* h = start;
    const char* n = needle;
    while (*n != '\0' && *h != '\0' && EqualIgnoringCase(*h, *n)) {
      h = skip_others(h + 1);
      n = skip_others(n + 1);
    }
    if (*n == '\0') return start;
    // The haystack ran out mid-match. Any later start has even fewer letters and digits left, so
    // none can match.
    if (*h == '\0') return nullptr;
  }
  return nullptr;
}

const char* FindNthChar(const char* text, char c, std::int32_t n) {
  if (text == nullptr || n <= 0) return text;
  // strchr would find the terminating NUL, so a NUL c is ruled out before counting.
  if (c == '\0') return nullptr;
  for (const char* p = text; (p = std::strchr(p, c)) != nullptr; ++p) {
    if (--n == 0) return p;
  }
  return nullptr;
}

const char* FindNthCharOrLast(const char* text, char c, std::int32_t n) {
  if (text == nullptr) return nullptr;
  if (n > 0) {
    const char* nth = FindNthChar(text, c, n);
    if (nth != nullptr) return nth;
  }
  // Reached when n <= 0 or there are fewer than n occurrences. For a NUL c, strrchr returns the
  // terminator, so "a.b.c" gives offset 5.
  return std::strrchr(text, c);
}

std::size_t FindNth(std::string_view text, char c, std::int32_t n) {
  if (n <= 0) return std::string_view::npos;
  for (std::size_t i = text.find(c); i != std::string_view::npos;
       i = text.find(c, i + 1)) {
    if (--n == 0) return i;
  }
  return std::string_view::npos;
}

std::size_t FindNthFromEnd(std::string_view text, char c, std::int32_t n) {
  if (n <= 0 || text.empty()) return std::string_view::npos;
  for (std::size_t i = text.rfind(c); i != std::string_view::npos;
       i = i == 0 ? std::string_view::npos : text.rfind(c, i - 1)) {
    if (--n == 0) return i;
  }
  return std::string_view::npos;
}

std::string_view FindLineBreak(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return text.substr(text.size());
  // A \r pairs only with a \n right after it inside the view. So "ab\r" gives a one-byte break,
  // and "\n\r" gives the "\n" alone.
  const bool crlf =
      text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
  return text.substr(at, crlf ? 2 : 1);
}

const char* FindInDelimitedList(const char* list, const char* item,
                                char delimiter) {
  if (list == nullptr || item == nullptr) return nullptr;
  if (*item == '\0') return list;
  const std::string_view l(list);
  const std::string_view i(item);
  // The cases run in order of position, so the leftmost whole element wins: the whole list, then
  // the first element, an inner element, and the last element.
  if (l == i) return list;
  if (l.size() > i.size() && l.substr(0, i.size()) == i &&
      l[i.size()] == delimiter) {
    return list;
  }
  std::string delimited;
  delimited.reserve(i.size() + 2);
  delimited.append(1, delimiter).append(i).append(1, delimiter);
  const std::size_t inner = l.find(delimited);
  // The inner match is framed by delimiters, so the leading one is skipped. Example: "xb,b,b", "b"
  // finds ",b," at 2 and returns offset 3.
  if (inner != std::string_view::npos) return list + inner + 1;
  // The last element needs a delimiter just before it, so "ba,a", "a" gives offset 3, not the "a"
  // inside "ba".
  if (l.size() > i.size() && l.substr(l.size() - i.size()) == i &&
      l[l.size() - i.size() - 1] == delimiter) {
    return list + l.size() - i.size();
  }
  return nullptr;
}

const char* FindWhitespaceToken(const char* text, const char** end_ptr) {
  // Checked before the null-text test, so a null end_ptr is fatal even when text is null.
  BASE_RAW_CHECK(kFile, end_ptr != nullptr, "Precondition violated");
  if (text == nullptr) return nullptr;
  while (absl::ascii_isspace(static_cast<unsigned char>(*text))) ++text;
  // An all-whitespace text returns here, before *end_ptr is written.
  if (*text == '\0') return nullptr;
  const char* end = text;
  while (*end != '\0' &&
         !absl::ascii_isspace(static_cast<unsigned char>(*end))) {
    ++end;
  }
  *end_ptr = end;
  return text;
}

std::string_view FirstWhitespaceToken(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         absl::ascii_isspace(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  std::size_t end = start;
  while (end < text.size() &&
         !absl::ascii_isspace(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  // For all-whitespace text, start and end both equal size and the result is an empty view at the
  // end.
  return text.substr(start, end - start);
}

const char* SkipIdentifier(const char* text) {
  // Dereferences text, so text must not be null. An empty text fails here on its NUL.
  if (!IsIdentifierStart(*text)) return nullptr;
  ++text;
  while (IsIdentifierByte(*text)) ++text;
  return text;
}

const char* AfterPrefix(const char* text, std::size_t length,
                        const char* prefix, std::size_t prefix_length) {
  if (length < prefix_length ||
      std::strncmp(text, prefix, prefix_length) != 0) {
    return nullptr;
  }
  return text + prefix_length;
}

const char* AfterPrefixIgnoreCase(const char* text, std::size_t length,
                                  const char* prefix,
                                  std::size_t prefix_length) {
  if (length < prefix_length ||
      !StartsEqualIgnoringCase(text, prefix, prefix_length)) {
    return nullptr;
  }
  return text + prefix_length;
}

const char* SuffixStart(const char* text, std::size_t length,
                        const char* suffix, std::size_t suffix_length) {
  if (length < suffix_length) return nullptr;
  // Aligns the suffix with the last suffix_length bytes. Shorter text has already returned null,
  // so start never precedes text.
  const char* start = text + length - suffix_length;
  return std::strncmp(start, suffix, suffix_length) == 0 ? start : nullptr;
}

const char* SuffixStartIgnoreCase(const char* text, std::size_t length,
                                  const char* suffix,
                                  std::size_t suffix_length) {
  if (length < suffix_length) return nullptr;
  const char* start = text + length - suffix_length;
  return StartsEqualIgnoringCase(start, suffix, suffix_length) ? start
                                                               : nullptr;
}

const char* SuffixStartIgnoreCase(const char* text, const char* suffix) {
  return SuffixStartIgnoreCase(text, std::strlen(text), suffix,
                               std::strlen(suffix));
}

bool IsAscii(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 128) return false;
  }
  return true;
}

bool IsPrintableAscii(std::string_view text) {
  for (char c : text) {
    // Works whether char is signed or not: bytes above 127 are negative (below 32) when signed and
    // above 126 when unsigned.
    if (c < 32 || c > 126) return false;
  }
  return true;
}

bool IsIdentifier(const char* text) {
  const char* end = SkipIdentifier(text);
  return end != nullptr && *end == '\0';
}

bool IsIdentifier(std::string_view text) {
  std::string_view rest = text;
  // A copy of the view is consumed, and the result is true only when the identifier spans the
  // whole text.
  return ConsumeIdentifier(&rest) && rest.empty();
}

bool ConsumeIdentifier(std::string_view* text) {
  if (text->empty() || !IsIdentifierStart(text->front())) return false;
  std::size_t end = 1;
  while (end < text->size() && IsIdentifierByte((*text)[end])) ++end;
  text->remove_prefix(end);
  return true;
}

bool ContainsWhitespace(std::string_view text) {
  for (char c : text) {
    if (absl::ascii_isspace(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

bool IsAllWhitespace(std::string_view text) {
  for (char c : text) {
    if (!absl::ascii_isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::size_t CountSubstrings(std::string_view text, std::string_view substring) {
  // An empty substring would match at every position, so it is fatal.
  BASE_RAW_CHECK(kFile, substring.length() > 0, "");
  std::size_t count = 0;
  for (std::size_t at = text.find(substring); at != std::string_view::npos;
       at = text.find(substring, at + 1)) {
    ++count;
  }
  return count;
}

char* SeparateToken(char** cursor, const char* delimiters) {
  char* const token = *cursor;
  if (token == nullptr) return nullptr;
  char* const end = token + std::strcspn(token, delimiters);
  // With no delimiter left, this is the last token and the cursor becomes null. Adjacent
  // delimiters yield an empty token between them.
  if (*end == '\0') {
    *cursor = nullptr;
  } else {
    *end = '\0';
    *cursor = end + 1;
  }
  return token;
}

std::unique_ptr<char[]> CopyToNewArray(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), text, size);
  return copy;
}

std::unique_ptr<char[]> CopyPrefixToNewArray(const char* text, std::size_t n) {
  if (text == nullptr) return nullptr;
  std::unique_ptr<char[]> copy(new char[n + 1]);
  // strncpy pads with NUL bytes when text is shorter than n but does not terminate when it is
  // longer, so copy[n] always ends the string.
  std::strncpy(copy.get(), text, n);
  copy[n] = '\0';
  return copy;
}

void InsertEvery(std::string* text, std::int64_t interval,
                 const char* insertion) {
  const std::size_t insertion_length = std::strlen(insertion);
  if (interval <= 0 || insertion_length == 0 || text->empty()) return;
  const std::size_t step = static_cast<std::size_t>(interval);
  // Counts whole intervals that still have a byte after them, so nothing is inserted at the end.
  // Example: "abcdefgh" with 3 gives (8 - 1) / 3 = 2, and "abcdef" with 3 gives 1.
  const std::size_t pieces = (text->size() - 1) / step;
  if (pieces == 0) return;
  std::string result;
  result.reserve(text->size() + pieces * insertion_length);
  for (std::size_t i = 0; i < pieces; ++i) {
    result.append(*text, i * step, step).append(insertion, insertion_length);
  }
  result.append(*text, pieces * step, std::string::npos);
  *text = std::move(result);
}

void PrefixSuccessor(std::string* key) {
  while (!key->empty()) {
    char& last = key->back();
    // Bytes are compared unsigned. A 255 byte cannot grow, so it is dropped and the byte before it
    // is tried: "a\xff" becomes "a", then "b".
    if (static_cast<unsigned char>(last) < 255) {
      ++last;
      return;
    }
    key->pop_back();
  }
}

std::string ImmediateSuccessor(std::string_view key) {
  std::string successor(key);
  successor.push_back('\0');
  return successor;
}

void ShortestSeparator(std::string_view start, std::string_view limit,
                       std::string* result) {
  const std::size_t common = std::min(start.size(), limit.size());
  std::size_t i = 0;
  while (i < common && start[i] == limit[i]) ++i;
  result->assign(start.data(), start.size());
  // start is kept when one text is a prefix of the other, when the first differing byte is start's
  // last (the candidate would be no shorter), or when that byte is 255.
  if (i == common || i + 1 == start.size() ||
      static_cast<unsigned char>(start[i]) == 255) {
    return;
  }
  // start is cut after the first differing byte, which is raised by one. Example: "abcd", "abzz"
  // gives "abd". For "abc1", "abd" the candidate equals limit and is rejected.
  std::string candidate(start.substr(0, i + 1));
  ++candidate.back();
  if (std::string_view(candidate) < limit) *result = std::move(candidate);
}

int FormatToBuffer(char* buffer, std::size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int length = std::vsnprintf(buffer, size, format, ap);
  va_end(ap);
  // vsnprintf returns the full length needed. A length of size or more means the text was cut, and
  // a negative one means failure. An empty result also gives 0.
  return length >= 0 && static_cast<std::size_t>(length) < size ? length : 0;
}

bool ReadUntilDelimiter(std::FILE* stream, std::string* out, char delimiter) {
  out->clear();
  while (!std::feof(stream) && !std::ferror(stream)) {
    const int c = std::fgetc(stream);
    // EOF from fgetc covers both end of file and a read error, and the bytes read so far stay in
    // out.
    if (c == EOF) break;
    // c is narrowed to char so that bytes above 127 match a delimiter passed as a plain char.
    if (static_cast<char>(c) == delimiter) return true;
    out->push_back(static_cast<char>(c));
  }
  return false;
}
