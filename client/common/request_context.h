#ifndef PELKO_CLIENT_COMMON_REQUEST_CONTEXT_H_
#define PELKO_CLIENT_COMMON_REQUEST_CONTEXT_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/time/time.h"
#include "client/common/http_method.h"

namespace pelko {

// The description of one HTTP request, handed by value to the host's
// HttpClient together with the delegate that receives its events. A plain
// value: copies are deep, and moving leaves the source's URL and headers
// empty.
//
//   RequestContext context;
//   context.http_method = HttpMethod::POST;
//   context.url = builder.ReleaseUrl();
//   context.headers.emplace_back("Content-Type", "application/json");
//   context.has_body_data_sender = true;
//   context.request_body_size = body.size();
struct RequestContext {
  HttpMethod http_method = HttpMethod::GET;

  // The full URL, query included, in UTF-8.
  std::string url;

  // The delegate serves the body through OnRequestDataRequested.
  bool has_body_data_sender = false;

  // The delegate serves the body through OnRequestDataRequestedAsync.
  bool has_async_data_reader = false;

  // The body's exact length in bytes; -1 when no length is given.
  std::int64_t request_body_size = -1;

  // (name, value) pairs, sent in this order.
  std::vector<std::pair<std::string, std::string>> headers;

  // A scheduling hint for the client.
  bool low_priority = false;

  // Cleared by the long-lived connect requests; not seen by the host.
  bool short_lived = true;

  // The longest the exchange may go without receiving data; negative
  // infinity: no limit.
  absl::Duration max_idle = -absl::InfiniteDuration();
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_REQUEST_CONTEXT_H_
