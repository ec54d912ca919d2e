/*
 * Reads the long-lived downstream body of the connection transport and turns each message it
 * carries into a Deliver call on ConnectDelegate. Bytes go from OnResponseDataChunkReceived into
 * reader_, which calls ProcessMessage for each complete StreamBody field. ProcessMessage parses
 * each entry and passes the message id, topic and data on. OnResponseComplete ends the exchange in
 * a drain unless EndedInError has already dealt with it.
 */
#include "invalidations/kmq_connection_connect_delegate.h"

#include <json/value.h>

#include <utility>

#include "client/base/buffer.h"
#include "client/base/logging.h"
#include "invalidations/kmq_log_files.h"
#include "vantor/sparrine/kmq/connection/v1alpha1/connection_api.pb.h"

namespace pelko::invalidations::internal {
namespace {

using ::vantor::sparrine::kmq::connection::v1alpha1::ConnectDownstreamResponse;
using ::vantor::sparrine::kmq::connection::v1alpha1::Message;

// The message's data as an object of strings; null when there is none.
Json::Value DataOf(const Message& message) {
  // A default Json::Value is null, and the first assignment by key turns it into an object. A
  // message whose data map is empty therefore yields null rather than {}.
  Json::Value data;
  for (const auto& [key, value] : message.data()) data[key] = value;
  return data;
}

}  // namespace

KmqConnectionConnectDelegate::KmqConnectionConnectDelegate(
    AliveWatch owner, NetworkDelegate* network_delegate,
    MetricsDelegate* metrics_delegate,
    WtpImplementation::StatusCallback status_callback,
    WtpImplementation::MessageCallback message_callback,
    WtpImplementation::DrainCallback drain_callback,
    WtpImplementation::StatusCallback error_callback)
    : ConnectDelegate(std::move(owner), network_delegate, metrics_delegate,
                      KMQ_CONNECTION, std::move(status_callback),
                      std::move(message_callback), std::move(drain_callback),
                      std::move(error_callback)) {}

void KmqConnectionConnectDelegate::OnResponseDataChunkReceived(
    ChunkedBuffer chunk) {
  // Once the owner is gone, the whole chunk is dropped unread and reader_ is left as it was.
  if (!owner_alive()) return;
  for (const Buffer& buffer : chunk) {
    // reader_ keeps the bytes of an unfinished field between buffers and chunks. An envelope split
    // at any byte is therefore processed once, when its last byte arrives.
    const StreamBodyReader::Outcome outcome = reader_.Read(
        absl::string_view(buffer.data(), buffer.size()),
        [this](const vantor::rpc::StreamBody& body) { ProcessMessage(body); });
    // Returning here leaves the chunk's later buffers unread, even when they hold complete
    // envelopes.
    if (outcome == StreamBodyReader::Outcome::kTooBig) {
      PELKO_LOG_IN_FILE(kKmqConnectionLogFile, ERROR)
          << "Message size too big, cancel connection request";
      Cancel();
      return;
    }
  }
}

void KmqConnectionConnectDelegate::OnResponseComplete(
    haldo::ds::Status transport_status) {
  // When EndedInError returns true, that end has already been dealt with there, and no drain
  // follows.
  if (EndedInError(transport_status)) return;
  PELKO_LOG_IN_FILE(kKmqConnectionLogFile, FINE)
      << "Got successful response, draining connection.";
  Drain();
}

void KmqConnectionConnectDelegate::ProcessMessage(
    const vantor::rpc::StreamBody& stream_body) {
  PELKO_LOG_IN_FILE(kKmqConnectionLogFile, FINE)
      << "Got stream body: " << stream_body.ShortDebugString();
  // One response is reused for every entry. ParseFromString clears it first, so no field of an
  // earlier entry carries over.
  ConnectDownstreamResponse response;
  for (const std::string& entry : stream_body.messages()) {
    if (!response.ParseFromString(entry)) {
      PELKO_LOG_IN_FILE(kKmqConnectionLogFile, ERROR)
          << "Wrong message format, ignoring: " << entry;
      continue;
    }
    // An empty entry parses to a response with no fields and lands here, not in the parse-error
    // branch.
    if (!response.has_message()) {
      PELKO_LOG_IN_FILE(kKmqConnectionLogFile, FINE)
          << "Got empty message, ignoring: " << response.ShortDebugString();
      continue;
    }
    PELKO_LOG_IN_FILE(kKmqConnectionLogFile, FINE)
        << "Got message: " << response.ShortDebugString();
    const Message& message = response.message();
    Deliver(message.message_id(), message.topic(), DataOf(message));
  }
}

}  // namespace pelko::invalidations::internal
