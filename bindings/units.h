#ifndef PELKO_BINDINGS_UNITS_H_
#define PELKO_BINDINGS_UNITS_H_

#include <pybind11/pybind11.h>

// The binding units, in the order the entry point runs them. Each one fills
// the submodule it is given; a unit comes after every unit whose types its
// signatures name, so that signatures show the Python type names.
PYBIND11_EXPORT void init_buffer(const pybind11::module_& m);
PYBIND11_EXPORT void init_status_proto(const pybind11::module_& m);
PYBIND11_EXPORT void init_chunked_buffer(const pybind11::module_& m);
PYBIND11_EXPORT void init_http_delegate(const pybind11::module_& m);
PYBIND11_EXPORT void init_location(const pybind11::module_& m);
PYBIND11_EXPORT void init_invalidations_proto(const pybind11::module_& m);
PYBIND11_EXPORT void init_metrics_delegate(const pybind11::module_& m);
PYBIND11_EXPORT void init_http_client(const pybind11::module_& m);
PYBIND11_EXPORT void init_task_executor(const pybind11::module_& m);
PYBIND11_EXPORT void init_wtp(const pybind11::module_& m);
PYBIND11_EXPORT void init_trace_event_proto(const pybind11::module_& m);
PYBIND11_EXPORT void init_field_event_proto(const pybind11::module_& m);
PYBIND11_EXPORT void init_instrumentation(const pybind11::module_& m);
PYBIND11_EXPORT void init_push_notification_manager(const pybind11::module_& m);
PYBIND11_EXPORT void init_logging(const pybind11::module_& m);

#endif  // PELKO_BINDINGS_UNITS_H_
