/*
 * Gives tests an HttpDelegate to hand to a client when only cancellation is under test. Every
 * event override throws away its input, and the constructors are the base class's.
 */
#ifndef PELKO_CLIENT_COMMON_TESTING_IDLE_HTTP_DELEGATE_H_
#define PELKO_CLIENT_COMMON_TESTING_IDLE_HTTP_DELEGATE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/chunked_buffer.h"
#include "client/common/http_delegate.h"

namespace pelko {

// A delegate for tests that ignores every event: only its cancel flag
// matters.
class IdleHttpDelegate : public HttpDelegate {
 public:
  using HttpDelegate::HttpDelegate;

  // Writing 0 bytes ends a host's body read at once, so the request looks bodiless.
  uint64_t OnRequestDataRequested(char*, uint64_t) override { return 0; }
  // The callback never runs, which RecordingHttpClient::ReadBody takes as the end of the body.
  void OnRequestDataRequestedAsync(char*, uint64_t,
                                   std::function<void(uint64_t)>) override {}
  void OnResponseCodeReceived(int) override {}
  void OnResponseHeaderReceived(std::string, std::string) override {}
  void OnResponseDataChunkReceived(ChunkedBuffer) override {}
  // The flush is never confirmed, so RecordingHttpClient::Flush reports false.
  void FlushReceivedDataChunksAsync(std::function<void()>) override {}
  void OnResponseComplete(haldo::ds::Status) override {}
  bool IsOnline() override { return true; }
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_TESTING_IDLE_HTTP_DELEGATE_H_
