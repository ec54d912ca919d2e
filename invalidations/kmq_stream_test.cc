/*
 * Checks KmqStream's three exchanges as the fake HTTP client sees them: method, URL, headers, body
 * and request flags, and the status each reply turns into. Initialize and Ack store their
 * callback's result in optionals that fail the test on a second call. Parameterized tables cover
 * the token replies, the ack replies and the reuse rule. The last tests check that every log line
 * carries the transport's file name and that requests outliving the transport report nothing to
 * anyone.
 */
#include "invalidations/kmq_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/common/http_method.h"
#include "client/common/request_context.h"
#include "invalidations/check_ids.h"
#include "invalidations/testing/kmq_stream_fixture.h"
#include "invalidations/testing/log_sites.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using Headers = std::vector<std::pair<std::string, std::string>>;

// A token plus non-empty credentials, which CanReuseAuthData rejects. Connect's check fails on it,
// while Initialize accepts it and drops the credentials from the auth data it hands back.
WtpAuthData CredentialsAuthData() {
  WtpAuthData auth_data = TokenAuthData("tok");
  auth_data.credentials.set_client_id("client");
  auth_data.credentials.set_security_token("secret");
  auth_data.credentials.set_version_info("v1");
  return auth_data;
}

class KmqStreamTest : public KmqStreamFixture {
 protected:
  // What Initialize's callback received; none before it ran.
  struct Initialized {
    Status status;
    WtpAuthData auth_data;
  };

  // The default partial auth data is empty, which passes Initialize's check that the data is not
  // reusable.
  void Initialize(const WtpAuthData& partial_auth_data = WtpAuthData()) {
    stream_.Initialize(partial_auth_data,
                       [this](Status status, const WtpAuthData& auth_data) {
                         ASSERT_FALSE(initialized_) << "called twice";
                         initialized_ = Initialized{status, auth_data};
                       });
  }

  // The default token is reusable, so Ack's check passes unless a test passes other auth data.
  void Ack(const std::string& message_id,
           const WtpAuthData& auth_data = TokenAuthData("tok")) {
    stream_.Ack(auth_data, message_id, [this](Status status) {
      ASSERT_FALSE(acked_) << "called twice";
      acked_ = status;
    });
  }

  // The request's description, with all it sends.
  void ExpectRequest(size_t index, HttpMethod method, const std::string& url,
                     const Headers& headers, const std::string& body) {
    // The body is read in 7-byte blocks so that a sender handing it out in pieces is exercised. An
    // empty body means no sender at all and a body size of -1.
    const RequestContext& context = client_.request(index).context;
    EXPECT_EQ(context.http_method, method);
    EXPECT_EQ(context.url, url);
    EXPECT_EQ(context.headers, headers);
    EXPECT_EQ(context.has_body_data_sender, !body.empty());
    EXPECT_FALSE(context.has_async_data_reader);
    EXPECT_EQ(context.request_body_size,
              body.empty() ? -1 : static_cast<int64_t>(body.size()));
    EXPECT_FALSE(context.low_priority);
    EXPECT_EQ(client_.ReadBody(index, /*block_size=*/7), body);
  }

  std::optional<Initialized> initialized_;
  std::optional<Status> acked_;
};

// The token request is short-lived, with a negative infinite idle limit. Its body carries the
// fixture's entity and a ttl of 604800, which is 7 × 86400 seconds. The callback must not run
// before a reply arrives.
TEST_F(KmqStreamTest, InitializeRequestsAToken) {
  Initialize();
  ASSERT_EQ(client_.size(), 1u);
  ExpectRequest(0, HttpMethod::POST,
                "https://kmq.example/stream/kmq/connect/subscribe",
                {{"Content-Type", "application/x-www-form-urlencoded"}},
                "authorized_entity=123456789012&ttl=604800");
  const RequestContext& context = client_.request(0).context;
  EXPECT_TRUE(context.short_lived);
  EXPECT_EQ(context.max_idle, -absl::InfiniteDuration());
  EXPECT_FALSE(initialized_);
}

