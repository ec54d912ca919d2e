// MetricsDelegate as Python sees it: a delegate that ignores every report,
// which the host subclasses to receive assertion reports. Of the reports
// only RecordAssertion is a Python method; a subclass may also define
// RecordAssertionId(self, id) to receive the ids of failed internal checks.

#include "client/common/metrics_delegate.h"

#include <pybind11/pybind11.h>

#include "bindings/client/common/py_metrics_delegate.h"
#include "bindings/units.h"
#include "client/base/location.h"

void init_metrics_delegate(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::MetricsDelegate;

  m.doc() = "metrics_delegate bindings.";
  py::class_<MetricsDelegate, pelko::bindings::PyMetricsDelegate>(
      m, "MetricsDelegate",
      "Can be overridden by the client to record metrics reported by Pelko "
      "and most notably its sync engine.")
      .def(py::init<>(), "Constructor.")
      .def("RecordAssertion", &MetricsDelegate::RecordAssertion,
           "Notifies every time an assertion occurs.", py::arg("location"));
}
