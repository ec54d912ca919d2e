// The push-channel types that the host handles itself: the auth data that it
// stores between runs, and the network delegate that it implements.

#include <pybind11/functional.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include "bindings/invalidations/py_network_delegate.h"
#include "bindings/units.h"
#include "client/common/network_delegate.h"
#include "invalidations/wtp_auth_data.h"

void init_wtp(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::invalidations::NetworkDelegate;
  using pelko::invalidations::WtpAuthData;

  m.doc() = "wtp bindings.";

  // Reading credentials or token gives the record's own message, which
  // keeps the record alive; writing copies the message in. The comparisons
  // take their argument by position only, and make the class unhashable.
  py::class_<WtpAuthData>(m, "WtpAuthData", "WTP auth data.")
      .def(py::init<>(), "Constructor.")
      .def_readwrite("credentials", &WtpAuthData::credentials)
      .def_readwrite("token", &WtpAuthData::token)
      .def(py::self == py::self)
      .def(py::self != py::self);

  py::class_<NetworkDelegate, pelko::bindings::PyNetworkDelegate>(
      m, "NetworkDelegate",
      "This abstract class implements a basic interface for network "
      "connectivity.  Clients should subclass this and implement its methods.")
      .def(py::init<>(), "Constructor.")
      .def("IsOnline", &NetworkDelegate::IsOnline,
           "Returns True if online, False otherwise.")
      .def("RecordSparrineHttpError", &NetworkDelegate::RecordSparrineHttpError,
           "Called when a HTTP Sparrine error occurs.",
           py::arg("wtp_implementation_type"), py::arg("http_code"))
      .def("RecordSparrineConnectionTimeout",
           &NetworkDelegate::RecordSparrineConnectionTimeout,
           "Called when a Sparrine connection times out.",
           py::arg("wtp_implementation_type"))
      .def("ListenForNetworkStatusChange",
           &NetworkDelegate::ListenForNetworkStatusChange,
           "Notifies every time there is a newtork status change.  Important: "
           "Must run the callback once when called to notify of initial "
           "connectivity state (in addition to every time connectivity "
           "changes).",
           py::arg("callback"));
}
