/*
 * Builds a URL in one string by appending paths, escaped path segments and query parts, and
 * decodes percent escapes again. A single escaping loop serves both segments and query values;
 * only the predicate that decides which bytes are copied differs between them. The flag
 * `has_query_` is shared state that picks "?" or "&" before each query part. It is set from the
 * starting URL, turned on by the first separator and cleared only by `ReleaseUrl`.
 */
#include "client/common/url_builder.h"

#include <cstddef>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"

namespace pelko {
namespace {

// Unreserved characters: copied everywhere.
bool IsUnreserved(char c) {
  // The cast keeps bytes 0x80 to 0xFF away from a negative value; none of them is alphanumeric, so
  // UTF-8 bytes are always escaped. The string_view built from the literal stops before its
  // terminator, so a NUL byte is not found and gets escaped as "%00".
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) ||
         absl::StrContains("-._~", c);
}

// A path segment also keeps the sub-delimiters, ":" and "@".
bool IsPathSegmentChar(char c) {
  return IsUnreserved(c) || absl::StrContains("!$&'()*+,;=:@", c);
}

// Appends `text` to `out`, escaping every byte that `is_copied` refuses.
void AppendEscaped(const std::string& text, bool (*is_copied)(char),
                   std::string* out) {
  // Lowercase digits: byte 0xC3 gives 0xC3 >> 4 = 12, which is 'c', and 0xC3 & 0xF = 3, so the
  // output is "%c3".
  static constexpr char kHexDigits[] = "0123456789abcdef";
  for (const char c : text) {
    if (is_copied(c)) {
      out->push_back(c);
      continue;
    }
    // Going through unsigned char keeps `byte >> 4` in the range 0 to 15; a negative char would
    // index outside `kHexDigits`.
    const auto byte = static_cast<unsigned char>(c);
    out->push_back('%');
    out->push_back(kHexDigits[byte >> 4]);
    out->push_back(kHexDigits[byte & 0xF]);
  }
}

// The caller must pass a hex digit, since nothing is checked here. Letters of either case map
// through lowercase, so 'F' gives 'f' - 'a' + 10 = 15.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return absl::ascii_tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

}  // namespace

// Any "?" counts, even a final one, so "b?" later gives "b?&k=v".
UrlBuilder::UrlBuilder(std::string url)
    : url_(std::move(url)), has_query_(absl::StrContains(url_, '?')) {}

// Recomputes `has_query_` so the flag matches the new URL rather than the old one.
UrlBuilder& UrlBuilder::operator=(std::string url) {
  url_ = std::move(url);
  has_query_ = absl::StrContains(url_, '?');
  return *this;
}

UrlBuilder& UrlBuilder::AppendPath(const std::string& path) {
  // On an empty URL no slash is added or removed. A non-empty URL with an empty path gains a
  // slash, so "a" becomes "a/".
  if (!url_.empty()) {
    const bool url_has_slash = url_.back() == '/';
    const bool path_has_slash = !path.empty() && path.front() == '/';
    // Only one slash is dropped, so "a//" plus "/c" gives "a//c".
    if (url_has_slash && path_has_slash) {
      url_.pop_back();
    } else if (!url_has_slash && !path_has_slash) {
      url_.push_back('/');
    }
  }
  url_ += path;
  return *this;
}

UrlBuilder& UrlBuilder::AppendPathSegment(const std::string& segment) {
  // A leading "/" in `segment` needs no check here, because the escaping turns it into "%2f".
  if (!url_.empty() && url_.back() != '/') url_.push_back('/');
  AppendEscaped(segment, &IsPathSegmentChar, &url_);
  return *this;
}

// The key goes in raw, so the caller must pass text that is already fit for a query.
void UrlBuilder::AppendQueryKey(const char* key) {
  AppendQuerySeparator();
  url_ += key;
  url_.push_back('=');
}

UrlBuilder& UrlBuilder::AppendQueryValue(const std::string& value) {
  AppendEscaped(value, &IsUnreserved, &url_);
  return *this;
}

UrlBuilder& UrlBuilder::AppendQueryValue(const char* value) {
  return AppendQueryValue(std::string(value));
}

UrlBuilder& UrlBuilder::AddQueryParameter(const char* key,
                                          const std::string& value) {
  AppendQueryKey(key);
  return AppendQueryValue(value);
}

UrlBuilder& UrlBuilder::AppendQueryString(const std::string& query) {
  // Returning before the separator leaves `has_query_` untouched, so a later parameter on "a"
  // still gets "?".
  if (query.empty()) return *this;
  AppendQuerySeparator();
  url_ += query;
  return *this;
}

std::string UrlBuilder::ReleaseUrl() {
  std::string url = std::move(url_);
  // A moved-from string is only valid with an unspecified value, so it is cleared explicitly.
  url_.clear();
  has_query_ = false;
  return url;
}

void UrlBuilder::AppendQuerySeparator() {
  // The flag is set even when nothing is written, so "" with key "k" and then a second parameter
  // gives "k=v&n=2".
  if (!url_.empty()) url_.push_back(has_query_ ? '&' : '?');
  has_query_ = true;
}

std::string UrlUnescape(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test `i + 2 < size` ensures that both digits exist: for "a%2" (size 3, i = 1), 3 < 3
    // fails and the "%" is copied.
    if (text[i] == '%' && i + 2 < text.size() &&
        absl::ascii_isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        absl::ascii_isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // For example, "%2F" decodes to 2 * 16 + 15 = 47, which is '/'.
      result.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 +
                                         HexDigitValue(text[i + 2])));
      // This skips the two digits, and the loop's ++i then moves past the escape. In "%%41" the
      // first "%" is copied because '%' is not a hex digit, then "%41" decodes to "A".
      i += 2;
    } else {
      result.push_back(text[i]);
    }
  }
  return result;
}

}  // namespace pelko
