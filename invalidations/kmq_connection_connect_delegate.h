#ifndef PELKO_INVALIDATIONS_KMQ_CONNECTION_CONNECT_DELEGATE_H_
#define PELKO_INVALIDATIONS_KMQ_CONNECTION_CONNECT_DELEGATE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/chunked_buffer.h"
#include "client/common/http_delegate.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/stream_body_reader.h"
#include "invalidations/wtp_implementation.h"
#include "vantor/rpc/stream_body.pb.h"

namespace pelko::invalidations::internal {

// The reader of the connection transport's downstream GET. The body is a
// stream of `vantor.rpc.StreamBody` fields that never ends while the
// connection lives; each `messages` entry is one serialised
// `ConnectDownstreamResponse`. The delegate turns the exchange into calls of
// the four callbacks that KmqConnection::Connect was given:
//
//   status   once, when the response code arrives, with its status;
//   message  once per entry holding a message, with its id, its topic and
//            its data as a JSON object of strings (null when it has none);
//   drain    at a successful end of a successful response: the service
//            announces no drain, so every such end is one;
//   error    at any other end, cancellation included, with the status that
//            describes it.
//
// Entries that are not a downstream response are logged and skipped, those
// without a message skipped. When more than StreamBodyReader's limit of
// bytes wait without forming a field, the delegate cancels the exchange
// through its own flag and ignores the rest of that chunk.
class KmqConnectionConnectDelegate : public HttpDelegate {
 public:
  // Both delegates are the host's and must outlive this one.
  KmqConnectionConnectDelegate(
      NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate,
      WtpImplementation::StatusCallback status_callback,
      WtpImplementation::MessageCallback message_callback,
      WtpImplementation::DrainCallback drain_callback,
      WtpImplementation::StatusCallback error_callback);

  // The request has no body: 0, and a callback that is never called.
  uint64_t OnRequestDataRequested(char* buffer, uint64_t size) override;
  void OnRequestDataRequestedAsync(
      char* buffer, uint64_t size,
      std::function<void(uint64_t)> callback) override;

  void OnResponseCodeReceived(int http_code) override;

  void OnResponseHeaderReceived(std::string key, std::string value) override;

  // Reads on after the exchange was cancelled: the host decides when the
  // bytes stop.
  void OnResponseDataChunkReceived(ChunkedBuffer chunk) override;

  // Every chunk is read as it arrives: calls `callback` at once.
  void FlushReceivedDataChunksAsync(std::function<void()> callback) override;

  void OnResponseComplete(haldo::ds::Status transport_status) override;

  bool IsOnline() override;

 private:
  // Delivers the message of every entry of `stream_body` that has one.
  void ProcessMessage(const vantor::rpc::StreamBody& stream_body);

  NetworkDelegate* const network_delegate_;
  MetricsDelegate* const metrics_delegate_;
  const WtpImplementation::StatusCallback status_callback_;
  const WtpImplementation::MessageCallback message_callback_;
  const WtpImplementation::DrainCallback drain_callback_;
  const WtpImplementation::StatusCallback error_callback_;
  StreamBodyReader reader_;
  haldo::ds::Status response_status_ = haldo::ds::UNKNOWN_STATUS;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_CONNECTION_CONNECT_DELEGATE_H_
