/*
 * Drives KmqConnection through the fixture's fake HTTP client, which records each request by index
 * in the order it is issued and lets a test reply to it or fail its transport. Initialization
 * posts a JSON check-in unless credentials are already given, and the check-in reply then triggers
 * a form-encoded registration, so request 1 exists only after request 0 is answered. Outcomes are
 * read from events_, the log lines, the network delegate's calls and the soft-check metric ids,
 * and logged replies must carry their secrets as "<Redacted>". Connect, Ack and Purge are checked
 * for the requests they send and for how their replies are mapped.
 */
#include "invalidations/kmq_connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/common/http_method.h"
#include "invalidations/check_ids.h"
#include "invalidations/testing/kmq_connection_fixture.h"
#include "invalidations/testing/log_sites.h"
#include "vantor/rpc/stream_body.pb.h"

namespace pelko::invalidations::internal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using Headers = std::vector<std::pair<std::string, std::string>>;

// Its three members are the credentials every later expectation uses: 4242 as client id, s3cr3t as
// security token and v9 as version info.
constexpr char kCheckinReply[] =
    R"({"marlock_id": "4242", "security_token": "s3cr3t", "version_info": "v9"})";
// The registration form built from those credentials, with device taken from the client id and
// info from the version info; it opens with "&", and the purge body is this plus "&delete=1".
constexpr char kRegisterBody[] =
    "&device=4242&info=v9&app=com.example.client&sender=123456789012"
    "&X-scope=*";
// Registration authorizes with "MidLogin <client id>:<security token>".
const Headers kRegisterHeaders = {
    {"Authorization", "MidLogin 4242:s3cr3t"},
    {"Content-Type", "application/x-www-form-urlencoded"}};
// Connect and Ack carry an API key and the check-in authorization that CheckinAuthorization
// builds, as tested at the end of this file.
const Headers kConnectionHeaders = {{"X-Vntr-Api-Key", "web-api-key"},
                                    {"Authorization", "checkin 4242:s3cr3t v9"},
                                    {"Content-Type", "application/x-protobuf"}};

class KmqConnectionTest : public KmqConnectionFixture {
 protected:
  // Request `index` is a POST of `body` to `url` with `headers` in this
  // order, and all else at the defaults.
  void ExpectPost(size_t index, const std::string& url, const Headers& headers,
                  const std::string& body) {
    // Asserting first keeps request(index) from being read past the recorded requests.
    ASSERT_LT(index, client_.size());
    const RequestContext& context = client_.request(index).context;
    EXPECT_EQ(context.http_method, HttpMethod::POST);
    EXPECT_EQ(context.url, url);
    EXPECT_EQ(context.headers, headers);
    // POST bodies go through a body data sender whose declared size must equal the bytes ReadBody
    // later pulls out.
    EXPECT_TRUE(context.has_body_data_sender);
    EXPECT_FALSE(context.has_async_data_reader);
    EXPECT_EQ(context.request_body_size, static_cast<int64_t>(body.size()));
    EXPECT_FALSE(context.low_priority);
    EXPECT_TRUE(context.short_lived);
    // Negative infinity is the idle limit these POSTs carry, unlike the 60 seconds of the
    // downstream GET.
    EXPECT_EQ(context.max_idle, -absl::InfiniteDuration());
    EXPECT_EQ(client_.ReadBody(index), body);
  }

  // Every registration, including the one a purge sends, goes to the same URL with the same
  // headers.
  void ExpectRegistration(size_t index, const std::string& body) {
    ExpectPost(index, "https://register.example/register", kRegisterHeaders,
               body);
  }
};

// --- Initialize -----------------------------------------------------------

