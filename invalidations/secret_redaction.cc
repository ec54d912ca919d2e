#include "invalidations/secret_redaction.h"

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"

namespace pelko::invalidations::internal {
namespace {

constexpr absl::string_view kRedacted = "<Redacted>";

size_t SkipBlanks(absl::string_view text, size_t at) {
  while (at < text.size() && absl::ascii_isspace(text[at])) ++at;
  return at;
}

// The index of the quote that closes the string opened at `at`, or the end.
size_t StringEnd(absl::string_view text, size_t at) {
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i;
    }
  }
  return text.size();
}

// Just past the bracket that closes the array or object opened at `at`, or
// the end. Brackets inside strings do not count.
size_t ContainerEnd(absl::string_view text, size_t at) {
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        i = StringEnd(text, i);
        break;
      case '[':
      case '{':
        ++depth;
        break;
      case ']':
      case '}':
        if (--depth == 0) return i + 1;
        break;
      default:
        break;
    }
  }
  return text.size();
}

// Just past the number or literal that starts at `at`.
size_t ScalarEnd(absl::string_view text, size_t at) {
  while (at < text.size() && !absl::ascii_isspace(text[at]) &&
         text[at] != ',' && text[at] != '}' && text[at] != ']') {
    ++at;
  }
  return at;
}

// What to redact of the JSON value that starts at `at`.
SecretSpan JsonValueSecret(absl::string_view text, size_t at) {
  if (at == text.size()) return {at, at};
  if (text[at] == '"') return {at + 1, StringEnd(text, at)};
  if (text[at] == '[' || text[at] == '{') return {at, ContainerEnd(text, at)};
  const size_t end = ScalarEnd(text, at);
  if (text.substr(at, end - at) == "null") return {at, at};
  return {at, end};
}

}  // namespace

std::string RedactAfterMarkers(
    absl::string_view text, absl::string_view marker,
    absl::FunctionRef<SecretSpan(absl::string_view text, size_t at)>
        find_secret) {
  std::string redacted;
  size_t copied = 0;
  for (size_t at = text.find(marker); at != absl::string_view::npos;
       at = text.find(marker, at)) {
    const SecretSpan secret = find_secret(text, at);
    at += marker.size();
    if (secret.begin == secret.end) continue;
    absl::StrAppend(&redacted, text.substr(copied, secret.begin - copied),
                    kRedacted);
    copied = secret.end;
    at = secret.end;
  }
  absl::StrAppend(&redacted, text.substr(copied));
  return redacted;
}

std::string RedactJsonMemberValues(absl::string_view text,
                                   absl::string_view name) {
  const std::string key = absl::StrCat("\"", name, "\"");
  return RedactAfterMarkers(
      text, key, [&key](absl::string_view scanned, size_t at) -> SecretSpan {
        const size_t colon = SkipBlanks(scanned, at + key.size());
        if (colon == scanned.size() || scanned[colon] != ':') {
          return {colon, colon};
        }
        return JsonValueSecret(scanned, SkipBlanks(scanned, colon + 1));
      });
}

}  // namespace pelko::invalidations::internal
