/*
 * Drives KmqStreamConnectDelegate through the fixture's fake HTTP client and checks the events
 * recorded by the four callbacks, the cancel flag, the metrics and the log lines. The cases cover
 * records split across chunks, the pending-bytes limit at its exact boundary, the three causes of
 * cancellation, and which record shapes are delivered, logged or skipped. They also cover how the
 * response code and transport status map to status, drain and error events. Most tests start from
 * a connection whose 200 has already arrived; the end cases connect on their own so that they can
 * send no code at all.
 */
#include "invalidations/kmq_stream_connect_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "invalidations/check_ids.h"
#include "invalidations/testing/kmq_stream_fixture.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

// One data record to a fixed topic; Delivered gives the event text the fixture records for it,
// "message <id> <topic> <data>".
std::string MessageRecord(const std::string& message_id) {
  return DataRecord(message_id, "/topics/a", R"({"v":"1"})");
}

std::string Delivered(const std::string& message_id) {
  return absl::StrCat("message ", message_id, R"( /topics/a {"v":"1"})");
}

// A record whose only member is the death category; it carries no message_id, so it would not be
// delivered even without the category check.
const std::string kDeathRecord =
    StreamRecord(MessageValue(R"({"category":"DataMessageOfDeath"})"));

// A connection whose response code 200 has arrived.
class KmqStreamConnectDelegateTest : public KmqStreamFixture {
 protected:
  // Connect keeps the cancel flag; clearing the events drops the "status SUCCESS" that the 200
  // produced, so each test sees only its own events.
  void SetUp() override {
    should_cancel_ = Connect();
    client_.ReportResponseCode(0, 200);
    events_.clear();
  }

  // The delegate itself, to deliver what a host still had in flight when the
  // exchange was cancelled.
  HttpDelegate& delegate() { return *client_.request(0).delegate; }

  std::shared_ptr<std::atomic<bool>> should_cancel_;
};

// Two records in one chunk are delivered in order. The draining record then lets the successful
// end drain without the "draining anyway" line and without cancelling.
TEST_F(KmqStreamConnectDelegateTest, DeliversMessagesAndDrainsWhenAnnounced) {
  client_.ReportDataChunk(0, MessageRecord("m1") + MessageRecord("m2"));
  EXPECT_THAT(events_, ElementsAre(Delivered("m1"), Delivered("m2")));

  client_.ReportDataChunk(0, DrainingRecord());
  client_.Complete(0, haldo::ds::SUCCESS);

  EXPECT_THAT(events_, ElementsAre(Delivered("m1"), Delivered("m2"), "drain"));
  EXPECT_FALSE(*should_cancel_);
  EXPECT_THAT(log_.FunctionLines(),
              Not(Contains(testing::HasSubstr("draining anyway"))));
}

// With no draining notice, a successful end still drains and logs exactly one INFO line.
TEST_F(KmqStreamConnectDelegateTest, DrainsAnywayAfterSuccessWithoutNotice) {
  client_.Complete(0, haldo::ds::SUCCESS);
  EXPECT_THAT(events_, ElementsAre("drain"));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("OnResponseComplete Got successful response without "
                          "drain message, draining anyway."));
  EXPECT_EQ(log_.entries()[0].level, LogLevel::INFO);
}

// The record is cut at the end of its length line and again 10 bytes later; nothing is delivered
// until the third chunk completes it.
TEST_F(KmqStreamConnectDelegateTest, DeliversARecordWhenItsLastByteArrives) {
  const std::string record = MessageRecord("m1");
  const size_t line_end = record.find('\n');
  client_.ReportDataChunk(0, record.substr(0, line_end));
  client_.ReportDataChunk(0, record.substr(line_end, 10));
  EXPECT_THAT(events_, IsEmpty());
  client_.ReportDataChunk(0, record.substr(line_end + 10));
  EXPECT_THAT(events_, ElementsAre(Delivered("m1")));
}

// A message without from or data is still logged at FINE, with its value as text, as the only
// line.
TEST_F(KmqStreamConnectDelegateTest, LogsEachMessageAtFine) {
  const std::string value = MessageValue(R"({"message_id":"m1"})");
  client_.ReportDataChunk(0, StreamRecord(value));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("ParseMessage Got json " + value));
  EXPECT_EQ(log_.entries()[0].level, LogLevel::FINE);
}

