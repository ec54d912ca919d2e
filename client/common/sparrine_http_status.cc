/*
 * Turns the HTTP response code of a Sparrine exchange into a haldo::ds status. 200 is success at
 * once. Every other code is first reported to the network delegate and then mapped by its range.
 */
#include "client/common/sparrine_http_status.h"

#include "client/base/logging.h"
#include "client/common/check_ids.h"
#include "client/common/soft_check.h"

namespace pelko::invalidations::internal {

haldo::ds::Status GetAndRecordStatusFromSparrineHttpCode(
    absl::string_view name, WtpImplementationType type, int http_code,
    NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate) {
  if (http_code == 200) return haldo::ds::SUCCESS;

  // A failed check goes to the metrics delegate, but the code still goes on: 0 or a negative code
  // is recorded and ends as TEMPORARILY_UNAVAILABLE.
  PELKO_SOFT_CHECK(metrics_delegate, http_code > 0,
                   check_ids::sparrine_http_status::kHttpCodePositive);
  network_delegate->RecordSparrineHttpError(type, http_code);

  if (http_code == 400) return haldo::ds::INVALID_ARGUMENT;
  if (http_code == 429) return haldo::ds::TEMPORARILY_UNAVAILABLE;
  // Tested after 400 and 429, so 403 or 404, for example, end here as AUTH_ERROR.
  if (http_code >= 401 && http_code <= 499) return haldo::ds::AUTH_ERROR;
  PELKO_LOG(ERROR) << "Sparrine " << name << " got unexpected response code "
                   << http_code;
  return haldo::ds::TEMPORARILY_UNAVAILABLE;
}

}  // namespace pelko::invalidations::internal