TEST_F(KmqConnectionTest, InitializeChecksInThenRegisters) {
  // Empty auth data has no credentials, so the first request is the check-in.
  Initialize(WtpAuthData());
  ASSERT_EQ(client_.size(), 1u);
  ExpectPost(0, "https://checkin.example/checkin",
             {{"Content-Type", "application/json"}},
             "{'checkin': {}, 'version': 3}");
  // 29 is the length of the literal above: 14 characters up to and including the empty braces,
  // then a comma and a space for 2, then "'version': 3}" for 13.
  EXPECT_EQ(client_.request(0).context.request_body_size, 29);

  // Answering the check-in is what issues the registration; no event fires yet, because
  // initialization ends only with the registration reply.
  client_.Reply(0, 200, kCheckinReply);
  ASSERT_EQ(client_.size(), 2u);
  ExpectRegistration(1, kRegisterBody);
  EXPECT_THAT(events_, IsEmpty());

  // The token's creation time is stamped when the registration reply is handled, so it must fall
  // between these two readings in Unix milliseconds.
  const int64_t before_ms = absl::ToUnixMillis(absl::Now());
  client_.Reply(1, 200, "token=abc");
  const int64_t after_ms = absl::ToUnixMillis(absl::Now());
  EXPECT_THAT(events_, ElementsAre("initialize SUCCESS 4242 s3cr3t v9 abc"));
  EXPECT_GE(last_auth_data_.token.creation_time_ms(), before_ms);
  EXPECT_LE(last_auth_data_.token.creation_time_ms(), after_ms);
  // The one log line comes from the check-in completion lambda, hence "operator()".
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("operator() KmqConnection checkin success."));
  EXPECT_THAT(network_.calls(), IsEmpty());
  EXPECT_THAT(metrics_.ids(), IsEmpty());
}

// Complete credentials skip the check-in and register at once; the old token is not checked, and
// the event carries the new one.
TEST_F(KmqConnectionTest, InitializeWithCredentialsRegistersAtOnce) {
  WtpAuthData partial;
  partial.credentials = TestCredentials();
  partial.token.set_value("old");  // not looked at
  Initialize(partial);

  ASSERT_EQ(client_.size(), 1u);
  ExpectRegistration(0, kRegisterBody);
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("Initialize KmqConnection checkin "
                          "credentials already set."));
  // 201 counts as success just as 200 does.
  client_.Reply(0, 201, "token=new");
  EXPECT_THAT(events_, ElementsAre("initialize SUCCESS 4242 s3cr3t v9 new"));
}

// Credentials lacking a version info are not complete, so a check-in is still sent and its reply
// replaces both stale fields.
TEST_F(KmqConnectionTest, CheckinReplyReplacesPartialCredentials) {
  WtpAuthData partial;
  partial.credentials.set_client_id("stale");
  partial.credentials.set_security_token("stale");
  Initialize(partial);
  ASSERT_EQ(client_.size(), 1u);
  EXPECT_EQ(client_.request(0).context.url, "https://checkin.example/checkin");

  client_.Reply(0, 200, kCheckinReply);
  client_.Reply(1, 200, "token=abc");
  EXPECT_THAT(events_, ElementsAre("initialize SUCCESS 4242 s3cr3t v9 abc"));
}

// The check is soft: it records its metric id and an assertion line, then initialization goes on
// and registers with the given credentials.
TEST_F(KmqConnectionTest, InitializeWithReusableAuthDataFailsItsCheck) {
  Initialize(ReusableAuthData());
  EXPECT_THAT(
      metrics_.ids(),
      ElementsAre(check_ids::kmq_connection::kInitializeAuthDataNotReusable));
  EXPECT_EQ(
      log_.FunctionLines().front(),
      "Initialize Assertion failed: !CanReuseAuthData(partial_auth_data)");
  EXPECT_EQ(client_.size(), 1u);  // registers all the same
}

// A check-in that fails in transport passes its status on with empty auth data, logs the failure
// and sends no registration.
TEST_F(KmqConnectionTest, CheckinTransportFailureReportsEmptyAuthData) {
  Initialize(WtpAuthData());
  client_.Complete(0, haldo::ds::TIMEOUT_EXCEEDED);
  EXPECT_THAT(events_, ElementsAre("initialize TIMEOUT_EXCEEDED - - - -"));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("operator() KmqConnection checkin "
                          "failure: Status::TIMEOUT_EXCEEDED"));
  EXPECT_EQ(client_.size(), 1u);
}

// One check-in reply, the HTTP code it comes with, and what it should lead to.
struct CheckinReplyCase {
  const char* name;
  int http_code;
  std::string body;
  // The delegate's line, from its function name on; empty on success.
  std::string line;
  // The credentials handed on, as "<client id> <token> <version>".
  std::string credentials;
};

// Prints the case name, matching the generated test names.
void PrintTo(const CheckinReplyCase& c, std::ostream* os) { *os << c.name; }

