// The URL builder's escaping and UrlUnescape over arbitrary bytes: escaping
// keeps only the bytes each part allows, and unescaping gives back exactly
// what was escaped.

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "client/common/url_builder.h"
#include "fuzz/fuzz_check.h"

namespace {

// Whether every byte of `escaped` is `unreserved` or a "%" with two
// lowercase hexadecimal digits.
bool KeepsOnly(absl::string_view unreserved, absl::string_view escaped) {
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (absl::ascii_isalnum(static_cast<unsigned char>(c)) ||
        unreserved.find(c) != absl::string_view::npos) {
      continue;
    }
    if (c != '%' || escaped.size() - i < 3) return false;
    for (const char digit : escaped.substr(i + 1, 2)) {
      if (!absl::ascii_isxdigit(static_cast<unsigned char>(digit)) ||
          absl::ascii_isupper(static_cast<unsigned char>(digit))) {
        return false;
      }
    }
    i += 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  pelko::UrlBuilder segment((std::string()));
  segment.AppendPathSegment(bytes);
  PELKO_FUZZ_CHECK(KeepsOnly("-._~!$&'()*+,;=:@", segment.url()));
  PELKO_FUZZ_CHECK(pelko::UrlUnescape(segment.url()) == bytes);

  pelko::UrlBuilder value((std::string()));
  value.AppendQueryValue(bytes);
  PELKO_FUZZ_CHECK(KeepsOnly("-._~", value.url()));
  PELKO_FUZZ_CHECK(pelko::UrlUnescape(value.url()) == bytes);

  // The bytes as a base URL: the seams stay as the builder promises.
  pelko::UrlBuilder built(bytes);
  built.AppendPath("/v1").AddQueryParameter("k", bytes);
  PELKO_FUZZ_CHECK(absl::StartsWith(built.url(), bytes));

  pelko::UrlUnescape(bytes);
  return 0;
}