// A record of `size` bytes, length line included, holding message "m".
std::string RecordOfSize(size_t size) {
  const std::string head = R"({"message_id":"m","from":"t","data":{"pad":")";
  const std::string tail = R"("}})";
  // framing counts the stream envelope and the fixed parts of the message object, so the padding
  // fills the rest. For example, with size 10000 and a 5-byte length line, the value takes 9995
  // bytes.
  const size_t framing = MessageValue("").size() + head.size() + tail.size();
  // The length line of a value of 1,000 to 9,999 bytes takes 5 bytes.
  const std::string value =
      MessageValue(head + std::string(size - 5 - framing, 'x') + tail);
  return StreamRecord(value);
}

// Exactly kMaxPendingBytes pending is allowed, since the delegate cancels only when pending bytes
// exceed it.
TEST_F(KmqStreamConnectDelegateTest, ReadsTenThousandPendingBytes) {
  const std::string record = RecordOfSize(10000);
  ASSERT_EQ(record.size(), 10000u);
  client_.ReportDataChunk(0, record);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_THAT(events_[0], testing::StartsWith("message m t "));
  EXPECT_FALSE(*should_cancel_);
}

// One more byte gives 10001 pending bytes and cancels before the complete record is read. The
// cancelled completion then reports CANCELLED through the error callback.
TEST_F(KmqStreamConnectDelegateTest, CancelsAtTenThousandAndOnePendingBytes) {
  client_.ReportDataChunk(0, RecordOfSize(10000) + "1");

  EXPECT_EQ(events_.size(), 0u);
  EXPECT_TRUE(*should_cancel_);
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("OnResponseDataChunkReceived Message size too big, "
                          "cancel connection request"));
  EXPECT_EQ(log_.entries()[0].level, LogLevel::ERROR);

  EXPECT_EQ(client_.CompleteCancelled(), 1u);
  EXPECT_THAT(events_, ElementsAre("error CANCELLED"));
}

TEST_F(KmqStreamConnectDelegateTest, ConsumedBytesDoNotCountTowardsTheLimit) {
  // One chunk holds a whole record and the start of the next; the first
  // record's bytes are gone once read.
  const std::string first = RecordOfSize(6000);
  // After the first chunk's 6000-byte record is read, 1000 bytes remain; the second chunk raises
  // that to 9000, under the limit, although the two chunks bring 15000 bytes in all.
  const std::string second = RecordOfSize(9000);
  client_.ReportDataChunk(0, first + second.substr(0, 1000));
  client_.ReportDataChunk(0, second.substr(1000));
  EXPECT_EQ(events_.size(), 2u);
  EXPECT_FALSE(*should_cancel_);
}

// The death record sets the flag, but reading goes on. The next record in the same chunk and a
// late chunk handed straight to the delegate are both delivered, and the error comes only at the
// cancelled completion.
TEST_F(KmqStreamConnectDelegateTest,
       DataMessageOfDeathCancelsAndReadingGoesOn) {
  client_.ReportDataChunk(0, kDeathRecord + MessageRecord("m1"));

  EXPECT_TRUE(*should_cancel_);
  EXPECT_THAT(events_, ElementsAre(Delivered("m1")));
  EXPECT_THAT(log_.FunctionLines(),
              Contains("ParseMessage Got DataMessageOfDeath, "
                       "cancel WTP connection request"));

  // A chunk the host still had in flight is read all the same.
  const std::string late = MessageRecord("m2");
  delegate().OnResponseDataChunkReceived(
      ChunkedBuffer(Buffer(late.data(), static_cast<int64_t>(late.size()))));
  EXPECT_THAT(events_, ElementsAre(Delivered("m1"), Delivered("m2")));

  client_.CompleteCancelled();
  EXPECT_THAT(events_,
              ElementsAre(Delivered("m1"), Delivered("m2"), "error CANCELLED"));
}

// A length of 0 fails the reader's check, which is recorded both as a metric and as a log line.
// Nothing after it is read, so m1 is never delivered.
TEST_F(KmqStreamConnectDelegateTest, RecordOfLengthZeroCancels) {
  client_.ReportDataChunk(0, "0\n" + MessageRecord("m1"));

  EXPECT_THAT(events_, IsEmpty());
  EXPECT_TRUE(*should_cancel_);
  EXPECT_THAT(metrics_.ids(),
              ElementsAre(check_ids::kmq_stream::kReadValueLengthPositive));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("ReadValue Assertion failed: value_length_ > 0"));

  client_.CompleteCancelled();
  EXPECT_THAT(events_, ElementsAre("error CANCELLED"));
}

