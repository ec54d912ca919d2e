/*
 * Turns the endless stream response into message deliveries. Each chunk goes into a
 * StreamRecordReader, and every complete record is parsed as JSON. A value shaped [[index,
 * [message]]] has its read members picked out in one pass and is handed to Deliver. A control
 * message sets the draining flag that OnResponseComplete consults, while a death category, an
 * oversized backlog or a zero-length record cancel the exchange through Cancel. The owner-alive
 * check guards both the chunk and every record, so nothing is parsed or delivered once the stream
 * transport is gone.
 */
#include "invalidations/kmq_stream_connect_delegate.h"

#include <json/value.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "absl/strings/string_view.h"
#include "client/base/logging.h"
#include "client/common/parse_json.h"
#include "invalidations/kmq_log_files.h"
#include "invalidations/kmq_stream_json.h"

namespace pelko::invalidations::internal {
namespace {

// True only for an array of exactly `size` elements; for a null, object or scalar the && stops
// before size is read.
bool IsArrayOfSize(const Json::Value& value, Json::ArrayIndex size) {
  return value.isArray() && value.size() == size;
}

// The message of a record shaped [[<index>, [<message>]]]; null for any other
// shape. Each array element is looked up once.
const Json::Value* FindMessage(const Json::Value& root) {
  // Each level is checked before it is indexed, because indexing a JsonCpp value as an array it is
  // not throws, and records come from the network.
  if (!IsArrayOfSize(root, 1)) return nullptr;
  const Json::Value& entry = root[0];
  // A pair of any other length fails here, e.g. [[1,[{...}],3]] has an entry of three elements.
  if (!IsArrayOfSize(entry, 2)) return nullptr;
  const Json::Value& messages = entry[1];
  if (!IsArrayOfSize(messages, 1)) return nullptr;
  return &messages[0];
}

// The members of a message that are read, found in one pass.
enum MessageMember {
  // Indexes into both kMessageMemberNames and the members array of ParseMessage;
  // kMessageMemberCount must stay last so that it sizes both.
  kCategory,
  kMessageType,
  kControlType,
  kMessageId,
  kFrom,
  kData,
  kMessageMemberCount
};
// Ordered exactly as MessageMember; reordering one without the other would read a member under the
// wrong name.
constexpr absl::string_view kMessageMemberNames[kMessageMemberCount] = {
    "category", "message_type", "control_type", "message_id", "from", "data"};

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

// Appends first and checks the backlog second, so a chunk that pushes pending bytes past
// kMaxPendingBytes cancels before any of its records are parsed. For example, a 10000-byte record
// plus one more byte gives 10001 pending bytes and no delivery.
void KmqStreamConnectDelegate::OnResponseDataChunkReceived(
    ChunkedBuffer chunk) {
  // The reader's checks report to the host's metrics delegate.
  if (!owner_alive()) return;
  reader_.Append(chunk);
  if (reader_.pending_size() > kMaxPendingBytes) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, ERROR)
        << "Message size too big, cancel connection request";
    Cancel();
    return;
  }
  // Rechecked before each record, so once the transport is gone no further record is parsed, even
  // from within this chunk.
  while (owner_alive()) {
    const std::optional<absl::string_view> record = reader_.ReadRecord();
    // No complete record is left; its remaining bytes wait for the next chunk, as when a record's
    // last byte has not yet arrived.
    if (!record) break;
    ParseMessage(*record);
  }
  // A record of length 0 has no value to read, so the reader cannot reach
  // any record after it.
  if (reader_.at_empty_record()) Cancel();
}

// Per the header's contract, EndedInError covers every end other than a successful response over a
// successful transport, cancellation included; only the remaining case reaches Drain.
void KmqStreamConnectDelegate::OnResponseComplete(
    haldo::ds::Status transport_status) {
  if (EndedInError(transport_status)) return;
  // Drain runs with or without an announced CONNECTION_DRAINING; the flag only decides whether
  // this INFO line is logged.
  if (!draining_) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, INFO)
        << "Got successful response without drain message, draining anyway.";
  }
  Drain();
}

void KmqStreamConnectDelegate::ParseMessage(absl::string_view record) {
  Json::Value root;
  // A parse failure and a wrong shape take the same path: both are logged as an unexpected format
  // and the record is skipped without cancelling.
  const Json::Value* const found =
      json_parser_.Parse(record, &root) ? FindMessage(root) : nullptr;
  if (found == nullptr) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, ERROR)
        << "unexpected json format, ignoring " << record;
    return;
  }
  const Json::Value& message = *found;
  // Every slot starts at JsonCpp's shared null value, so a missing member reads as null:
  // IsJsonString is false for it and AssignJsonText makes it empty.
  const Json::Value* members[kMessageMemberCount];
  std::fill(std::begin(members), std::end(members),
            &Json::Value::nullSingleton());
  FindJsonMembers(message, kMessageMemberNames, members);
  // Checked before the draining test and before delivery, so a death message is never delivered.
  // Only a string category matches, so a category of ["DataMessageOfDeath"] is delivered as an
  // ordinary message.
  if (IsJsonString(*members[kCategory], "DataMessageOfDeath")) {
    PELKO_LOG_IN_FILE(kKmqStreamLogFile, INFO)
        << "Got DataMessageOfDeath, cancel WTP connection request";
    Cancel();
    return;
  }
  // A draining notice is not returned from early; if it also carries a message_id, it is delivered
  // like any other message.
  if (IsJsonString(*members[kMessageType], "control") &&
      IsJsonString(*members[kControlType], "CONNECTION_DRAINING")) {
    draining_ = true;
  }
  PELKO_LOG_IN_FILE(kKmqStreamLogFile, FINE) << "Got json " << record;
  // message_id_ and topic_ are members reused across records to keep their storage; a numeric id
  // 12 becomes "12", and an array or object id becomes empty.
  AssignJsonText(*members[kMessageId], &message_id_);
  // A missing, empty, array or object id skips delivery without a further log line; the record was
  // already logged at FINE.
  if (message_id_.empty()) return;
  AssignJsonText(*members[kFrom], &topic_);
  // The data goes out as the JSON value itself, null when the member is absent.
  Deliver(message_id_, topic_, *members[kData]);
}

}  // namespace pelko::invalidations::internal
