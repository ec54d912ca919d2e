/*
 * Forwards each request unchanged to the host's HTTP client and keeps a weak reference to each
 * delegate's cancel flag, so that CancelOpenExchanges can later set the flag of every exchange
 * still alive.
 */
#include "invalidations/push_notification_manager_http_client.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace pelko::invalidations::internal {

void CancellableHttpClient::Execute(RequestContext request_context,
                                    std::unique_ptr<HttpDelegate> delegate) {
  // Only this step removes entries, so the list stays bounded by the exchanges whose flags are
  // still shared.
  cancel_flags_.erase(
      std::remove_if(cancel_flags_.begin(), cancel_flags_.end(),
                     [](const std::weak_ptr<std::atomic<bool>>& flag) {
                       return flag.expired();
                     }),
      cancel_flags_.end());
  // Read before the move on the next line, after which `delegate` is null.
  cancel_flags_.push_back(delegate->should_cancel_request());
  host_client_->Execute(std::move(request_context), std::move(delegate));
}

void CancellableHttpClient::CancelOpenExchanges() {
  for (const std::weak_ptr<std::atomic<bool>>& flag : cancel_flags_) {
    if (const std::shared_ptr<std::atomic<bool>> open = flag.lock()) {
      open->store(true);
    }
  }
}

}  // namespace pelko::invalidations::internal
