// The status of every result and callback that crosses to Python. Only the
// statuses the host acts on are named; any other number still crosses, as a
// Status without a name.

#include <pybind11/pybind11.h>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "bindings/units.h"

void init_status_proto(const pybind11::module_& m) {
  namespace ds = haldo::ds;

  m.doc() = "status.proto bindings.";
  pybind11::enum_<ds::Status>(m, "Status",
                              "Defines the enum for response status.")
      .value("SUCCESS", ds::SUCCESS)
      .value("UNAVAILABLE_WHILE_OFFLINE", ds::UNAVAILABLE_WHILE_OFFLINE)
      .value("AUTH_ERROR", ds::AUTH_ERROR)
      .value("CANCELLED", ds::CANCELLED)
      .value("TEMPORARILY_UNAVAILABLE", ds::TEMPORARILY_UNAVAILABLE)
      .value("INVALID_ARGUMENT", ds::INVALID_ARGUMENT)
      .value("NETWORK_TRANSPORT_ERROR", ds::NETWORK_TRANSPORT_ERROR)
      .value("TIMEOUT_EXCEEDED", ds::TIMEOUT_EXCEEDED);
}
