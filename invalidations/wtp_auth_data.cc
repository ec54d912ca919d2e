/*
 * Implements equality of a device's push credentials and token value by value, and stamps each new
 * token with the time it is made.
 */
#include "invalidations/wtp_auth_data.h"

#include <utility>

#include "absl/time/clock.h"
#include "absl/time/time.h"

namespace pelko::invalidations {

bool operator==(const WtpAuthData& a, const WtpAuthData& b) {
  return a.credentials.client_id() == b.credentials.client_id() &&
         a.credentials.security_token() == b.credentials.security_token() &&
         a.credentials.version_info() == b.credentials.version_info() &&
         a.token.value() == b.token.value() &&
         a.token.creation_time_ms() == b.token.creation_time_ms();
}

bool operator!=(const WtpAuthData& a, const WtpAuthData& b) {
  return !(a == b);
}

WtpToken NewToken(std::string value) {
  WtpToken token;
  token.set_value(std::move(value));
  // The clock is read at each call, so two tokens made with one value in different milliseconds
  // compare unequal.
  token.set_creation_time_ms(absl::ToUnixMillis(absl::Now()));
  return token;
}

}  // namespace pelko::invalidations