// A ttl of -1.5 s is sent as -1, so the fraction is dropped toward zero. The base URL's trailing
// slash is not doubled, and the & and / of the entity are sent as they stand.
TEST_F(KmqStreamTest, InitializeSendsTheTimeToLiveInWholeSeconds) {
  KmqStream stream("entity/1&x", "https://kmq.example/", absl::Seconds(-1.5),
                   absl::Seconds(60), &network_, &metrics_, &client_);
  stream.Initialize(WtpAuthData(), [](Status, const WtpAuthData&) {});
  EXPECT_EQ(client_.request(0).context.url,
            "https://kmq.example/kmq/connect/subscribe");
  // Neither value is encoded.
  EXPECT_EQ(client_.ReadBody(0), "authorized_entity=entity/1&x&ttl=-1");
}

// A 201 counts as success for the token reply. The creation time must fall between the clock
// readings taken around the reply. The credentials of the partial data are not carried over into
// the result.
TEST_F(KmqStreamTest, InitializeStampsTheNewTokenAndDropsTheCredentials) {
  Initialize(CredentialsAuthData());
  const int64_t before = absl::ToUnixMillis(absl::Now());
  client_.ReportResponseCode(0, 201);
  client_.ReportDataChunk(0, R"({"token": "new-token"})");
  client_.Complete(0, haldo::ds::SUCCESS);
  const int64_t after = absl::ToUnixMillis(absl::Now());

  ASSERT_TRUE(initialized_);
  EXPECT_EQ(initialized_->status, haldo::ds::SUCCESS);
  const WtpAuthData& auth_data = initialized_->auth_data;
  EXPECT_EQ(auth_data.credentials.client_id(), "");
  EXPECT_EQ(auth_data.credentials.security_token(), "");
  EXPECT_EQ(auth_data.credentials.version_info(), "");
  EXPECT_EQ(auth_data.token.value(), "new-token");
  EXPECT_GE(auth_data.token.creation_time_ms(), before);
  EXPECT_LE(auth_data.token.creation_time_ms(), after);
  // The token reply is judged here, not reported as an HTTP error.
  EXPECT_THAT(network_.calls(), IsEmpty());
  EXPECT_THAT(log_.FunctionLines(), IsEmpty());
}

// A reusable token trips the check, which records a metric and a log line but still lets the
// request go out.
TEST_F(KmqStreamTest, InitializeChecksThatTheAuthDataNeedsIt) {
  Initialize(TokenAuthData("old"));
  EXPECT_THAT(
      metrics_.ids(),
      ElementsAre(check_ids::kmq_stream::kInitializeAuthDataNotReusable));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("Initialize Assertion failed: "
                          "!CanReuseAuthData(partial_auth_data)"));
  EXPECT_EQ(client_.size(), 1u);  // sent all the same
}

struct TokenReplyCase {
  std::string name;
  Status transport_status;
  int http_code;
  std::string body;
  Status status;
  std::string token;     // of the auth data handed back
  std::string log_line;  // empty: nothing logged
};

void PrintTo(const TokenReplyCase& c, std::ostream* os) { *os << c.name; }

class KmqStreamTokenReplyTest
    : public KmqStreamTest,
      public testing::WithParamInterface<TokenReplyCase> {};

// A failed reply must hand back default auth data, and no token reply reaches the network
// delegate's HTTP-error record.
TEST_P(KmqStreamTokenReplyTest, ReadsTheReply) {
  const TokenReplyCase& c = GetParam();
  Initialize();
  client_.ReportResponseCode(0, c.http_code);
  client_.ReportDataChunk(0, c.body);
  client_.Complete(0, c.transport_status);

  ASSERT_TRUE(initialized_);
  EXPECT_EQ(initialized_->status, c.status);
  EXPECT_EQ(initialized_->auth_data.token.value(), c.token);
  if (c.status != haldo::ds::SUCCESS) {
    EXPECT_TRUE(initialized_->auth_data == WtpAuthData());
  }
  if (c.log_line.empty()) {
    EXPECT_THAT(log_.FunctionLines(), IsEmpty());
  } else {
    EXPECT_THAT(log_.FunctionLines(),
                ElementsAre("OnResponseComplete " + c.log_line));
    EXPECT_EQ(log_.entries()[0].level, LogLevel::ERROR);
  }
  EXPECT_THAT(network_.calls(), IsEmpty());
}

