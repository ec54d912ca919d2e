// The timing-event enumeration as the host's instrumentation provider
// receives it. No value is named: the host tells field events apart by
// their numbers.

#include <pybind11/pybind11.h>

#include "apps/haldo/pelko/client/proto/field_event.pb.h"
#include "bindings/units.h"

void init_field_event_proto(const pybind11::module_& m) {
  m.doc() = "field_event.proto bindings.";
  pybind11::enum_<pelko::FieldEvent>(
      m, "FieldEvent",
      "The supported timing events (timing metrics) through which the module "
      "reports application metrics to the application, which can pass them "
      "on to its metrics systems.");
}
