#ifndef PELKO_BINDINGS_CLIENT_COMMON_PY_HTTP_DELEGATE_H_
#define PELKO_BINDINGS_CLIENT_COMMON_PY_HTTP_DELEGATE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "client/common/http_delegate.h"

namespace pelko {
namespace bindings {

// The native face of a delegate written in Python: each operation takes the
// interpreter lock and calls the Python method of the same name, which every
// subclass must define.
//
// The request body crosses as bytes, in the shapes the host sees on native
// delegates: the Python OnRequestDataRequested(size) returns (count, data),
// and OnRequestDataRequestedAsync(size, callback) hands (count, data) to the
// callback. The data is copied into the native caller's buffer, so binary
// bodies cross intact.
class PyHttpDelegate : public HttpDelegate {
 public:
  using HttpDelegate::HttpDelegate;

  uint64_t OnRequestDataRequested(char* buffer, uint64_t size) override;
  void OnRequestDataRequestedAsync(
      char* buffer, uint64_t size,
      std::function<void(uint64_t)> callback) override;
  void OnResponseCodeReceived(int http_code) override;
  void OnResponseHeaderReceived(std::string key, std::string value) override;
  void OnResponseDataChunkReceived(ChunkedBuffer buffer) override;
  void FlushReceivedDataChunksAsync(std::function<void()> callback) override;
  void OnResponseComplete(haldo::ds::Status transport_status) override;
  bool IsOnline() override;
};

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_CLIENT_COMMON_PY_HTTP_DELEGATE_H_