// Both 200 and 201 are read as replies, while 202, 204 and 500 fail on the code alone. A token
// must be a non-empty string or a number; numbers are taken as their text. Every logged body shows
// the token's value as <Redacted>, including a whole array or object token. A transport failure
// fails without a log line.
INSTANTIATE_TEST_SUITE_P(
    Replies, KmqStreamTokenReplyTest,
    testing::Values(
        TokenReplyCase{"Ok", haldo::ds::SUCCESS, 200, R"({"token":"t1"})",
                       haldo::ds::SUCCESS, "t1", ""},
        TokenReplyCase{"NumberToken", haldo::ds::SUCCESS, 200,
                       R"({"token":12345})", haldo::ds::SUCCESS, "12345", ""},
        TokenReplyCase{"TransportFailure", haldo::ds::NETWORK_TRANSPORT_ERROR,
                       200, R"({"token":"t1"})",
                       haldo::ds::NETWORK_TRANSPORT_ERROR, "", ""},
        TokenReplyCase{"Accepted", haldo::ds::SUCCESS, 202, "not json",
                       haldo::ds::INVALID_ARGUMENT, "",
                       "Failed to get WTP token with error code 202: not json"},
        TokenReplyCase{"NoContent", haldo::ds::SUCCESS, 204, "",
                       haldo::ds::INVALID_ARGUMENT, "",
                       "Failed to get WTP token with error code 204: "},
        TokenReplyCase{"ErrorWithToken", haldo::ds::SUCCESS, 500,
                       R"({"token": "leaked", "error": "busy"})",
                       haldo::ds::INVALID_ARGUMENT, "",
                       "Failed to get WTP token with error code 500: "
                       R"({"token": "<Redacted>", "error": "busy"})"},
        TokenReplyCase{"NotJson", haldo::ds::SUCCESS, 200,
                       R"({"token": "leaked")", haldo::ds::INVALID_ARGUMENT, "",
                       "Failed to parse Initialize json: "
                       R"({"token": "<Redacted>")"},
        TokenReplyCase{"NoToken", haldo::ds::SUCCESS, 200, R"({"ttl":1})",
                       haldo::ds::INVALID_ARGUMENT, "",
                       R"(WTP token missing in Initialize json: {"ttl":1})"},
        TokenReplyCase{"EmptyToken", haldo::ds::SUCCESS, 200, R"({"token":""})",
                       haldo::ds::INVALID_ARGUMENT, "",
                       R"(WTP token missing in Initialize json: {"token":""})"},
        TokenReplyCase{
            "NullToken", haldo::ds::SUCCESS, 201, R"({"token":null})",
            haldo::ds::INVALID_ARGUMENT, "",
            R"(WTP token missing in Initialize json: {"token":null})"},
        TokenReplyCase{"ArrayToken", haldo::ds::SUCCESS, 200,
                       R"({"token":["leaked"]})", haldo::ds::INVALID_ARGUMENT,
                       "",
                       "WTP token missing in Initialize json: "
                       R"({"token":<Redacted>})"},
        TokenReplyCase{"ObjectToken", haldo::ds::SUCCESS, 200,
                       R"({"token":{"value":"leaked"}})",
                       haldo::ds::INVALID_ARGUMENT, "",
                       "WTP token missing in Initialize json: "
                       R"({"token":<Redacted>})"},
        TokenReplyCase{"DocumentAnArray", haldo::ds::SUCCESS, 200,
                       R"(["token"])", haldo::ds::INVALID_ARGUMENT, "",
                       R"(WTP token missing in Initialize json: ["token"])"},
        TokenReplyCase{"DocumentAString", haldo::ds::SUCCESS, 200, R"("token")",
                       haldo::ds::INVALID_ARGUMENT, "",
                       R"(WTP token missing in Initialize json: "token")"}),
    [](const testing::TestParamInfo<TokenReplyCase>& info) {
      return info.param.name;
    });

