/*
 * Makes the host's Python `Execute` stand in for the native `HttpClient::Execute`, passing the
 * context and the delegate over by value.
 */
#include "bindings/client/common/py_http_client.h"

#include <pybind11/pybind11.h>

#include <utility>

namespace pelko {
namespace bindings {

void PyHttpClient::Execute(RequestContext request_context,
                           std::unique_ptr<HttpDelegate> delegate) {
  PYBIND11_OVERRIDE_PURE(void, HttpClient, Execute, std::move(request_context),
                         std::move(delegate));
}

}  // namespace bindings
}  // namespace pelko
