/*
 * Creates or shares the cancel flag of an HttpDelegate and reads it. The flag is held through a
 * shared_ptr, so it can outlive the delegate.
 */
#include "client/common/http_delegate.h"

#include <utility>

namespace pelko {

HttpDelegate::HttpDelegate()
    : should_cancel_request_(std::make_shared<std::atomic<bool>>(false)) {}

HttpDelegate::HttpDelegate(
    std::shared_ptr<std::atomic<bool>> should_cancel_request)
    : should_cancel_request_(should_cancel_request != nullptr
                                 ? std::move(should_cancel_request)
                                 : std::make_shared<std::atomic<bool>>(false)) {
}

HttpDelegate::~HttpDelegate() = default;

bool HttpDelegate::ShouldCancelRequest() const {
  return should_cancel_request_->load();
}

}  // namespace pelko
