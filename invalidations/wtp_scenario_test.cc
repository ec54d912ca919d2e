// Whole exchanges of the push channel over the stream transport, as the host
// sees them: every request byte for byte, the service's answers, and the
// callbacks in order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "client/base/status_text.h"
#include "client/common/http_method.h"
#include "client/common/request_context.h"
#include "invalidations/testing/wtp_test_host.h"
#include "invalidations/wtp.h"

namespace pelko::invalidations {
namespace {

using ::haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Headers = std::vector<std::pair<std::string, std::string>>;

// The token contains characters that the bind URL must percent-escape, as kBindUrl shows. The
// session test checks that neither form of the token reaches a log line.
constexpr char kToken[] = "tok/+=";
constexpr char kBindUrl[] =
    "https://kmq.example/stream/kmq/connect/bind?token=tok%2f%2b%3d";
constexpr char kAckUrl[] = "https://kmq.example/stream/kmq/connect/ack";

// host_ records every HTTP request, network call, failed check and log line. events_ collects the
// outcome of each callback as text, so one ElementsAre checks order across all the callbacks.
class WtpScenarioTest : public testing::Test {
 protected:
  WTP::InitializeCallback OnInitialized() {
    // The delivered auth data is kept, so later Connect and PurgeAuthData calls use the token from
    // the reply.
    return [this](Status status, const WtpAuthData& auth_data) {
      events_.push_back(absl::StrCat("initialized ", StatusText(status), " ",
                                     auth_data.token.value()));
      auth_data_ = auth_data;
    };
  }
  WTP::StatusCallback OnConnect() { return Note("connect"); }
  WTP::NotificationCallback OnChange() {
    return
        [this](Status status, const std::string& topic, std::int64_t version) {
          events_.push_back(absl::StrCat("change ", StatusText(status), " ",
                                         topic, " ", version));
        };
  }
  // A completion that notes "<what> <status>".
  WTP::StatusCallback Note(const std::string& what) {
    return [this, what](Status status) {
      events_.push_back(absl::StrCat(what, " ", StatusText(status)));
    };
  }

  // Checks request `index` as the host receives it, body included.
  void ExpectRequest(std::size_t index, HttpMethod method,
                     const std::string& url, const Headers& headers,
                     const std::string& body) {
    // Every failure inside is labelled with the request index.
    SCOPED_TRACE(absl::StrCat("request ", index));
    // A fatal assertion, so request(index) is never read past the end of the list.
    ASSERT_LT(index, host_.http().size());
    const RequestContext& context = host_.http().request(index).context;
    EXPECT_EQ(context.http_method, method);
    EXPECT_EQ(context.url, url);
    EXPECT_EQ(context.headers, headers);
    // A request with a body has a body sender and that body's size. A request without one has
    // neither, and its size is -1.
    EXPECT_EQ(context.has_body_data_sender, !body.empty());
    EXPECT_EQ(context.request_body_size,
              body.empty() ? -1 : static_cast<std::int64_t>(body.size()));
    EXPECT_FALSE(context.has_async_data_reader);
    EXPECT_EQ(host_.http().ReadBody(index, 7), body);
  }

  void ExpectConnectRequest(std::size_t index) {
    ExpectRequest(index, HttpMethod::GET, kBindUrl, {}, "");
    // The long-lived connect request is given a 60-second idle limit.
    EXPECT_EQ(host_.http().request(index).context.max_idle, absl::Seconds(60));
  }

  void ExpectAck(std::size_t index, const std::string& message_id) {
    // An acknowledgement is a JSON-typed POST that carries the token and the message id.
    ExpectRequest(index, HttpMethod::POST, kAckUrl,
                  {{"Content-Type", "application/json"}},
                  absl::StrCat("{'token': '", kToken, "',message_id: '",
                               message_id, "'}"));
  }

  // Initialises and connects; returns the index of the connect request.
  std::size_t Connected() {
    // The token request is the newest one. Its reply runs OnInitialized at once, and that fills
    // auth_data_ before Connect reads it.
    wtp_->Initialize(WtpAuthData(), OnInitialized());
    host_.ReplyWithToken(host_.http().size() - 1, kToken);
    wtp_->Connect(auth_data_, OnConnect(), OnChange());
    const std::size_t index = host_.http().size() - 1;
    // Once the connect request is accepted, the connect callback reports SUCCESS.
    host_.Accept(index);
    return index;
  }