// The token is percent-encoded with lowercase hex in the stream URL. The stream request is
// long-lived, with the configured 60 s idle limit. The returned flag is the one
// ShouldCancelRequest reads, so setting it cancels the request.
TEST_F(KmqStreamTest, ConnectOpensTheStreamWithTheToken) {
  const std::shared_ptr<std::atomic<bool>> should_cancel =
      Connect(TokenAuthData("a/b=c d"));
  ASSERT_EQ(client_.size(), 1u);
  ExpectRequest(
      0, HttpMethod::GET,
      "https://kmq.example/stream/kmq/connect/bind?token=a%2fb%3dc%20d", {},
      "");
  const RequestContext& context = client_.request(0).context;
  EXPECT_FALSE(context.short_lived);
  EXPECT_EQ(context.max_idle, absl::Seconds(60));
  EXPECT_THAT(metrics_.ids(), IsEmpty());

  // The flag handed back is the request's own.
  ASSERT_NE(should_cancel, nullptr);
  EXPECT_FALSE(*should_cancel);
  *should_cancel = true;
  EXPECT_TRUE(client_.request(0).delegate->ShouldCancelRequest());
  client_.CompleteCancelled();
  EXPECT_THAT(events_, ElementsAre("error CANCELLED"));
}

// Credentials make the data not reusable, so the check records a metric and a log line, yet the
// stream request still goes out with the token.
TEST_F(KmqStreamTest, ConnectChecksTheAuthDataAndConnectsAllTheSame) {
  Connect(CredentialsAuthData());
  EXPECT_THAT(metrics_.ids(),
              ElementsAre(check_ids::kmq_stream::kConnectAuthDataReusable));
  EXPECT_THAT(log_.FunctionLines(), ElementsAre("Connect Assertion failed: "
                                                "CanReuseAuthData(auth_data)"));
  EXPECT_EQ(client_.request(0).context.url,
            "https://kmq.example/stream/kmq/connect/bind?token=tok");
}

// The body is single-quoted with an unquoted message_id key and is sent as application/json. The
// request is short-lived, like the token request.
TEST_F(KmqStreamTest, AckPostsTheTokenAndTheMessageId) {
  Ack("m1");
  ASSERT_EQ(client_.size(), 1u);
  ExpectRequest(0, HttpMethod::POST,
                "https://kmq.example/stream/kmq/connect/ack",
                {{"Content-Type", "application/json"}},
                "{'token': 'tok',message_id: 'm1'}");
  EXPECT_TRUE(client_.request(0).context.short_lived);
  EXPECT_EQ(client_.request(0).context.max_idle, -absl::InfiniteDuration());
}

// Each quote and backslash in the token and in the id gets a backslash in front, so a quote in the
// id stays inside its quoted value.
TEST_F(KmqStreamTest, AckEscapesQuotesAndBackslashes) {
  Ack("x', evil: 'y\\", TokenAuthData("t'o\\k"));
  EXPECT_EQ(client_.ReadBody(0),
            R"({'token': 't\'o\\k',message_id: 'x\', evil: \'y\\'})");
}

// Empty auth data fails the check, and the body goes out with an empty token all the same.
TEST_F(KmqStreamTest, AckChecksTheAuthDataAndSendsAllTheSame) {
  Ack("m1", WtpAuthData());
  EXPECT_THAT(metrics_.ids(),
              ElementsAre(check_ids::kmq_stream::kAckAuthDataReusable));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("Ack Assertion failed: CanReuseAuthData(auth_data)"));
  EXPECT_EQ(client_.ReadBody(0), "{'token': '',message_id: 'm1'}");
}

struct AckReplyCase {
  std::string name;
  Status transport_status;
  int http_code;
  Status status;
  std::vector<std::string> network_calls;
  std::vector<std::string> log_lines;
};

