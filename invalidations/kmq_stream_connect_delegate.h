#ifndef PELKO_INVALIDATIONS_KMQ_STREAM_CONNECT_DELEGATE_H_
#define PELKO_INVALIDATIONS_KMQ_STREAM_CONNECT_DELEGATE_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/alive_token.h"
#include "client/base/chunked_buffer.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "client/common/parse_json.h"
#include "invalidations/connect_delegate.h"
#include "invalidations/stream_record_reader.h"
#include "invalidations/wtp_implementation.h"

namespace pelko::invalidations::internal {

// The reader of the stream transport's long-lived GET. Its body never ends
// while the connection lives: a sequence of records (StreamRecordReader),
// each a JSON array holding one pair whose second element holds one message:
//
//   [[<not read>, [{"message_id": "...", "from": "<topic>", "data": {...}}]]]
//
// The delegate turns the exchange into calls of the four callbacks that
// KmqStream::Connect was given:
//
//   status   once, when the response code arrives, with its status;
//   message  once per message with a non-empty "message_id", with its
//            "from" as the topic and its "data" as it came;
//   drain    at a successful end of a successful response;
//   error    at any other end, cancellation included, with the status that
//            describes it.
//
// It cancels the exchange through its own flag when more than
// kMaxPendingBytes wait to be read, when a message says "DataMessageOfDeath",
// and when a record announces a length of 0, after which nothing could be
// read. Records of another shape are logged and skipped.
class KmqStreamConnectDelegate final : public ConnectDelegate {
 public:
  // The most bytes that may wait to be read; a chunk that brings more
  // cancels the exchange.
  static constexpr int64_t kMaxPendingBytes = 10000;

  // `owner` watches the stream transport; see ConnectDelegate.
  KmqStreamConnectDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                           MetricsDelegate* metrics_delegate,
                           WtpImplementation::StatusCallback status_callback,
                           WtpImplementation::MessageCallback message_callback,
                           WtpImplementation::DrainCallback drain_callback,
                           WtpImplementation::StatusCallback error_callback);

  // Reads every record that is complete, even after the exchange was
  // cancelled: the host decides when the bytes stop.
  void OnResponseDataChunkReceived(ChunkedBuffer chunk) override;

  void OnResponseComplete(haldo::ds::Status transport_status) override;

 private:
  // Delivers, logs or skips one record's value.
  void ParseMessage(absl::string_view record);

  StreamRecordReader reader_;
  // Reused for every record, with their storage.
  JsonParser json_parser_;
  std::string message_id_;
  std::string topic_;
  bool draining_ = false;  // the service announced that it will close
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_STREAM_CONNECT_DELEGATE_H_