struct RecordCase {
  std::string name;
  std::string value;  // of the record
  // What the record leads to: a message event, or nothing.
  std::optional<std::string> event;
  bool unexpected_format;  // logged and skipped as such
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class KmqStreamRecordShapeTest
    : public KmqStreamConnectDelegateTest,
      public testing::WithParamInterface<RecordCase> {};

// Every shape is followed by a valid record, which must be delivered without cancelling, so no
// shape stops the stream.
TEST_P(KmqStreamRecordShapeTest, ReadsWhatItCanAndGoesOn) {
  const RecordCase& c = GetParam();
  client_.ReportDataChunk(0, StreamRecord(c.value) + MessageRecord("next"));

  std::vector<std::string> expected;
  if (c.event) expected.push_back(*c.event);
  expected.push_back(Delivered("next"));
  EXPECT_THAT(events_, ElementsAreArray(expected));
  EXPECT_FALSE(*should_cancel_);
  const std::string unexpected =
      "ParseMessage unexpected json format, ignoring " + c.value;
  // Shapes that fail parsing or FindMessage log the unexpected-format line at ERROR; those that
  // reach a message log the FINE "Got json" line first.
  if (c.unexpected_format) {
    EXPECT_EQ(log_.FunctionLines().at(0), unexpected);
    EXPECT_EQ(log_.entries()[0].level, LogLevel::ERROR);
  } else {
    EXPECT_EQ(log_.FunctionLines().at(0), "ParseMessage Got json " + c.value);
  }
}

// The first seven cases fail before a message is found. From MessageANumber on, a message is
// found, and only a non-empty scalar message_id leads to delivery. A from that is an array or
// object is read as empty text, and a missing data as null.
INSTANTIATE_TEST_SUITE_P(
    Shapes, KmqStreamRecordShapeTest,
    testing::Values(
        RecordCase{"NotJson", "[not json", std::nullopt, true},
        RecordCase{"NumberInOneElementArray", "[1]", std::nullopt, true},
        RecordCase{"PairOfThree", R"([[1,[{"message_id":"m"}],3]])",
                   std::nullopt, true},
        RecordCase{"TwoMessages",
                   R"([[1,[{"message_id":"m"},{"message_id":"n"}]]])",
                   std::nullopt, true},
        RecordCase{"OuterLevelsObjects",
                   R"({"a":{"b":1,"c":{"d":{"message_id":"m"}}}})",
                   std::nullopt, true},
        RecordCase{"PairAnObject", R"([{"a":1,"b":[{"message_id":"m"}]}])",
                   std::nullopt, true},
        RecordCase{"MessagesAnObject", R"([[1,{"m":{"message_id":"m"}}]])",
                   std::nullopt, true},
        RecordCase{"MessageANumber", "[[1,[5]]]", std::nullopt, false},
        RecordCase{"MessageAnArray", R"([[1,[["message_id","m"]]]])",
                   std::nullopt, false},
        RecordCase{"MessageAString", R"([[1,["m"]]])", std::nullopt, false},
        RecordCase{"NoMessageId", R"([[1,[{"from":"t","data":{}}]]])",
                   std::nullopt, false},
        RecordCase{"EmptyMessageId", R"([[1,[{"message_id":""}]]])",
                   std::nullopt, false},
        RecordCase{"MessageIdAnArray",
                   R"([[1,[{"message_id":["m"],"from":"t"}]]])", std::nullopt,
                   false},
        RecordCase{"MessageIdAnObject",
                   R"([[1,[{"message_id":{"m":1},"from":"t"}]]])", std::nullopt,
                   false},
        RecordCase{"MessageIdANumberFromABoolean",
                   R"([[1,[{"message_id":12,"from":true}]]])",
                   "message 12 true null", false},
        RecordCase{"FromAnArray",
                   R"([[1,[{"message_id":"m","from":["t"],"data":{}}]]])",
                   "message m  {}", false},
        RecordCase{"FromAnObject",
                   R"([[1,[{"message_id":"m","from":{"t":1},"data":5}]]])",
                   "message m  5", false},
        RecordCase{"CategoryNotAString",
                   R"([[1,[{"category":["DataMessageOfDeath"],)"
                   R"("message_id":"m","from":"t"}]]])",
                   "message m t null", false}),
    [](const testing::TestParamInfo<RecordCase>& info) {
      return info.param.name;
    });

struct EndCase {
  std::string name;
  std::optional<int> http_code;  // none: no code arrived
  Status transport_status;
  std::vector<std::string> events;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class KmqStreamEndTest : public KmqStreamFixture,
                         public testing::WithParamInterface<EndCase> {};

// Connects without the 200 of the other fixture, so a status event appears only when a code
// arrives. Without a code, no status is reported and the end is an error even over a successful
// transport.
TEST_P(KmqStreamEndTest, ReportsTheCodeAndTheEnd) {
  const EndCase& c = GetParam();
  Connect();
  if (c.http_code) client_.ReportResponseCode(0, *c.http_code);
  client_.Complete(0, c.transport_status);
  EXPECT_THAT(events_, ElementsAreArray(c.events));
}

// A transport failure overrides the code's outcome: OkThenTimeout ends in TIMEOUT_EXCEEDED, and
// after a 401 a NETWORK_TRANSPORT_ERROR replaces AUTH_ERROR as the error.
INSTANTIATE_TEST_SUITE_P(
    Ends, KmqStreamEndTest,
    testing::Values(
        EndCase{"Ok", 200, haldo::ds::SUCCESS, {"status SUCCESS", "drain"}},
        EndCase{"Unauthorized",
                401,
                haldo::ds::SUCCESS,
                {"status AUTH_ERROR", "error AUTH_ERROR"}},
        EndCase{"Unavailable",
                503,
                haldo::ds::SUCCESS,
                {"status TEMPORARILY_UNAVAILABLE",
                 "error TEMPORARILY_UNAVAILABLE"}},
        EndCase{"OkThenTimeout",
                200,
                haldo::ds::TIMEOUT_EXCEEDED,
                {"status SUCCESS", "error TIMEOUT_EXCEEDED"}},
        EndCase{"RefusedThenTransportFailure",
                401,
                haldo::ds::NETWORK_TRANSPORT_ERROR,
                {"status AUTH_ERROR", "error NETWORK_TRANSPORT_ERROR"}},
        EndCase{"NoCode",
                std::nullopt,
                haldo::ds::SUCCESS,
                {"error UNKNOWN_STATUS"}},
        EndCase{"NoCodeTransportFailure",
                std::nullopt,
                haldo::ds::NETWORK_TRANSPORT_ERROR,
                {"error NETWORK_TRANSPORT_ERROR"}}),
    [](const testing::TestParamInfo<EndCase>& info) {
      return info.param.name;
    });

// The connect response code reaches the network delegate's HTTP-error record as soon as it
// arrives, before any completion.
TEST_F(KmqStreamFixture, ConnectCodeIsReportedToTheNetworkDelegate) {
  Connect();
  client_.ReportResponseCode(0, 401);
  EXPECT_THAT(network_.calls(), ElementsAre("RecordSparrineHttpError(1, 401)"));
}

// The GET has no body: the synchronous reader returns 0 bytes and leaves the buffer untouched, the
// asynchronous reader never calls back, and the request asks to be flushed at once.
TEST_F(KmqStreamConnectDelegateTest, SendsNoBodyAndFlushesAtOnce) {
  char byte = '#';
  EXPECT_EQ(delegate().OnRequestDataRequested(&byte, 1), 0u);
  bool called = false;
  delegate().OnRequestDataRequestedAsync(
      &byte, 1, [&called](uint64_t) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(byte, '#');
  EXPECT_TRUE(client_.Flush(0));
}

// IsOnline asks the network delegate on each call, so a change between calls is seen.
TEST_F(KmqStreamConnectDelegateTest, AnswersIsOnlineFromTheNetworkDelegate) {
  network_.set_online(false);
  EXPECT_FALSE(delegate().IsOnline());
  network_.set_online(true);
  EXPECT_TRUE(delegate().IsOnline());
}

}  // namespace
}  // namespace pelko::invalidations::internal
