#ifndef PELKO_CLIENT_COMMON_HTTP_DELEGATE_H_
#define PELKO_CLIENT_COMMON_HTTP_DELEGATE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/chunked_buffer.h"

namespace pelko {

// The receiver of the events of one HTTP exchange. The module describes a
// request and hands it, with a delegate, to the host's HTTP client; the client
// then calls the delegate, one call at a time, in this order:
//
//   1. OnRequestDataRequested (or its async form), repeatedly, while the
//      request body is sent, until 0 bytes are written;
//   2. OnResponseCodeReceived, once, before any data;
//   3. OnResponseHeaderReceived and OnResponseDataChunkReceived in arrival
//      order, with FlushReceivedDataChunksAsync whenever the client wants
//      what it has delivered consumed;
//   4. OnResponseComplete, exactly once and last.
//
// The caller stops a running exchange by setting the shared cancel flag; the
// client sees it through ShouldCancelRequest() and still ends with
// OnResponseComplete, with a status other than SUCCESS.
class HttpDelegate {
 public:
  // A delegate with a cancel flag of its own, not set.
  HttpDelegate();

  // A delegate that shares `should_cancel_request` with its other holders, so
  // that whoever sets it cancels this exchange. Null gives a flag of its own.
  explicit HttpDelegate(
      std::shared_ptr<std::atomic<bool>> should_cancel_request);

  HttpDelegate(const HttpDelegate&) = delete;
  HttpDelegate& operator=(const HttpDelegate&) = delete;

  // Releases this delegate's share of the cancel flag only.
  virtual ~HttpDelegate();

  // Writes up to `size` bytes of the request body into `buffer` and returns
  // how many it wrote; 0 ends the body.
  virtual uint64_t OnRequestDataRequested(char* buffer, uint64_t size) = 0;

  // As OnRequestDataRequested, with the count handed to `callback`.
  virtual void OnRequestDataRequestedAsync(
      char* buffer, uint64_t size, std::function<void(uint64_t)> callback) = 0;

  virtual void OnResponseCodeReceived(int http_code) = 0;

  virtual void OnResponseHeaderReceived(std::string key, std::string value) = 0;

  // A piece of the response body; the chunks are moved in.
  virtual void OnResponseDataChunkReceived(ChunkedBuffer buffer) = 0;

  // Asks the delegate to finish processing the chunks received so far; it
  // calls `callback` when it has.
  virtual void FlushReceivedDataChunksAsync(std::function<void()> callback) = 0;

  // The end of the exchange. SUCCESS means that a complete HTTP response
  // arrived, whatever its code; anything else is a failure below HTTP.
  virtual void OnResponseComplete(haldo::ds::Status transport_status) = 0;

  virtual bool IsOnline() = 0;

  // The current value of the cancel flag. Callable from any thread.
  bool ShouldCancelRequest() const;

  // The cancel flag itself, for holders that set it or share it further.
  const std::shared_ptr<std::atomic<bool>>& should_cancel_request() const {
    return should_cancel_request_;
  }

 private:
  std::shared_ptr<std::atomic<bool>> should_cancel_request_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_HTTP_DELEGATE_H_
