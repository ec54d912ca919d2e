/*
 * Compiles the pattern once, on first call, and reuses it; GlobalReplace's return is the count of
 * matches replaced.
 */
#include "client/base/redaction.h"

#include <re2/re2.h>

namespace pelko {

int RedactCredentials(std::string* text) {
  static const RE2* const kCredential = new RE2(
      R"((access_token=|refresh_token=|client_secret=|client_id=|resourcekey=)"
      R"(|[Aa]uthorization:\s*[Bb]earer)(\s*)(.*?)([&\s]|$))");
  return RE2::GlobalReplace(text, *kCredential, R"(\1\2<Redacted>\4)");
}

}  // namespace pelko
