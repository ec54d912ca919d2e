// The host HTTP contract as Python sees it: the method enumeration, the
// request description that Execute hands over, and HttpClient, which the host
// subclasses to carry the module's requests.

#include "client/common/http_client.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>

#include "absl/time/time.h"
#include "bindings/client/common/py_http_client.h"
#include "bindings/units.h"
#include "client/common/http_delegate.h"
#include "client/common/http_method.h"
#include "client/common/request_context.h"

void init_http_client(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::HttpClient;
  using pelko::HttpMethod;
  using pelko::RequestContext;

  m.doc() = "http_client bindings.";
  py::enum_<HttpMethod>(m, "HttpMethod",
                        "Represents the method type for a HTTP request.")
      .value("GET", HttpMethod::GET)
      .value("POST", HttpMethod::POST)
      .value("PUT", HttpMethod::PUT)
      .value("HEAD", HttpMethod::HEAD)
      .value("DELETE", HttpMethod::DELETE);

  // Python only receives request contexts, it never builds one. The idle
  // limit reads in whole seconds, cut toward zero; the default "no limit"
  // (negative infinity) reads as the smallest 64-bit integer.
  py::class_<RequestContext>(
      m, "RequestContext",
      "Request parameters passed by the client to the HttpClient.")
      .def_readwrite("http_method", &RequestContext::http_method)
      .def_readwrite("url", &RequestContext::url)
      .def_readwrite("has_body_data_sender",
                     &RequestContext::has_body_data_sender)
      .def_readwrite("has_async_data_reader",
                     &RequestContext::has_async_data_reader)
      .def_readwrite("request_body_size", &RequestContext::request_body_size)
      .def_readwrite("headers", &RequestContext::headers)
      .def_readwrite("low_priority", &RequestContext::low_priority)
      .def_property(
          "max_idle_seconds",
          [](const RequestContext& self) {
            return absl::ToInt64Seconds(self.max_idle);
          },
          [](RequestContext& self, int64_t seconds) {
            self.max_idle = absl::Seconds(seconds);
          });

  py::class_<HttpClient, pelko::bindings::PyHttpClient>(
      m, "HttpClient",
      "This abstract class implements a basic HTTP client that supports "
      "executing HTTP requests.  Clients should subclass this and implement "
      "Execute().")
      .def(py::init<>(), "Constructor.")
      // A delegate object owned by Python cannot be handed over to native
      // sole ownership, so the delegate argument does not travel: the call
      // reaches Execute with a copy of the context and no delegate.
      .def(
          "Execute",
          [](HttpClient& self, const RequestContext& request_context,
             pelko::HttpDelegate* /*delegate*/) {
            self.Execute(request_context, nullptr);
          },
          "Executes the HTTP request defined by |request_context|, notifying "
          "different events to |delegate| (see HttpDelegate interface).",
          py::arg("request_context"), py::arg("delegate"));
}
