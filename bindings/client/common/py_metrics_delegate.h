#ifndef PELKO_BINDINGS_CLIENT_COMMON_PY_METRICS_DELEGATE_H_
#define PELKO_BINDINGS_CLIENT_COMMON_PY_METRICS_DELEGATE_H_

#include <cstdint>

#include "client/base/location.h"
#include "client/common/metrics_delegate.h"

namespace pelko {
namespace bindings {

// The native face of a host's metrics delegate: the two assertion reports
// take the interpreter lock and call the Python method of the same name when
// the subclass defines one, and otherwise do nothing. The other metrics keep
// their empty defaults and never reach Python.
class PyMetricsDelegate : public MetricsDelegate {
 public:
  PyMetricsDelegate() = default;

  void RecordAssertion(const Location& location) override;
  // The id reaches Python unsigned: 0 to 4294967295.
  void RecordAssertionId(std::uint32_t id) override;
};

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_CLIENT_COMMON_PY_METRICS_DELEGATE_H_
