/*
 * Tests KmqConnectionConnectDelegate through a KmqConnection and a recording HTTP client from
 * KmqConnectionFixture, with one test driving the delegate directly. Helpers build serialised
 * ConnectDownstreamResponse entries and StreamBody envelopes, which are fed in as data chunks of
 * request 0. The fixture records callbacks as strings in events_ and log lines in log_. The tests
 * check delivery order, skipping of bad entries, the size limit and cancellation, the single drain
 * or error at each kind of end, and the error report to the network delegate.
 */
#include "invalidations/kmq_connection_connect_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "invalidations/testing/kmq_connection_fixture.h"
#include "vantor/rpc/stream_body.pb.h"
#include "vantor/sparrine/kmq/connection/v1alpha1/connection_api.pb.h"

namespace pelko::invalidations::internal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::vantor::sparrine::kmq::connection::v1alpha1::ConnectDownstreamResponse;

// A downstream response holding one message.
std::string MessageEntry(
    const std::string& id, const std::string& topic,
    const std::vector<std::pair<std::string, std::string>>& data = {}) {
  ConnectDownstreamResponse response;
  response.mutable_message()->set_message_id(id);
  response.mutable_message()->set_topic(topic);
  for (const auto& [key, value] : data) {
    (*response.mutable_message()->mutable_data())[key] = value;
  }
  return response.SerializeAsString();
}

std::string NoOpEntry() {
  ConnectDownstreamResponse response;
  // Setting no_op gives a response that parses but has no message.
  response.mutable_no_op();
  return response.SerializeAsString();
}

// One envelope carrying `entries` as its `messages`.
std::string Envelope(const std::vector<std::string>& entries) {
  vantor::rpc::StreamBody body;
  for (const std::string& entry : entries) body.add_messages(entry);
  return body.SerializeAsString();
}

class KmqConnectionConnectDelegateTest : public KmqConnectionFixture {
 protected:
  // Connects and answers with 200.
  void Open() {
    // Clearing events_ drops the status event of the 200, so later expectations list only what the
    // data chunks cause.
    Connect();
    client_.ReportResponseCode(0, 200);
    events_.clear();
  }

  void Receive(absl::string_view bytes) { client_.ReportDataChunk(0, bytes); }

  // The lines about `messages` entries: each field of the stream, each
  // entry here, is also logged as a whole.
  std::vector<std::string> EntryLines() const {
    std::vector<std::string> lines;
    for (std::string& line : log_.FunctionLines()) {
      // Dropping the per-field line leaves the entry-level lines in entry order.
      if (!absl::StartsWith(line, "ProcessMessage Got stream body: ")) {
        lines.push_back(std::move(line));
      }
    }
    return lines;
  }
};

TEST_F(KmqConnectionConnectDelegateTest, DeliversAMessageWithItsData) {
  Open();
  Receive(Envelope({MessageEntry("m1", "Haldo", {{"v", "12"}, {"k", "x"}})}));
  // The data was added as v then k, but the expected JSON lists k first, so the check does not
  // depend on insertion order.
  EXPECT_THAT(events_, ElementsAre(R"(message m1 Haldo {"k":"x","v":"12"})"));
  EXPECT_THAT(
      log_.FunctionLines(),
      ElementsAre(
          testing::StartsWith("ProcessMessage Got stream body: messages: \""),
          testing::StartsWith("ProcessMessage Got message: message { "
                              "message_id: \"m1\"")));
}

TEST_F(KmqConnectionConnectDelegateTest, AMessageWithoutDataHasNullData) {
  Open();
  Receive(Envelope({MessageEntry("m1", "t")}));
  EXPECT_THAT(events_, ElementsAre("message m1 t null"));
}

TEST_F(KmqConnectionConnectDelegateTest, DeliversAnEnvelopeSplitAnywhereOnce) {
  const std::string envelope =
      Envelope({MessageEntry("m1", "t", {{"a", "b"}})});
  // Every split point from the first byte to the last is tried. Each split gets a fresh client and
  // connection, so no reader state carries over from an earlier split.
  for (size_t split = 1; split < envelope.size(); ++split) {
    SCOPED_TRACE(split);
    RecordingHttpClient client;
    std::vector<std::string> events;
    KmqConnection connection(
        kConnectionTestApiKey, kConnectionTestApp, kConnectionTestSender,
        kConnectionTestBaseUrl, kCheckinTestBaseUrl, kRegistrationTestBaseUrl,
        kTokenTtl, kMaxIdle, &network_, &metrics_, &client);
    connection.Connect(
        ReusableAuthData(), [](haldo::ds::Status) {},
        [&](const std::string& id, const std::string&, const Json::Value&) {
          events.push_back(id);
        },
        [] {}, [](haldo::ds::Status) {});
    client.ReportResponseCode(0, 200);
    client.ReportDataChunk(0, envelope.substr(0, split));
    // Until the final byte arrives, nothing may be delivered.
    EXPECT_THAT(events, IsEmpty());
    client.ReportDataChunk(0, envelope.substr(split));
    EXPECT_THAT(events, ElementsAre("m1"));
  }
}