class CheckinReplyTest : public KmqConnectionTest,
                         public testing::WithParamInterface<CheckinReplyCase> {
};

// A good reply leads to a registration answered with token "t". A bad one stops there and reports
// INVALID_ARGUMENT whatever the HTTP code. It logs the delegate's line followed by the lambda's
// failure line, without calling the network delegate.
TEST_P(CheckinReplyTest, IsJudgedAndLoggedRedacted) {
  const CheckinReplyCase& c = GetParam();
  Initialize(WtpAuthData());
  client_.Reply(0, c.http_code, c.body);

  if (c.line.empty()) {
    ASSERT_EQ(client_.size(), 2u);
    client_.Reply(1, 200, "token=t");
    EXPECT_THAT(events_,
                ElementsAre("initialize SUCCESS " + c.credentials + " t"));
    return;
  }
  EXPECT_EQ(client_.size(), 1u);
  EXPECT_THAT(events_, ElementsAre("initialize INVALID_ARGUMENT - - - -"));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("OnResponseComplete " + c.line,
                          "operator() KmqConnection checkin failure: "
                          "Status::INVALID_ARGUMENT"));
  EXPECT_THAT(network_.calls(), IsEmpty());
}

// Only 200 and 201 pass, so 204 fails despite a good body. Numbers and booleans are taken as their
// text, while empty strings, arrays, objects, null and documents that are not objects all count as
// missing members. Every logged body has its security_token value redacted, but an array document
// has no member to redact and is logged whole.
INSTANTIATE_TEST_SUITE_P(
    Replies, CheckinReplyTest,
    testing::Values(
        CheckinReplyCase{"created", 201, kCheckinReply, "", "4242 s3cr3t v9"},
        CheckinReplyCase{
            "numbers_and_booleans", 200,
            R"({"marlock_id": 4611686018427387904, "security_token": true,
                "version_info": 3})",
            "", "4611686018427387904 true 3"},
        CheckinReplyCase{
            "no_content", 204, kCheckinReply,
            R"(Failed to checkin with error code 204: {"marlock_id": "4242", "security_token": "<Redacted>", "version_info": "v9"})",
            ""},
        CheckinReplyCase{"server_error", 500, "busy",
                         "Failed to checkin with error code 500: busy", ""},
        CheckinReplyCase{
            "not_json", 200, R"({"security_token": "s3cr3t", )",
            R"(Failed to parse checkin json: {"security_token": "<Redacted>", )",
            ""},
        CheckinReplyCase{
            "member_missing", 200,
            R"({"marlock_id": "4242", "security_token": "s3cr3t"})",
            R"(marlock_id, security_token or version_info missing from checkin: {"marlock_id": "4242", "security_token": "<Redacted>"})",
            ""},
        CheckinReplyCase{
            "member_empty", 200,
            R"({"marlock_id": "", "security_token": "s", "version_info": "v"})",
            R"(marlock_id, security_token or version_info missing from checkin: {"marlock_id": "", "security_token": "<Redacted>", "version_info": "v"})",
            ""},
        CheckinReplyCase{
            "members_of_other_types", 200,
            R"({"marlock_id": [1], "security_token": {"a": 1}, "version_info": null})",
            R"(marlock_id, security_token or version_info missing from checkin: {"marlock_id": [1], "security_token": <Redacted>, "version_info": null})",
            ""},
        CheckinReplyCase{
            "array_document", 200, R"(["4242", "s3cr3t", "v9"])",
            R"(marlock_id, security_token or version_info missing from checkin: ["4242", "s3cr3t", "v9"])",
            ""},
        CheckinReplyCase{
            "number_document", 200, "42",
            "marlock_id, security_token or version_info missing from "
            "checkin: 42",
            ""},
        CheckinReplyCase{
            "null_document", 200, "null",
            "marlock_id, security_token or version_info missing from "
            "checkin: null",
            ""}),
    [](const testing::TestParamInfo<CheckinReplyCase>& info) {
      // gtest accepts only letters, digits and underscores in these names, which every case name
      // keeps to.
      return info.param.name;
    });

// --- Registration ---------------------------------------------------------

struct RegisterReplyCase {
  const char* name;
  int http_code;
  std::string body;
  // The delegate's line, from its function name on; empty on success.
  std::string line;
  std::string token;  // on success
};

