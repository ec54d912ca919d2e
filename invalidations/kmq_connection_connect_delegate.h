#ifndef PELKO_INVALIDATIONS_KMQ_CONNECTION_CONNECT_DELEGATE_H_
#define PELKO_INVALIDATIONS_KMQ_CONNECTION_CONNECT_DELEGATE_H_

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/alive_token.h"
#include "client/base/chunked_buffer.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/connect_delegate.h"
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
class KmqConnectionConnectDelegate final : public ConnectDelegate {
 public:
  // `owner` watches the connection transport; see ConnectDelegate.
  KmqConnectionConnectDelegate(
      AliveWatch owner, NetworkDelegate* network_delegate,
      MetricsDelegate* metrics_delegate,
      WtpImplementation::StatusCallback status_callback,
      WtpImplementation::MessageCallback message_callback,
      WtpImplementation::DrainCallback drain_callback,
      WtpImplementation::StatusCallback error_callback);

  // Reads on after the exchange was cancelled: the host decides when the
  // bytes stop.
  void OnResponseDataChunkReceived(ChunkedBuffer chunk) override;

  void OnResponseComplete(haldo::ds::Status transport_status) override;

 private:
  // Delivers the message of every entry of `stream_body` that has one.
  void ProcessMessage(const vantor::rpc::StreamBody& stream_body);

  StreamBodyReader reader_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_CONNECTION_CONNECT_DELEGATE_H_
