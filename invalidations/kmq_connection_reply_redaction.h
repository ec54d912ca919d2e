#ifndef PELKO_INVALIDATIONS_KMQ_CONNECTION_REPLY_REDACTION_H_
#define PELKO_INVALIDATIONS_KMQ_CONNECTION_REPLY_REDACTION_H_

#include <string>

#include "absl/strings/string_view.h"

namespace pelko::invalidations::internal {

// `reply`, a check-in or registration reply about to be logged, with the
// device's secrets written as "<Redacted>" and every other byte as it was:
//
//   {"security_token": "123"}   ->  {"security_token": "<Redacted>"}
//   {"security_token": 123}     ->  {"security_token": <Redacted>}
//   {"security_token": [1, 2]}  ->  {"security_token": <Redacted>}
//   token=abc                   ->  token=<Redacted>
//   Error=X\ntoken=abc\r\n      ->  Error=X\ntoken=<Redacted>\r\n
//
// The value of a "security_token" member goes as RedactJsonMemberValues
// says; after "token=" everything up to the end of the line goes, as the
// registration reply's token runs to the end of its line.
std::string RedactReplySecrets(absl::string_view reply);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_CONNECTION_REPLY_REDACTION_H_