  // Three data messages, A, B and C, and the announcement of a drain.
  static std::string MessagesThenDrain() {
    // C's title sends it to the compliance topic. The versions 10, 20 and 30 are reported as 11,
    // 21 and 31.
    return DataRecord("A", "/topics/a", R"({"version": "10"})") +
           DataRecord("B", "/topics/b", R"({"version": "20"})") +
           DataRecord("C", "/topics/c",
                      R"({"title": "SYNC_WITH_EMM", "version": "30"})") +
           DrainingRecord();
  }

  WtpTestHost host_;
  // Declared after host_, so MakeWtp uses a host that is already built, and wtp_ is destroyed
  // before it.
  std::unique_ptr<WTP> wtp_ = host_.MakeWtp();
  WtpAuthData auth_data_;
  std::vector<std::string> events_;
};

TEST_F(WtpScenarioTest, SessionFromTokenToPurge) {
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  // The token request is a form-encoded POST that sends no credential.
  ExpectRequest(0, HttpMethod::POST,
                "https://kmq.example/stream/kmq/connect/subscribe",
                {{"Content-Type", "application/x-www-form-urlencoded"}},
                "authorized_entity=123456789012&ttl=604800");
  host_.ReplyWithToken(0, kToken);

  wtp_->Connect(auth_data_, OnConnect(), OnChange());
  ExpectConnectRequest(1);
  host_.Accept(1);

  // The stream arrives one byte per chunk.
  for (const char byte : MessagesThenDrain()) {
    host_.http().ReportDataChunk(1, std::string(1, byte));
  }
  // A went at once; B and C waited, and the newest goes next.
  ASSERT_EQ(host_.http().size(), 3u);
  ExpectAck(2, "A");
  host_.Reply(2, 200);
  // After A is answered, the newest waiting message, C, is acknowledged before B. Each change is
  // reported once its acknowledgement is answered, so events_ lists A, then C, then B.
  ExpectAck(3, "C");
  host_.Reply(3, 200);
  ExpectAck(4, "B");
  host_.Reply(4, 200);

  wtp_->Subscribe("access-token", "subscriber-token", "Haldo",
                  Note("subscribe Haldo"));
  // The subscription request is sent through the executor, so it appears only after the executor
  // runs.
  host_.executor().RunUntilIdle();
  // The main-space topic is private, so the body has no is_public flag.
  ExpectRequest(5, HttpMethod::POST,
                "https://wempe.example/v1/perusertopics/123456789012/"
                "rel/topics?subscriber_token=subscriber-token",
                {{"Content-Type", "application/json"},
                 {"Authorization", "OAuth access-token"}},
                "{'public_topic_name': 'Haldo'}");
  host_.Reply(5, 200, "{}");

  wtp_->Unsubscribe("access-token", "subscriber-token", "team/1",
                    Note("unsubscribe team/1"));
  host_.executor().RunUntilIdle();
  // The topic is escaped as a single path segment. Because it is public, its unsubscription
  // carries subscription.is_public.
  ExpectRequest(6, HttpMethod::DELETE,
                "https://wempe.example/v1/perusertopics/123456789012/"
                "rel/topics/team%2f1?subscription.is_public=true&"
                "subscriber_token=subscriber-token",
                {{"Content-Type", "application/json"},
                 {"Authorization", "OAuth access-token"}},
                "");
  host_.Reply(6, 200, "{}");

  // The service drains the stream as it announced; the channel reconnects.
  host_.http().Complete(1, haldo::ds::SUCCESS);
  ExpectConnectRequest(7);
  host_.Accept(7);
  // The reconnection logs success but does not call the connect callback again. Its timeout is
  // reported through that callback.
  host_.http().Complete(7, haldo::ds::TIMEOUT_EXCEEDED);

  // Purging sends no request for this transport, and the channel returns to kUninitialized.
  wtp_->PurgeAuthData(auth_data_, Note("purge"));
  EXPECT_EQ(wtp_->state(), WTP::State::kUninitialized);

  EXPECT_THAT(
      events_,
      ElementsAre(
          "initialized Status::SUCCESS tok/+=", "connect Status::SUCCESS",
          "change Status::SUCCESS /topics/a 11",
          "change Status::SUCCESS /topics/private/compliance 31",
          "change Status::SUCCESS /topics/b 21",
          "subscribe Haldo Status::SUCCESS",
          "unsubscribe team/1 Status::SUCCESS",
          "connect Status::TIMEOUT_EXCEEDED", "purge Status::SUCCESS"));
  EXPECT_EQ(host_.http().size(), 8u);
  // The timeout is reported with the stream transport's type, 1.
  EXPECT_THAT(host_.network().calls(),
              ElementsAre("RecordSparrineConnectionTimeout(1)"));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
  // The lines from wtp.cc show the token only as "<Redacted>".
  EXPECT_THAT(
      host_.LinesOf("wtp.cc"),
      ElementsAre("Using KMQ Stream implementation.",
                  "WTP successfully initiated.", "WTP successfully connected.",
                  "WTP token = <Redacted>",
                  "WTP connection drained, re-connecting",
                  "WTP successfully connected.", "WTP token = <Redacted>",
                  "WTP connection error: Status::TIMEOUT_EXCEEDED",
                  "WTP auth data successfully purged."));
  // No credential reaches a log line, from any file.
  for (const std::string& line : host_.Lines()) {
    for (const char* secret :
         {kToken, "tok%2f%2b%3d", "access-token", "subscriber-token"}) {
      EXPECT_THAT(line, Not(HasSubstr(secret)));
    }
  }
}

TEST_F(WtpScenarioTest, EveryCutOfTheStreamGivesTheSameExchange) {
  const std::string stream = MessagesThenDrain();
  // Every split point is tried, including an empty first chunk and an empty second chunk.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(absl::StrCat("cut at ", cut));
    WtpTestHost host;
    const std::unique_ptr<WTP> wtp = host.MakeWtp();
    std::vector<std::string> changes;
    // Connect is called without Initialize, with ready-made token auth data, so request 0 is the
    // connect request.
    wtp->Connect(
        internal::TokenAuthData(kToken), [](Status) {},
        [&changes](Status status, const std::string& topic, std::int64_t) {
          changes.push_back(absl::StrCat(StatusText(status), " ", topic));
        });
    host.Accept(0);
    host.http().ReportDataChunk(0, stream.substr(0, cut));
    host.http().ReportDataChunk(0, stream.substr(cut));
    // The stream ends before any acknowledgement is answered.
    host.http().Complete(0, haldo::ds::SUCCESS);

    // The acknowledgements of A, then C, then B, and the reconnection.
    ASSERT_EQ(host.http().size(), 3u);
    // The reconnection is sent while A's acknowledgement is still waiting, so it takes index 2.
    // The acknowledgements of C and B then take 3 and 4, each sent once the one before it is
    // answered.
    EXPECT_EQ(host.http().request(2).context.url, kBindUrl);
    host.Reply(1, 200);
    ASSERT_EQ(host.http().size(), 4u);
    host.Reply(3, 200);
    ASSERT_EQ(host.http().size(), 5u);
    host.Reply(4, 200);
    EXPECT_THAT(changes, ElementsAre("Status::SUCCESS /topics/a",
                                     "Status::SUCCESS "
                                     "/topics/private/compliance",
                                     "Status::SUCCESS /topics/b"));
    // No split point causes a failed check.
    EXPECT_THAT(host.metrics().ids(), IsEmpty());
  }
}

TEST_F(WtpScenarioTest, RefusedConnectionThenNewTokenAndConnection) {
  wtp_->Connect(internal::TokenAuthData("old"), OnConnect(), OnChange());
  // A 401 code followed by a normal end gives the connect callback AUTH_ERROR.
  host_.http().ReportResponseCode(0, 401);
  host_.http().Complete(0, haldo::ds::SUCCESS);

  // What the manager does on AUTH_ERROR: a new token, then connect again.
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  host_.ReplyWithToken(1, kToken);
  wtp_->Connect(auth_data_, OnConnect(), OnChange());
  ExpectConnectRequest(2);
  host_.Accept(2);

  EXPECT_THAT(events_, ElementsAre("connect Status::AUTH_ERROR",
                                   "initialized Status::SUCCESS tok/+=",
                                   "connect Status::SUCCESS"));
  // Only the refused connection's code is reported, as the stream type with 401.
  EXPECT_THAT(host_.network().calls(),
              ElementsAre("RecordSparrineHttpError(1, 401)"));
  EXPECT_EQ(wtp_->state(), WTP::State::kConnected);
}

TEST_F(WtpScenarioTest, FailedAcknowledgementDropsTheMessagesWaitingBehind) {
  const std::size_t connection = Connected();
  host_.http().ReportDataChunk(connection, MessagesThenDrain());
  ExpectAck(connection + 1, "A");
  // A 500 reply reports A's change as TEMPORARILY_UNAVAILABLE. B and C are then neither
  // acknowledged nor reported.
  host_.Reply(connection + 1, 500, "oops");

  // The connection goes on; the next message is acknowledged.
  host_.http().ReportDataChunk(
      connection, DataRecord("D", "/topics/d", R"({"version": 1})"));
  ExpectAck(connection + 2, "D");
  host_.Reply(connection + 2, 200);

  EXPECT_THAT(events_, ElementsAre("initialized Status::SUCCESS tok/+=",
                                   "connect Status::SUCCESS",
                                   "change Status::TEMPORARILY_UNAVAILABLE "
                                   "/topics/a 11",
                                   "change Status::SUCCESS /topics/d 2"));
  EXPECT_THAT(host_.network().calls(),
              ElementsAre("RecordSparrineHttpError(1, 500)"));
  // The requests are the connect request and the acknowledgements of A and D only. The announced
  // drain led to no reconnection, because the stream never ended.
  EXPECT_EQ(host_.http().size(), connection + 3);
}

TEST_F(WtpScenarioTest, ConnectWithNewAuthDataReplacesTheConnection) {
  const std::size_t first = Connected();
  // A new connection is not opened while the old one is still in flight. The old one is only
  // cancelled here.
  wtp_->Connect(internal::TokenAuthData("new"), OnConnect(), OnChange());
  EXPECT_EQ(host_.http().size(), first + 1);

  // Once the one cancelled request completes, the new connect request is sent, with a token that
  // needs no escaping.
  EXPECT_EQ(host_.http().CompleteCancelled(), 1u);
  ASSERT_EQ(host_.http().size(), first + 2);
  ExpectRequest(first + 1, HttpMethod::GET,
                "https://kmq.example/stream/kmq/connect/bind?token=new", {},
                "");
  host_.Accept(first + 1);

  // The replaced connection reported nothing; the new one its success.
  EXPECT_THAT(events_, ElementsAre("initialized Status::SUCCESS tok/+=",
                                   "connect Status::SUCCESS",
                                   "connect Status::SUCCESS"));
  EXPECT_THAT(
      host_.LinesOf("wtp.cc"),
      ElementsAre("Using KMQ Stream implementation.",
                  "WTP successfully initiated.", "WTP successfully connected.",
                  "WTP token = <Redacted>",
                  "Signaling WTP connection to disconnect",
                  "WTP connection successfully disconnected, "
                  "running callback",
                  "WTP successfully connected.", "WTP token = <Redacted>"));
}

TEST_F(WtpScenarioTest, MessageOfDeathEndsTheConnectionWithAnError) {
  const std::size_t connection = Connected();
  // A record whose category is "DataMessageOfDeath" cancels the connection.
  host_.http().ReportDataChunk(
      connection,
      internal::StreamRecord(R"([[3,[{"category":"DataMessageOfDeath"}]]])"));
  EXPECT_EQ(host_.http().CompleteCancelled(), 1u);

  // Cancellation reaches the connect callback as CANCELLED, and the channel stays initialised,
  // ready to connect again.
  EXPECT_THAT(events_, ElementsAre("initialized Status::SUCCESS tok/+=",
                                   "connect Status::SUCCESS",
                                   "connect Status::CANCELLED"));
  EXPECT_EQ(wtp_->state(), WTP::State::kInitialized);
}

}  // namespace
}  // namespace pelko::invalidations
