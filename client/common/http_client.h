#ifndef PELKO_CLIENT_COMMON_HTTP_CLIENT_H_
#define PELKO_CLIENT_COMMON_HTTP_CLIENT_H_

#include <memory>

#include "client/common/http_delegate.h"
#include "client/common/request_context.h"

namespace pelko {

// The host's HTTP client: every request of the push layer goes through it,
// since the module sends nothing over the network itself.
//
// A client reports an exchange's events to its delegate in this order: the
// body requests (only with a body flag set, until one yields 0), the
// response code once, each header, each body chunk as soon as it arrives,
// and exactly one OnResponseComplete last. SUCCESS there means that a whole
// HTTP response came in, whatever its code; any other status is a failure
// below HTTP. A client checks the delegate's ShouldCancelRequest() while the
// exchange runs; once it is true the client stops the exchange and still
// completes it, never with SUCCESS. With a finite `max_idle` it ends an
// exchange that received nothing for that long, with a failure status.
// After the completion it makes no further call and releases the delegate.
//
// Several exchanges run at once (a connection stays open while
// acknowledgements are sent), so no request may wait behind an open one.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts the exchange described by `request_context` and returns at once;
  // results reach the caller only through `delegate`, which the client owns
  // from now on. Called on the thread that built the push-notification
  // manager, which is also the thread the client reports on.
  virtual void Execute(RequestContext request_context,
                       std::unique_ptr<HttpDelegate> delegate) = 0;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_HTTP_CLIENT_H_
