#ifndef PELKO_FUZZ_HTTP_EXCHANGE_H_
#define PELKO_FUZZ_HTTP_EXCHANGE_H_

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "absl/strings/string_view.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/common/http_delegate.h"
#include "fuzz/chunked_input.h"

namespace pelko::fuzzing {

// A fuzz input read as what the host reports of one HTTP exchange:
//
//   byte 0     the response code: kHttpCodes[byte % its size]; 0 is none
//   the rest   a ChunkedInput: the reply body and the chunks it comes in
struct HttpExchange {
  static constexpr int kHttpCodes[] = {200, 201, 204, 400, 401, 403,
                                       404, 429, 500, 503, 0};
  int http_code = 0;
  ChunkedInput body;
};

inline HttpExchange ReadHttpExchange(const uint8_t* data, size_t size) {
  if (size == 0)
    return {HttpExchange::kHttpCodes[0], ReadChunkedInput(data, 0)};
  return {
      HttpExchange::kHttpCodes[data[0] % std::size(HttpExchange::kHttpCodes)],
      ReadChunkedInput(data + 1, size - 1)};
}

// Reports `exchange` to `delegate` as a host does: the code (unless 0), the
// body in its chunks, or whole when `in_chunks` is false, then a successful
// end of the transport.
inline void Report(const HttpExchange& exchange, bool in_chunks,
                   HttpDelegate* delegate) {
  if (exchange.http_code != 0) {
    delegate->OnResponseCodeReceived(exchange.http_code);
  }
  const auto send = [delegate](absl::string_view bytes) {
    delegate->OnResponseDataChunkReceived(ChunkedBuffer(
        Buffer(bytes.data(), static_cast<int64_t>(bytes.size()))));
  };
  if (in_chunks) {
    for (const absl::string_view chunk : exchange.body.chunks) send(chunk);
  } else {
    send(exchange.body.stream);
  }
  delegate->OnResponseComplete(haldo::ds::SUCCESS);
}

}  // namespace pelko::fuzzing

#endif  // PELKO_FUZZ_HTTP_EXCHANGE_H_
