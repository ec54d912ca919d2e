#include "invalidations/kmq_stream_connect_delegate.h"

#include <json/value.h>

#include <optional>
#include <utility>

#include "client/base/logging.h"
#include "client/common/parse_json.h"
#include "invalidations/kmq_log_files.h"
#include "invalidations/kmq_stream_json.h"

namespace pelko::invalidations::internal {
namespace {

bool IsArrayOfSize(const Json::Value& value, Json::ArrayIndex size) {
  return value.isArray() && value.size() == size;
}

}  // namespace

KmqStreamConnectDelegate::KmqStreamConnectDelegate(
    AliveWatch owner, NetworkDelegate* network_delegate,
    MetricsDelegate* metrics_delegate,
    WtpImplementation::StatusCallback status_callback,
    WtpImplementation::MessageCallback message_callback,
    WtpImplementation::DrainCallback drain_callback,
    WtpImplementation::StatusCallback error_callback)
    : ConnectDelegate(std::move(owner), network_delegate, metrics_delegate,
                      KMQ_STREAM, std::move(status_callback),
                      std::move(message_callback), std::move(drain_callback),
                      std::move(error_callback)),
      reader_(metrics_delegate) {}

void KmqStreamConnectDelegate::OnResponseDataChunkReceived(
    ChunkedBuffer chunk) {
  // The reader's checks report to the host's metrics delegate.
  if (!owner_alive()) return;
  reader_.Append(std::move(chunk));
  if (reader_.pending_size() > kMaxPendingBytes) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, ERROR)
        << "Message size too big, cancel connection request";
    Cancel();
    return;
  }
  while (owner_alive()) {
    const std::optional<std::string> record = reader_.ReadRecord();
    if (!record) break;
    ParseMessage(*record);
  }
  // A record of length 0 has no value to read, so the reader cannot reach
  // any record after it.
  if (reader_.at_empty_record()) Cancel();
}

void KmqStreamConnectDelegate::OnResponseComplete(
    haldo::ds::Status transport_status) {
  if (EndedInError(transport_status)) return;
  if (!draining_) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, INFO)
        << "Got successful response without drain message, draining anyway.";
  }
  Drain();
}

void KmqStreamConnectDelegate::ParseMessage(const std::string& record) {
  Json::Value root;
  if (!ParseJson(record, &root) || !IsArrayOfSize(root, 1) ||
      !IsArrayOfSize(root[0], 2) || !IsArrayOfSize(root[0][1], 1)) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, ERROR)
        << "unexpected json format, ignoring " << record;
    return;
  }
  const Json::Value& message = root[0][1][0];
  if (IsJsonString(JsonMember(message, "category"), "DataMessageOfDeath")) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, INFO)
        << "Got DataMessageOfDeath, cancel WTP connection request";
    Cancel();
    return;
  }
  if (IsJsonString(JsonMember(message, "message_type"), "control") &&
      IsJsonString(JsonMember(message, "control_type"),
                   "CONNECTION_DRAINING")) {
    draining_ = true;
  }
  PELKO_LOG_IN_FILE(kKmqStreamLogFile, FINE) << "Got json " << record;
  const std::string message_id = JsonText(JsonMember(message, "message_id"));
  if (message_id.empty()) return;
  Deliver(message_id, JsonText(JsonMember(message, "from")),
          JsonMember(message, "data"));
}

}  // namespace pelko::invalidations::internal
