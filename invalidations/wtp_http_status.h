#ifndef PELKO_INVALIDATIONS_WTP_HTTP_STATUS_H_
#define PELKO_INVALIDATIONS_WTP_HTTP_STATUS_H_

#include "absl/strings/string_view.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"

namespace pelko::invalidations::internal {

// The one rule by which the push layer turns the HTTP response code of the
// messaging service or the topic subscription service into a status:
//
//   200            SUCCESS
//   400            INVALID_ARGUMENT
//   429            TEMPORARILY_UNAVAILABLE
//   401 to 499     AUTH_ERROR
//   anything else  TEMPORARILY_UNAVAILABLE, logged as unexpected
//
// Every code but 200 is first reported to `network_delegate` as an HTTP error
// of `type`. A code of 0 or below (no code arrived) also fails a soft check.
// `name` names the request kind in the log line. Both delegates are the
// host's and never null.
//
// Defined with the push channel, in wtp.cc: its lines are the channel's, and
// the level set for the file "wtp" governs them.
haldo::ds::Status GetAndRecordStatusFromSparrineHttpCode(
    absl::string_view name, WtpImplementationType type, int http_code,
    NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_WTP_HTTP_STATUS_H_
