#include "invalidations/kmq_stream_connect_delegate.h"

#include <json/value.h>

#include <optional>
#include <utility>

#include "client/base/logging.h"
#include "client/common/parse_json.h"
#include "client/common/sparrine_http_status.h"
#include "invalidations/kmq_stream_json.h"

namespace pelko::invalidations::internal {
namespace {

bool IsArrayOfSize(const Json::Value& value, Json::ArrayIndex size) {
  return value.isArray() && value.size() == size;
}

}  // namespace

KmqStreamConnectDelegate::KmqStreamConnectDelegate(
    NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate,
    WtpImplementation::StatusCallback status_callback,
    WtpImplementation::MessageCallback message_callback,
    WtpImplementation::DrainCallback drain_callback,
    WtpImplementation::StatusCallback error_callback)
    : network_delegate_(network_delegate),
      metrics_delegate_(metrics_delegate),
      status_callback_(std::move(status_callback)),
      message_callback_(std::move(message_callback)),
      drain_callback_(std::move(drain_callback)),
      error_callback_(std::move(error_callback)),
      reader_(metrics_delegate) {}

uint64_t KmqStreamConnectDelegate::OnRequestDataRequested(char* /*buffer*/,
                                                          uint64_t /*size*/) {
  return 0;
}

void KmqStreamConnectDelegate::OnRequestDataRequestedAsync(
    char* /*buffer*/, uint64_t /*size*/,
    std::function<void(uint64_t)> /*callback*/) {}

void KmqStreamConnectDelegate::OnResponseCodeReceived(int http_code) {
  response_status_ = GetAndRecordStatusFromSparrineHttpCode(
      "Connect", KMQ_STREAM, http_code, network_delegate_, metrics_delegate_);
  status_callback_(response_status_);
}

void KmqStreamConnectDelegate::OnResponseHeaderReceived(std::string /*key*/,
                                                        std::string /*value*/) {
}

void KmqStreamConnectDelegate::OnResponseDataChunkReceived(
    ChunkedBuffer chunk) {
  reader_.Append(std::move(chunk));
  if (reader_.pending_size() > kMaxPendingBytes) {
    PELKO_LOG(ERROR) << "Message size too big, cancel connection request";
    Cancel();
    return;
  }
  while (std::optional<std::string> record = reader_.ReadRecord()) {
    ParseMessage(*record);
  }
  // A record of length 0 has no value to read, so the reader cannot reach
  // any record after it.
  if (reader_.at_empty_record()) Cancel();
}

void KmqStreamConnectDelegate::FlushReceivedDataChunksAsync(
    std::function<void()> callback) {
  callback();
}

void KmqStreamConnectDelegate::OnResponseComplete(
    haldo::ds::Status transport_status) {
  if (transport_status != haldo::ds::SUCCESS) {
    error_callback_(transport_status);
  } else if (response_status_ != haldo::ds::SUCCESS) {
    error_callback_(response_status_);
  } else {
    if (!draining_) {
      PELKO_LOG(INFO)
          << "Got successful response without drain message, draining anyway.";
    }
    drain_callback_();
  }
}

bool KmqStreamConnectDelegate::IsOnline() {
  return network_delegate_->IsOnline();
}

void KmqStreamConnectDelegate::ParseMessage(const std::string& record) {
  Json::Value root;
  if (!ParseJson(record, &root) || !IsArrayOfSize(root, 1) ||
      !IsArrayOfSize(root[0], 2) || !IsArrayOfSize(root[0][1], 1)) {
    PELKO_LOG(ERROR) << "unexpected json format, ignoring " << record;
    return;
  }
  const Json::Value& message = root[0][1][0];
  if (IsJsonString(JsonMember(message, "category"), "DataMessageOfDeath")) {
    PELKO_LOG(INFO) << "Got DataMessageOfDeath, cancel WTP connection request";
    Cancel();
    return;
  }
  if (IsJsonString(JsonMember(message, "message_type"), "control") &&
      IsJsonString(JsonMember(message, "control_type"),
                   "CONNECTION_DRAINING")) {
    draining_ = true;
  }
  PELKO_LOG(FINE) << "Got json " << record;
  const std::string message_id = JsonText(JsonMember(message, "message_id"));
  if (message_id.empty()) return;
  message_callback_(message_id, JsonText(JsonMember(message, "from")),
                    JsonMember(message, "data"));
}

void KmqStreamConnectDelegate::Cancel() {
  should_cancel_request()->exchange(true);
}

}  // namespace pelko::invalidations::internal