TEST_F(KmqConnectionConnectDelegateTest, DeliversEntriesAndEnvelopesInOrder) {
  Open();
  // Two envelopes arrive in one chunk, the second with two entries. Delivery follows envelope
  // order, then entry order.
  Receive(absl::StrCat(
      Envelope({MessageEntry("m1", "t")}),
      Envelope({MessageEntry("m2", "t"), MessageEntry("m3", "t")})));
  EXPECT_THAT(events_, ElementsAre("message m1 t null", "message m2 t null",
                                   "message m3 t null"));
}

TEST_F(KmqConnectionConnectDelegateTest, SkipsEntriesWithoutAMessage) {
  Open();
  // Both the no_op entry and the empty string parse without a message. The empty one logs nothing
  // after "ignoring: ".
  Receive(Envelope({NoOpEntry(), "", MessageEntry("m1", "t")}));
  EXPECT_THAT(events_, ElementsAre("message m1 t null"));
  EXPECT_THAT(EntryLines(),
              ElementsAre("ProcessMessage Got empty message, ignoring: "
                          "no_op { }",
                          "ProcessMessage Got empty message, ignoring: ",
                          testing::StartsWith("ProcessMessage Got message: ")));
}

TEST_F(KmqConnectionConnectDelegateTest, LogsAndSkipsAnEntryThatIsNoMessage) {
  Open();
  // Field 6 (topic) with invalid UTF-8, then an entry that is not a message
  // at all.
  Receive(Envelope({"\x0a\x03\x32\x01\xff", "\x07", MessageEntry("m1", "t")}));
  EXPECT_THAT(events_, ElementsAre("message m1 t null"));
  EXPECT_THAT(EntryLines(),
              ElementsAre("ProcessMessage Wrong message format, ignoring: "
                          "\x0a\x03\x32\x01\xff",
                          "ProcessMessage Wrong message format, ignoring: \x07",
                          testing::StartsWith("ProcessMessage Got message: ")));
}

TEST_F(KmqConnectionConnectDelegateTest,
       AnEnvelopeWithoutMessagesIsOnlyLogged) {
  Open();
  vantor::rpc::StreamBody body;
  // This envelope has status and noop fields but no messages, so ProcessMessage runs once per
  // field without calling Deliver.
  body.mutable_status()->set_code(3);
  body.add_noop("x");
  Receive(body.SerializeAsString());
  EXPECT_THAT(events_, IsEmpty());
  // One line per field.
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("ProcessMessage Got stream body: status { code: 3 }",
                          "ProcessMessage Got stream body: noop: \"x\""));
}

// An envelope of `size` bytes in all holding one message.
std::string EnvelopeOfSize(size_t size) {
  // Three tags with 2-byte lengths (envelope, entry, message) and the topic
  // field take 12 bytes; the id the rest.
  const std::string id(size - 12, 'i');
  // The check guards the 12-byte arithmetic. For size 10000 the id is 9988 bytes, and lengths of
  // that order take two varint bytes each.
  std::string envelope = Envelope({MessageEntry(id, "t")});
  EXPECT_EQ(envelope.size(), size);
  return envelope;
}

TEST_F(KmqConnectionConnectDelegateTest, ReadsAnEnvelopeOfTenThousandBytes) {
  const std::shared_ptr<std::atomic<bool>> cancel = Connect();
  client_.ReportResponseCode(0, 200);
  Receive(EnvelopeOfSize(10000));
  // Open is not used here, so the status event of the 200 is still in events_.
  EXPECT_EQ(events_.size(), 2u);  // status, message
  // 10,000 bytes is still within the limit, so the cancel flag returned by Connect stays false.
  EXPECT_FALSE(*cancel);
}

