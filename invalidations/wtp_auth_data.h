#ifndef PELKO_INVALIDATIONS_WTP_AUTH_DATA_H_
#define PELKO_INVALIDATIONS_WTP_AUTH_DATA_H_

#include <string>

#include "apps/haldo/pelko/client/proto/invalidations.pb.h"

namespace pelko::invalidations {

// A device's push credentials and push token. The push channel passes them
// through without looking inside; the transport decides whether they can be
// reused, and the host stores both messages between runs.
struct WtpAuthData {
  // Issued by the connection transport's check-in; empty for the stream
  // transport.
  WtpCredentials credentials;
  WtpToken token;
};

// Equal when client id, security token, version info, token value and token
// creation time are. Presence and unknown fields play no part, so a field
// never set equals the same field set to "" or 0.
bool operator==(const WtpAuthData& a, const WtpAuthData& b);
bool operator!=(const WtpAuthData& a, const WtpAuthData& b);

// A token with `value` that is made now: its creation time is the present,
// in Unix milliseconds.
WtpToken NewToken(std::string value);

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_WTP_AUTH_DATA_H_
