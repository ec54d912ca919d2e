/*
 * Routes the two assertion reports to the Python methods of the same name, falling back to the
 * empty `MetricsDelegate` defaults.
 */
#include "bindings/client/common/py_metrics_delegate.h"

#include <pybind11/pybind11.h>

namespace pelko {
namespace bindings {

void PyMetricsDelegate::RecordAssertion(const Location& location) {
  PYBIND11_OVERRIDE(void, MetricsDelegate, RecordAssertion, location);
}

void PyMetricsDelegate::RecordAssertionId(std::uint32_t id) {
  PYBIND11_OVERRIDE(void, MetricsDelegate, RecordAssertionId, id);
}

}  // namespace bindings
}  // namespace pelko