TEST_F(KmqConnectionConnectDelegateTest, CancelsAtTheByteAfterTenThousand) {
  const std::shared_ptr<std::atomic<bool>> cancel = Connect();
  client_.ReportResponseCode(0, 200);
  // Clearing events_ here drops the status event, so the empty check below sees only what the
  // oversized envelope causes.
  events_.clear();
  // Its last bytes, past the 10,001st, are not looked at: nothing is
  // delivered.
  Receive(EnvelopeOfSize(10003));
  EXPECT_TRUE(*cancel);
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("OnResponseDataChunkReceived Message size too big, "
                          "cancel connection request"));
  // The cancellation surfaces later, when the client completes the request as cancelled, and ends
  // in the error callback.
  client_.CompleteCancelled();
  EXPECT_THAT(events_, ElementsAre("error CANCELLED"));
}

TEST_F(KmqConnectionConnectDelegateTest,
       CancellingIgnoresTheChunksLaterBuffers) {
  std::vector<std::string> messages;
  const auto transport = std::make_shared<int>();
  // The delegate is driven directly, without an HTTP client, so a single chunk can carry two
  // buffers.
  KmqConnectionConnectDelegate delegate(
      transport, &network_, &metrics_, [](haldo::ds::Status) {},
      [&](const std::string& id, const std::string&, const Json::Value&) {
        messages.push_back(id);
      },
      [] {}, [](haldo::ds::Status) {});
  // The first 10,001 bytes already pass the limit. The complete envelope in the second buffer must
  // stay unread, so messages stays empty.
  const std::string unfinished = EnvelopeOfSize(10003).substr(0, 10001);
  const std::string complete = Envelope({MessageEntry("m1", "t")});
  ChunkedBuffer chunk;
  chunk.Append(
      Buffer(unfinished.data(), static_cast<int64_t>(unfinished.size())));
  chunk.Append(Buffer(complete.data(), static_cast<int64_t>(complete.size())));
  delegate.OnResponseDataChunkReceived(std::move(chunk));
  // ShouldCancelRequest reports the flag that Cancel set in OnResponseDataChunkReceived.
  EXPECT_TRUE(delegate.ShouldCancelRequest());
  EXPECT_THAT(messages, IsEmpty());
}

struct EndCase {
  const char* name;
  int http_code;  // 0: none arrives
  haldo::ds::Status transport_status;
  std::vector<std::string> events;
};

class KmqConnectionEndTest : public KmqConnectionFixture,
                             public testing::WithParamInterface<EndCase> {};

TEST_P(KmqConnectionEndTest, EndsInExactlyOneDrainOrError) {
  const EndCase& c = GetParam();
  Connect();
  // A code of 0 sends no response code, so the request completes without any status event.
  if (c.http_code != 0) client_.ReportResponseCode(0, c.http_code);
  client_.Complete(0, c.transport_status);
  EXPECT_EQ(events_, c.events);
}

// A non-200 code gives a status event followed by an error with the same status. No code at all
// gives only an error UNKNOWN_STATUS. A transport failure after a 200 gives status SUCCESS and
// then the transport's error.
INSTANTIATE_TEST_SUITE_P(
    Ends, KmqConnectionEndTest,
    testing::Values(
        EndCase{"success_drains",
                200,
                haldo::ds::SUCCESS,
                {"status SUCCESS", "drain"}},
        EndCase{"unavailable",
                503,
                haldo::ds::SUCCESS,
                {"status TEMPORARILY_UNAVAILABLE",
                 "error TEMPORARILY_UNAVAILABLE"}},
        EndCase{"unauthorized",
                401,
                haldo::ds::SUCCESS,
                {"status AUTH_ERROR", "error AUTH_ERROR"}},
        EndCase{"no_code", 0, haldo::ds::SUCCESS, {"error UNKNOWN_STATUS"}},
        EndCase{"timeout",
                200,
                haldo::ds::TIMEOUT_EXCEEDED,
                {"status SUCCESS", "error TIMEOUT_EXCEEDED"}}),
    [](const testing::TestParamInfo<EndCase>& info) {
      // Each case's name becomes the suffix of its test name.
      return info.param.name;
    });

TEST_F(KmqConnectionConnectDelegateTest, ADrainIsLogged) {
  Open();
  client_.Complete(0, haldo::ds::SUCCESS);
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("OnResponseComplete Got successful response, "
                          "draining connection."));
}

TEST_F(KmqConnectionConnectDelegateTest, ACodeIsReportedAsAConnectError) {
  Connect();
  client_.ReportResponseCode(0, 503);
  // Unlike the check-in and register delegates, this delegate passes a failing code on to the
  // network delegate as soon as the code arrives.
  EXPECT_THAT(network_.calls(), ElementsAre("RecordSparrineHttpError(2, 503)"));
}

}  // namespace
}  // namespace pelko::invalidations::internal