void PrintTo(const AckReplyCase& c, std::ostream* os) { *os << c.name; }

class KmqStreamAckReplyTest : public KmqStreamTest,
                              public testing::WithParamInterface<AckReplyCase> {
};

// Every reply carries the body "reply", which appears in the failure log lines.
TEST_P(KmqStreamAckReplyTest, MapsTheReply) {
  const AckReplyCase& c = GetParam();
  Ack("m1");
  client_.ReportResponseCode(0, c.http_code);
  client_.ReportDataChunk(0, "reply");
  client_.Complete(0, c.transport_status);

  EXPECT_EQ(acked_, c.status);
  EXPECT_EQ(network_.calls(), c.network_calls);
  EXPECT_EQ(log_.FunctionLines(), c.log_lines);
}

// A transport failure's status comes back as it is, with nothing recorded or logged. A failing
// code is recorded with the network delegate and logged together with the body.
INSTANTIATE_TEST_SUITE_P(
    Replies, KmqStreamAckReplyTest,
    testing::Values(
        AckReplyCase{"Ok", haldo::ds::SUCCESS, 200, haldo::ds::SUCCESS, {}, {}},
        AckReplyCase{"TransportFailure",
                     haldo::ds::TIMEOUT_EXCEEDED,
                     500,
                     haldo::ds::TIMEOUT_EXCEEDED,
                     {},
                     {}},
        AckReplyCase{"Unauthorized",
                     haldo::ds::SUCCESS,
                     401,
                     haldo::ds::AUTH_ERROR,
                     {"RecordSparrineHttpError(1, 401)"},
                     {"OnResponseComplete Ack failure Status::AUTH_ERROR "
                      "reply"}},
        // Unlike the token reply, only 200 counts.
        AckReplyCase{
            "Created",
            haldo::ds::SUCCESS,
            201,
            haldo::ds::TEMPORARILY_UNAVAILABLE,
            {"RecordSparrineHttpError(1, 201)"},
            {"GetAndRecordStatusFromSparrineHttpCode Sparrine Ack got "
             "unexpected response code 201",
             "OnResponseComplete Ack failure Status::TEMPORARILY_UNAVAILABLE "
             "reply"}}),
    [](const testing::TestParamInfo<AckReplyCase>& info) {
      return info.param.name;
    });

// The callback has run by the time PurgeAuthData returns, and no request was created.
TEST_F(KmqStreamTest, PurgeReportsSuccessAtOnceAndSendsNothing) {
  std::optional<Status> purged;
  stream_.PurgeAuthData(TokenAuthData("tok"),
                        [&purged](Status status) { purged = status; });
  EXPECT_EQ(purged, haldo::ds::SUCCESS);
  EXPECT_EQ(client_.size(), 0u);
}

struct ReuseCase {
  std::string name;
  WtpAuthData auth_data;
  bool reusable;
};

void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.name; }

// A token with the credentials given.
WtpAuthData WithCredentials(const std::string& client_id,
                            const std::string& security_token,
                            const std::string& version_info) {
  WtpAuthData auth_data = TokenAuthData("tok");
  auth_data.credentials.set_client_id(client_id);
  auth_data.credentials.set_security_token(security_token);
  auth_data.credentials.set_version_info(version_info);
  return auth_data;
}

class KmqStreamReuseTest : public KmqStreamFixture,
                           public testing::WithParamInterface<ReuseCase> {};

TEST_P(KmqStreamReuseTest, ReusesATokenWithoutCredentials) {
  EXPECT_EQ(stream_.CanReuseAuthData(GetParam().auth_data),
            GetParam().reusable);
}

