#ifndef PELKO_BINDINGS_CLIENT_COMMON_PY_HTTP_CLIENT_H_
#define PELKO_BINDINGS_CLIENT_COMMON_PY_HTTP_CLIENT_H_

#include <memory>

#include "client/common/http_client.h"
#include "client/common/http_delegate.h"
#include "client/common/request_context.h"

namespace pelko {
namespace bindings {

// The native face of the host's HTTP client: Execute takes the interpreter
// lock and calls the Python Execute(request_context, delegate), which every
// subclass must define. The delegate goes over with its sole ownership, so it
// lives exactly as long as Python keeps a reference to it.
class PyHttpClient : public HttpClient {
 public:
  using HttpClient::HttpClient;

  void Execute(RequestContext request_context,
               std::unique_ptr<HttpDelegate> delegate) override;
};

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_CLIENT_COMMON_PY_HTTP_CLIENT_H_
