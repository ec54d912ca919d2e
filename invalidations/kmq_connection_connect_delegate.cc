#include "invalidations/kmq_connection_connect_delegate.h"

#include <json/value.h>

#include <utility>

#include "client/base/buffer.h"
#include "client/base/logging.h"
#include "client/common/sparrine_http_status.h"
#include "vantor/sparrine/kmq/connection/v1alpha1/connection_api.pb.h"

namespace pelko::invalidations::internal {
namespace {

using ::vantor::sparrine::kmq::connection::v1alpha1::ConnectDownstreamResponse;
using ::vantor::sparrine::kmq::connection::v1alpha1::Message;

// The message's data as an object of strings; null when there is none.
Json::Value DataOf(const Message& message) {
  Json::Value data;
  for (const auto& [key, value] : message.data()) data[key] = value;
  return data;
}

}  // namespace

KmqConnectionConnectDelegate::KmqConnectionConnectDelegate(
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
      error_callback_(std::move(error_callback)) {}

uint64_t KmqConnectionConnectDelegate::OnRequestDataRequested(
    char* /*buffer*/, uint64_t /*size*/) {
  return 0;
}

void KmqConnectionConnectDelegate::OnRequestDataRequestedAsync(
    char* /*buffer*/, uint64_t /*size*/,
    std::function<void(uint64_t)> /*callback*/) {}

void KmqConnectionConnectDelegate::OnResponseCodeReceived(int http_code) {
  response_status_ = GetAndRecordStatusFromSparrineHttpCode(
      "Connect", KMQ_CONNECTION, http_code, network_delegate_,
      metrics_delegate_);
  status_callback_(response_status_);
}

void KmqConnectionConnectDelegate::OnResponseHeaderReceived(
    std::string /*key*/, std::string /*value*/) {}

void KmqConnectionConnectDelegate::OnResponseDataChunkReceived(
    ChunkedBuffer chunk) {
  for (const Buffer& buffer : chunk) {
    const StreamBodyReader::Outcome outcome = reader_.Read(
        absl::string_view(buffer.data(), buffer.size()),
        [this](const vantor::rpc::StreamBody& body) { ProcessMessage(body); });
    if (outcome == StreamBodyReader::Outcome::kTooBig) {
      PELKO_LOG(ERROR) << "Message size too big, cancel connection request";
      should_cancel_request()->exchange(true);
      return;
    }
  }
}

void KmqConnectionConnectDelegate::FlushReceivedDataChunksAsync(
    std::function<void()> callback) {
  callback();
}

void KmqConnectionConnectDelegate::OnResponseComplete(
    haldo::ds::Status transport_status) {
  if (transport_status != haldo::ds::SUCCESS) {
    error_callback_(transport_status);
  } else if (response_status_ != haldo::ds::SUCCESS) {
    error_callback_(response_status_);
  } else {
    PELKO_LOG(FINE) << "Got successful response, draining connection.";
    drain_callback_();
  }
}

bool KmqConnectionConnectDelegate::IsOnline() {
  return network_delegate_->IsOnline();
}

void KmqConnectionConnectDelegate::ProcessMessage(
    const vantor::rpc::StreamBody& stream_body) {
  PELKO_LOG(FINE) << "Got stream body: " << stream_body.ShortDebugString();
  ConnectDownstreamResponse response;
  for (const std::string& entry : stream_body.messages()) {
    if (!response.ParseFromString(entry)) {
      PELKO_LOG(ERROR) << "Wrong message format, ignoring: " << entry;
      continue;
    }
    if (!response.has_message()) {
      PELKO_LOG(FINE) << "Got empty message, ignoring: "
                      << response.ShortDebugString();
      continue;
    }
    PELKO_LOG(FINE) << "Got message: " << response.ShortDebugString();
    const Message& message = response.message();
    message_callback_(message.message_id(), message.topic(), DataOf(message));
  }
}

}  // namespace pelko::invalidations::internal
