#ifndef PELKO_CLIENT_COMMON_HTTP_METHOD_H_
#define PELKO_CLIENT_COMMON_HTTP_METHOD_H_

namespace pelko {

// The method of a request handed to the host's HttpClient. The numbers are
// what the host sees.
enum class HttpMethod : int {
  GET = 0,
  POST = 1,
  PUT = 2,
  HEAD = 3,
  DELETE = 4,
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_HTTP_METHOD_H_
