#include "invalidations/kmq_stream_token_redaction.h"

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"

namespace pelko::invalidations::internal {
namespace {

constexpr absl::string_view kTokenKey = "\"token\"";
constexpr absl::string_view kRedacted = "<Redacted>";

size_t SkipBlanks(absl::string_view text, size_t at) {
  while (at < text.size() && absl::ascii_isspace(text[at])) ++at;
  return at;
}

// The index of the quote that closes the string opening at `at`, or the
// size of `text` when it is not closed.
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

// The index just past the array or object opening at `at`, or the size of
// `text` when it is not closed. Brackets inside strings do not count.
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

// The index just past the number or literal starting at `at`.
size_t ScalarEnd(absl::string_view text, size_t at) {
  while (at < text.size() && !absl::ascii_isspace(text[at]) &&
         text[at] != ',' && text[at] != '}' && text[at] != ']') {
    ++at;
  }
  return at;
}

}  // namespace

std::string RedactTokenValues(absl::string_view text) {
  std::string redacted;
  size_t copied = 0;  // bytes of `text` handled so far
  size_t search_from = 0;
  while (true) {
    const size_t key = text.find(kTokenKey, search_from);
    if (key == absl::string_view::npos) break;
    search_from = key + kTokenKey.size();
    size_t begin = SkipBlanks(text, search_from);
    if (begin == text.size() || text[begin] != ':') continue;
    begin = SkipBlanks(text, begin + 1);
    size_t end;
    if (begin == text.size()) {
      break;
    } else if (text[begin] == '"') {
      end = StringEnd(text, begin);
      ++begin;  // the quotes stay
    } else if (text[begin] == '[' || text[begin] == '{') {
      end = ContainerEnd(text, begin);
    } else {
      end = ScalarEnd(text, begin);
      if (text.substr(begin, end - begin) == "null") continue;
    }
    if (end == begin) continue;
    absl::StrAppend(&redacted, text.substr(copied, begin - copied), kRedacted);
    copied = end;
    search_from = end;
  }
  absl::StrAppend(&redacted, text.substr(copied));
  return redacted;
}

}  // namespace pelko::invalidations::internal