void PrintTo(const RegisterReplyCase& c, std::ostream* os) { *os << c.name; }

class RegisterReplyTest
    : public KmqConnectionTest,
      public testing::WithParamInterface<RegisterReplyCase> {};

// With credentials given, request 0 is the registration itself, so its reply alone decides the
// outcome.
TEST_P(RegisterReplyTest, IsJudgedAndLoggedRedacted) {
  const RegisterReplyCase& c = GetParam();
  WtpAuthData partial;
  partial.credentials = TestCredentials();
  Initialize(partial);
  client_.Reply(0, c.http_code, c.body);

  if (c.line.empty()) {
    EXPECT_THAT(events_,
                ElementsAre("initialize SUCCESS 4242 s3cr3t v9 " + c.token));
    EXPECT_EQ(last_auth_data_.token.value(), c.token);
    return;
  }
  // The credentials come back with an empty token.
  EXPECT_THAT(events_,
              ElementsAre("initialize INVALID_ARGUMENT 4242 s3cr3t v9 -"));
  // A failed registration leaves the token unstamped at zero, while the credentials still come
  // back.
  EXPECT_EQ(last_auth_data_.token.creation_time_ms(), 0);
  // The first line, Initialize's "credentials already set" note, is matched by anything; the
  // second is the delegate's, with the token redacted up to the line end.
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre(testing::_, "OnResponseComplete " + c.line));
}

// The reply must be exactly "token=" followed by a non-empty value running to the end of the body.
// Text before it, a line feed or carriage return in the value, an empty value, or an HTTP code
// other than 200 or 201 all fail. "=", spaces and "&" stay part of the token, and a 1 << 20 =
// 1048576 character token is taken whole.
INSTANTIATE_TEST_SUITE_P(
    Replies, RegisterReplyTest,
    testing::Values(
        RegisterReplyCase{"token", 200, "token=abc", "", "abc"},
        RegisterReplyCase{"created", 201, "token=a=b c&d", "", "a=b c&d"},
        RegisterReplyCase{"long_token", 200,
                          "token=" + std::string(1 << 20, 'x'), "",
                          std::string(1 << 20, 'x')},
        RegisterReplyCase{"trailing_line_feed", 200, "token=abc\n",
                          "Failed to get register WTP token from response: "
                          "token=<Redacted>\n",
                          ""},
        RegisterReplyCase{"carriage_return", 200, "token=ab\rc",
                          "Failed to get register WTP token from response: "
                          "token=<Redacted>\rc",
                          ""},
        RegisterReplyCase{"empty_token", 200, "token=",
                          "Failed to get register WTP token from response: "
                          "token=",
                          ""},
        RegisterReplyCase{"token_after_text", 200, "Error=X token=abc",
                          "Failed to get register WTP token from response: "
                          "Error=X token=<Redacted>",
                          ""},
        RegisterReplyCase{"service_error", 200,
                          "Error=PHONE_REGISTRATION_ERROR",
                          "Failed to get register WTP token from response: "
                          "Error=PHONE_REGISTRATION_ERROR",
                          ""},
        RegisterReplyCase{"unauthorized", 401, "token=abc",
                          "Failed to get register WTP token with error code "
                          "401: token=<Redacted>",
                          ""}),
    [](const testing::TestParamInfo<RegisterReplyCase>& info) {
      return info.param.name;
    });