// Age never matters: a creation time of 0 is still reusable. Credentials block reuse only when one
// of their three fields is non-empty, and an empty token never passes.
INSTANTIATE_TEST_SUITE_P(
    Rule, KmqStreamReuseTest,
    testing::Values(
        ReuseCase{"Token", TokenAuthData("tok"), true},
        ReuseCase{"AncientToken",
                  [] {
                    WtpAuthData auth_data = TokenAuthData("tok");
                    auth_data.token.set_creation_time_ms(0);
                    return auth_data;
                  }(),
                  true},
        ReuseCase{"Empty", WtpAuthData(), false},
        ReuseCase{"EmptyToken", TokenAuthData(""), false},
        ReuseCase{"EmptyCredentialsSet", WithCredentials("", "", ""), true},
        ReuseCase{"ClientId", WithCredentials("x", "", ""), false},
        ReuseCase{"SecurityToken", WithCredentials("", "x", ""), false},
        ReuseCase{"VersionInfo", WithCredentials("", "", "x"), false}),
    [](const testing::TestParamInfo<ReuseCase>& info) {
      return info.param.name;
    });

// The transport is split over several files; each of its lines reads as
// kmq_stream.cc's, under the name of the operation that logged it.
TEST_F(KmqStreamTest, EveryLineIsLoggedAsTheTransportsFile) {
  // Four requests, one for each way of logging: a failed token reply, a stream with a skipped
  // record, a stream with a zero-length record, and a refused ack. Three of them also trip their
  // auth-data check.
  Initialize(TokenAuthData("old"));
  client_.Reply(0, 500, "down");
  Connect(CredentialsAuthData());
  // A 200 with a record of {} logs the skipped shape, and the reply's successful end then logs the
  // drain-anyway line.
  client_.Reply(1, 200, StreamRecord("{}"));
  Connect();
  client_.ReportResponseCode(2, 200);
  // A zero-length record trips the reader's check, which logs under ReadValue yet still carries
  // the transport's file name.
  client_.ReportDataChunk(2, "0\n[]");
  Ack("m1", WtpAuthData());
  client_.Reply(3, 401, "denied");

  EXPECT_THAT(
      SiteLines(log_),
      ElementsAre(
          "kmq_stream.cc:Initialize Assertion failed: "
          "!CanReuseAuthData(partial_auth_data)",
          "kmq_stream.cc:OnResponseComplete Failed to get WTP token with "
          "error code 500: down",
          "kmq_stream.cc:Connect Assertion failed: CanReuseAuthData(auth_data)",
          "kmq_stream.cc:ParseMessage unexpected json format, ignoring {}",
          "kmq_stream.cc:OnResponseComplete Got successful response without "
          "drain message, draining anyway.",
          "kmq_stream.cc:ReadValue Assertion failed: value_length_ > 0",
          "kmq_stream.cc:Ack Assertion failed: CanReuseAuthData(auth_data)",
          "kmq_stream.cc:OnResponseComplete Ack failure Status::AUTH_ERROR "
          "denied"));
}

// All three requests start inside a scope that destroys the transport. Afterwards each one is
// answered in full: a 503, a data record and a completion.
TEST_F(KmqStreamTest, ExchangesReportNothingOnceTheTransportIsGone) {
  std::vector<std::string> events;
  {
    KmqStream stream(kTestAuthorizedEntity, kTestBaseUrl, absl::Seconds(1),
                     absl::Seconds(1), &network_, &metrics_, &client_);
    stream.Initialize(WtpAuthData(), [&events](Status, const WtpAuthData&) {
      events.push_back("initialize");
    });
    ConnectNoting(stream, TokenAuthData("tok"), &events);
    stream.Ack(TokenAuthData("tok"), "m1",
               [&events](Status) { events.push_back("ack"); });
  }
  ASSERT_EQ(client_.size(), 3u);
  for (size_t index = 0; index < client_.size(); ++index) {
    // Each delegate reports offline once its transport is gone.
    EXPECT_FALSE(client_.request(index).delegate->IsOnline()) << index;
    client_.ReportResponseCode(index, 503);
    client_.ReportDataChunk(index, DataRecord("m2", "/topics/a", "{}"));
    client_.Complete(index, haldo::ds::SUCCESS);
  }
  // Nobody hears of it, and the host's delegates are not asked.
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(network_.calls(), IsEmpty());
  EXPECT_THAT(metrics_.ids(), IsEmpty());
}

}  // namespace
}  // namespace pelko::invalidations::internal
