// The trace record as the host's instrumentation provider receives it: an
// opaque object that Python can hold and pass back, but neither build, read
// nor change.

#include <pybind11/pybind11.h>

#include "apps/haldo/pelko/client/proto/trace_event.pb.h"
#include "bindings/units.h"

void init_trace_event_proto(const pybind11::module_& m) {
  m.doc() = "trace_event.proto bindings.";
  pybind11::class_<pelko::TraceEvent>(m, "TraceEvent",
                                      "Trace event information.");
}
