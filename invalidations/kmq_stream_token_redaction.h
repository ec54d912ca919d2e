#ifndef PELKO_INVALIDATIONS_KMQ_STREAM_TOKEN_REDACTION_H_
#define PELKO_INVALIDATIONS_KMQ_STREAM_TOKEN_REDACTION_H_

#include <string>

#include "absl/strings/string_view.h"

namespace pelko::invalidations::internal {

// `text`, a token reply that is about to be logged, with the value of every
// "token" member written as "<Redacted>" and every other byte as it was:
//
//   {"token": "abc", "ttl": 3}   ->  {"token": "<Redacted>", "ttl": 3}
//   {"token": 42}                ->  {"token": <Redacted>}
//   {"token": ["abc"]}           ->  {"token": <Redacted>}
//
// The reply may be malformed, so the text is scanned, not parsed: a string
// value loses its contents up to its closing quote (or the end of the text),
// an array or an object all of it up to its closing bracket, any other value
// everything up to the next separator. null and "" hold no token and stay.
std::string RedactTokenValues(absl::string_view text);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_STREAM_TOKEN_REDACTION_H_
