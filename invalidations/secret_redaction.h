#ifndef PELKO_INVALIDATIONS_SECRET_REDACTION_H_
#define PELKO_INVALIDATIONS_SECRET_REDACTION_H_

#include <cstddef>
#include <string>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"

namespace pelko::invalidations::internal {

// Redaction of the secrets in a reply that is about to be logged. The reply
// may be malformed, so it is scanned, not parsed: each secret is written as
// "<Redacted>", and every other byte stays as it was.

// Where one secret lies in the text: [begin, end); empty when there is none.
struct SecretSpan {
  size_t begin;
  size_t end;
};

// `text` with the secret that follows each occurrence of `marker` redacted.
// `find_secret(text, at)` locates the secret of the marker found at `at`;
// the scan goes on after that secret.
std::string RedactAfterMarkers(
    absl::string_view text, absl::string_view marker,
    absl::FunctionRef<SecretSpan(absl::string_view text, size_t at)>
        find_secret);

// `text` with the value of every JSON member called `name` redacted:
//
//   {"token": "abc", "ttl": 3}   ->  {"token": "<Redacted>", "ttl": 3}
//   {"token": 42}                ->  {"token": <Redacted>}
//   {"token": ["abc"]}           ->  {"token": <Redacted>}
//
// A string value loses its contents up to its closing quote (or the end of
// the text), an array or an object all of it up to its closing bracket, any
// other value everything up to the next separator. null and "" hold no
// secret and stay.
std::string RedactJsonMemberValues(absl::string_view text,
                                   absl::string_view name);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_SECRET_REDACTION_H_