// A registration that fails in transport passes its status on and still hands back the
// credentials, with an empty token.
TEST_F(KmqConnectionTest, RegistrationTransportFailureKeepsCredentials) {
  WtpAuthData partial;
  partial.credentials = TestCredentials();
  Initialize(partial);
  client_.Complete(0, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  EXPECT_THAT(
      events_,
      ElementsAre("initialize UNAVAILABLE_WHILE_OFFLINE 4242 s3cr3t v9 -"));
}

// Once the connection is destroyed, the check-in reply is dropped: no registration is sent, no
// event fires and nothing is logged.
TEST_F(KmqConnectionTest, LateCheckinReplyFindsTheTransportGone) {
  Initialize(WtpAuthData());
  connection_.reset();
  client_.Reply(0, 200, kCheckinReply);
  EXPECT_EQ(client_.size(), 1u);  // no registration
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_THAT(log_.FunctionLines(), IsEmpty());
}

// Four requests are left in flight, one of each kind: registration, downstream connect, ack and
// purge deletion.
TEST_F(KmqConnectionTest, ExchangesReportNothingOnceTheTransportIsGone) {
  WtpAuthData credentials_only;
  credentials_only.credentials = TestCredentials();
  Initialize(credentials_only);  // a registration
  Connect();
  Ack(ReusableAuthData(), "m1");
  PurgeAuthData(ReusableAuthData());  // a deletion
  connection_.reset();

  ASSERT_EQ(client_.size(), 4u);
  for (size_t index = 0; index < client_.size(); ++index) {
    // Each delegate reports itself offline once its owner is gone.
    EXPECT_FALSE(client_.request(index).delegate->IsOnline()) << index;
    // A 503 would otherwise reach the network delegate, as the Ack failure test shows, so the
    // empty calls list proves the replies were dropped.
    client_.Reply(index, 503, "token=abc");
  }
  // Nobody hears of it, and the host's delegates are not asked.
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_THAT(network_.calls(), IsEmpty());
  EXPECT_THAT(metrics_.ids(), IsEmpty());
}

// --- Purge ----------------------------------------------------------------

TEST_F(KmqConnectionTest, PurgeDeletesTheRegistration) {
  // A purge sends the registration body with "&delete=1" appended and reports nothing until it is
  // answered.
  PurgeAuthData(ReusableAuthData());
  ASSERT_EQ(client_.size(), 1u);
  ExpectRegistration(0, absl::StrCat(kRegisterBody, "&delete=1"));
  EXPECT_THAT(events_, IsEmpty());
  client_.Reply(0, 200, "token=abc");
  EXPECT_THAT(events_, ElementsAre("purge SUCCESS"));
}

// The deletion reply is held to the registration rule, so anything other than "token=..." fails
// it.
TEST_F(KmqConnectionTest, PurgeIsJudgedAsARegistration) {
  PurgeAuthData(ReusableAuthData());
  client_.Reply(0, 200, "deleted=4242");
  EXPECT_THAT(events_, ElementsAre("purge INVALID_ARGUMENT"));
  EXPECT_THAT(log_.FunctionLines(),
              ElementsAre("OnResponseComplete Failed to get "
                          "register WTP token from response: "
                          "deleted=4242"));
}

// Without a version info the credentials are incomplete, so there is nothing to delete: success
// comes at once and no request is sent.
TEST_F(KmqConnectionTest, PurgeWithoutCredentialsSucceedsAtOnce) {
  WtpAuthData auth_data = ReusableAuthData();
  auth_data.credentials.clear_version_info();
  PurgeAuthData(auth_data);
  EXPECT_THAT(events_, ElementsAre("purge SUCCESS"));
  EXPECT_EQ(client_.size(), 0u);
}

// --- Reuse ----------------------------------------------------------------

TEST(IsTokenFreshTest, TurnsFalseWhenTheAgeReachesTheTimeToLive) {
  // With creation at 1000000 ms and a 5 s time to live, the token expires at 1005000 ms. It is
  // fresh strictly before that instant, even one nanosecond before. It also stays fresh at times
  // before its creation, such as the epoch.
  const absl::Duration ttl = absl::Seconds(5);
  const absl::Time expiry = absl::FromUnixMillis(1005000);
  EXPECT_TRUE(IsTokenFresh(1000000, ttl, expiry - absl::Milliseconds(1)));
  EXPECT_TRUE(IsTokenFresh(1000000, ttl, expiry - absl::Nanoseconds(1)));
  EXPECT_FALSE(IsTokenFresh(1000000, ttl, expiry));
  EXPECT_FALSE(IsTokenFresh(1000000, ttl, expiry + absl::Hours(1)));
  EXPECT_TRUE(IsTokenFresh(1000000, ttl, absl::FromUnixMillis(0)));
}

TEST_F(KmqConnectionTest, ReusesCompleteAuthDataWithAFreshToken) {
  // Reusable auth data needs all three credentials, a token value, and a token younger than
  // kTokenTtl.
  EXPECT_TRUE(connection_->CanReuseAuthData(ReusableAuthData()));
  EXPECT_FALSE(connection_->CanReuseAuthData(WtpAuthData()));

  // Each removal clears one required field from otherwise reusable data, and any one of them makes
  // the data unusable.
  const std::vector<void (*)(WtpAuthData*)> removals = {
      [](WtpAuthData* a) { a->credentials.clear_client_id(); },
      [](WtpAuthData* a) { a->credentials.clear_security_token(); },
      [](WtpAuthData* a) { a->credentials.clear_version_info(); },
      [](WtpAuthData* a) { a->token.clear_value(); },
  };
  for (const auto remove : removals) {
    WtpAuthData auth_data = ReusableAuthData();
    remove(&auth_data);
    EXPECT_FALSE(connection_->CanReuseAuthData(auth_data));
  }

  // Moving the creation time back by exactly the time to live makes the age equal to it, which is
  // no longer fresh.
  WtpAuthData expired = ReusableAuthData();
  expired.token.set_creation_time_ms(expired.token.creation_time_ms() -
                                     absl::ToInt64Milliseconds(kTokenTtl));
  EXPECT_FALSE(connection_->CanReuseAuthData(expired));
  // One hour short of the time to live is still fresh.
  WtpAuthData ageing = ReusableAuthData();
  ageing.token.set_creation_time_ms(ageing.token.creation_time_ms() -
                                    absl::ToInt64Milliseconds(kTokenTtl) +
                                    absl::ToInt64Milliseconds(absl::Hours(1)));
  EXPECT_TRUE(connection_->CanReuseAuthData(ageing));
}

// --- Connect and Ack requests ----------------------------------------------

TEST_F(KmqConnectionTest, ConnectOpensTheDownstreamRequest) {
  const std::shared_ptr<std::atomic<bool>> cancel = Connect();
  ASSERT_EQ(client_.size(), 1u);
  const RequestContext& context = client_.request(0).context;
  EXPECT_EQ(context.http_method, HttpMethod::GET);
  EXPECT_EQ(context.url, "https://kmq.example/v1alpha1:connectDownstream");
  EXPECT_EQ(context.headers, kConnectionHeaders);
  EXPECT_FALSE(context.has_body_data_sender);
  // -1 stands for no body, matching the GET having no body sender.
  EXPECT_EQ(context.request_body_size, -1);
  EXPECT_EQ(context.max_idle, absl::Seconds(60));
  EXPECT_FALSE(context.short_lived);
  EXPECT_THAT(metrics_.ids(), IsEmpty());

  // The flag returned is the request's.
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(*cancel);
  cancel->store(true);
  // After the flag is set, the client is told to stop at the response code and the error callback
  // gets CANCELLED.
  EXPECT_FALSE(client_.ReportResponseCode(0, 200));
  EXPECT_THAT(events_, ElementsAre("error CANCELLED"));
}

// Both checks are soft: each logs its assertion and records its id in call order, and the requests
// are still sent.
TEST_F(KmqConnectionTest, ConnectAndAckWithUnusableAuthDataFailTheirChecks) {
  Connect(WtpAuthData());
  Ack(WtpAuthData(), "m");
  EXPECT_THAT(metrics_.ids(),
              ElementsAre(check_ids::kmq_connection::kConnectAuthDataReusable,
                          check_ids::kmq_connection::kAckAuthDataReusable));
  EXPECT_THAT(
      log_.FunctionLines(),
      ElementsAre("Connect Assertion failed: CanReuseAuthData(auth_data)",
                  "Ack Assertion failed: CanReuseAuthData(auth_data)"));
  EXPECT_EQ(client_.size(), 2u);  // sent all the same
}

TEST_F(KmqConnectionTest, AckPostsTheSerialisedRequest) {
  const std::string id(125, 'i');
  Ack(ReusableAuthData(), id);
  // The expected body is a short header followed by the id unchanged; the next test shows the same
  // layout for a three-byte id.
  ExpectPost(0, "https://kmq.example/v1alpha1:ack", kConnectionHeaders,
             absl::StrCat("\x0a\x7f\x0a\x7d", id));
  // An empty 200 reply is enough for the ack to succeed.
  client_.Reply(0, 200, "");
  EXPECT_THAT(events_, ElementsAre("ack SUCCESS"));
  EXPECT_THAT(network_.calls(), IsEmpty());
}

TEST_F(KmqConnectionTest, AckBodyOfAShortId) {
  Ack(ReusableAuthData(), "abc");
  EXPECT_EQ(client_.ReadBody(0),
            "\x0a\x05\x0a\x03"
            "abc");
}

TEST_F(KmqConnectionTest, AckFailureIsMappedAndLogged) {
  Ack(ReusableAuthData(), "m");
  // A 503 maps to TEMPORARILY_UNAVAILABLE, is reported to the network delegate with its HTTP code,
  // and is logged with the body as the reply handler's line.
  client_.Reply(0, 503, "try later");
  EXPECT_THAT(events_, ElementsAre("ack TEMPORARILY_UNAVAILABLE"));
  EXPECT_THAT(network_.calls(), ElementsAre("RecordSparrineHttpError(2, 503)"));
  EXPECT_EQ(log_.FunctionLines().back(),
            "OnResponseComplete Ack failure Status::TEMPORARILY_UNAVAILABLE "
            "try later");
}

// A transport failure keeps its own status and is not reported as an HTTP error.
TEST_F(KmqConnectionTest, AckTransportFailureIsPassedOn) {
  Ack(ReusableAuthData(), "m");
  client_.Complete(0, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  EXPECT_THAT(events_, ElementsAre("ack UNAVAILABLE_WHILE_OFFLINE"));
  EXPECT_THAT(network_.calls(), IsEmpty());
}

// The transport is split over several files; each of its lines reads as
// kmq_connection.cc's, under the name of the operation that logged it, the
// check-in completion being a lambda.
TEST_F(KmqConnectionTest, EveryLineIsLoggedAsTheTransportsFile) {
  // Request 0 is a registration, since reusable data holds credentials, and it fails on its reply.
  // Request 1 is a check-in failing with 500. Request 2 is the downstream stream, fed one chunk
  // its processing rejects. Request 3 is an ack refused with 401.
  Initialize(ReusableAuthData());
  client_.Reply(0, 200, "no token");
  Initialize(WtpAuthData());
  client_.Reply(1, 500, "down");
  Connect(WtpAuthData());
  client_.ReportResponseCode(2, 200);
  vantor::rpc::StreamBody stream_body;
  stream_body.add_messages("\x07");
  client_.ReportDataChunk(2, stream_body.SerializeAsString());
  client_.Complete(2, haldo::ds::SUCCESS);
  Ack(WtpAuthData(), "m");
  client_.Reply(3, 401, "denied");

  // Every line, whether from the soft checks, the delegates, the stream processing or the lambda,
  // is attributed to kmq_connection.cc, and the 401 ack maps to AUTH_ERROR.
  EXPECT_THAT(
      SiteLines(log_),
      ElementsAre(
          "kmq_connection.cc:Initialize Assertion failed: "
          "!CanReuseAuthData(partial_auth_data)",
          "kmq_connection.cc:Initialize KmqConnection checkin credentials "
          "already set.",
          "kmq_connection.cc:OnResponseComplete Failed to get register WTP "
          "token from response: no token",
          "kmq_connection.cc:OnResponseComplete Failed to checkin with error "
          "code 500: down",
          "kmq_connection.cc:operator() KmqConnection checkin failure: "
          "Status::INVALID_ARGUMENT",
          "kmq_connection.cc:Connect Assertion failed: "
          "CanReuseAuthData(auth_data)",
          "kmq_connection.cc:ProcessMessage Got stream body: messages: "
          "\"\\007\"",
          "kmq_connection.cc:ProcessMessage Wrong message format, ignoring: "
          "\x07",
          "kmq_connection.cc:OnResponseComplete Got successful response, "
          "draining connection.",
          "kmq_connection.cc:Ack Assertion failed: CanReuseAuthData(auth_data)",
          "kmq_connection.cc:OnResponseComplete Ack failure "
          "Status::AUTH_ERROR denied"));
}

// The format is "checkin <client id>:<security token> <version info>"; empty credentials keep the
// colon and the space.
TEST(CheckinAuthorizationTest, JoinsTheCredentials) {
  EXPECT_EQ(CheckinAuthorization(TestCredentials()), "checkin 4242:s3cr3t v9");
  EXPECT_EQ(CheckinAuthorization(WtpCredentials()), "checkin : ");
}

}  // namespace
}  // namespace pelko::invalidations::internal
