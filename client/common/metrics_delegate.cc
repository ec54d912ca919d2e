/*
 * Default bodies for MetricsDelegate: both assertion reports ignore their arguments and do
 * nothing.
 */
#include "client/common/metrics_delegate.h"

namespace pelko {

MetricsDelegate::~MetricsDelegate() = default;

void MetricsDelegate::RecordAssertion(const Location&) {}

void MetricsDelegate::RecordAssertionId(std::uint32_t) {}

}  // namespace pelko
