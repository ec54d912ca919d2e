/*
 * Drives a WTP channel through WtpTestHost and checks which requests it sends, which callbacks it
 * runs, what it logs and which metric ids it records. The tests cover the transport chosen by type
 * number and the state machine from kUninitialized through initializing, connecting, connected,
 * disconnecting and purging. They also cover operations that are deferred until a connection has
 * closed, the pacing of message acknowledgements, and how a message's data becomes a topic and
 * version. The fixture collects callback results in vectors. The host's recording HTTP client lets
 * each test complete, reply to or cancel requests by index, in any order it chooses.
 */
#include "invalidations/wtp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/algorithm/container.h"
#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "client/common/http_method.h"
#include "invalidations/check_ids.h"
#include "invalidations/testing/wtp_test_host.h"

namespace pelko::invalidations {
namespace {

using ::haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using State = WTP::State;

namespace ids = check_ids::wtp;

// The stream transport's endpoints: Initialize sends its token request to the subscribe URL,
// Connect sends a GET to the bind URL with ?token=, and each acknowledgement goes to the ack URL.
constexpr char kSubscribeUrl[] =
    "https://kmq.example/stream/kmq/connect/subscribe";
constexpr char kBindUrl[] = "https://kmq.example/stream/kmq/connect/bind";
constexpr char kAckUrl[] = "https://kmq.example/stream/kmq/connect/ack";
// The notification callback reports this data's version one higher, as 42.
constexpr char kVersion41[] = R"({"version": "41"})";

// (status, topic, version) as the notification callback received them.
using Notification = std::tuple<Status, std::string, std::int64_t>;

// Records every initialize, connect and notification callback in order, so tests can check both
// how many calls came and what each one held.
class WtpTest : public testing::Test {
 protected:
  WTP::InitializeCallback OnInitialized() {
    return [this](Status status, const WtpAuthData& auth_data) {
      initialized_.emplace_back(status, auth_data);
    };
  }
  WTP::StatusCallback OnConnectStatus() {
    return [this](Status status) { connect_statuses_.push_back(status); };
  }
  WTP::NotificationCallback OnChange() {
    return
        [this](Status status, const std::string& topic, std::int64_t version) {
          notifications_.emplace_back(status, topic, version);
        };
  }
  // Appends every status to a vector that the caller owns; that vector has to outlive the
  // channel's use of the callback.
  WTP::StatusCallback Record(std::vector<Status>* statuses) {
    return [statuses](Status status) { statuses->push_back(status); };
  }

  // Connects with `token`; returns the index of the connect request.
  std::size_t StartConnect(const std::string& token = "tok") {
    // Taken before Connect, so the result is the index of the bind request that Connect appends.
    const std::size_t index = host_.http().size();
    wtp_->Connect(internal::TokenAuthData(token), OnConnectStatus(),
                  OnChange());
    return index;
  }

  // Connects with `token` and has the service accept.
  std::size_t Connected(const std::string& token = "tok") {
    const std::size_t index = StartConnect(token);
    host_.Accept(index);
    return index;
  }

  // The lines that the channel itself logged.
  std::vector<std::string> WtpLines() const { return host_.LinesOf("wtp.cc"); }

  // Whether request `index` acknowledges `message_id` with the token "tok".
  // Reads the body, which a request serves once.
  bool IsAckOf(std::size_t index, const std::string& message_id) {
    // The expected body quotes the token and the id but leaves message_id unquoted; only an exact
    // match counts.
    return host_.http().request(index).context.url == kAckUrl &&
           host_.http().ReadBody(index) ==
               absl::StrCat("{'token': 'tok',message_id: '", message_id, "'}");
  }

  // host_ is declared before wtp_ because MakeWtp needs a live host; in reverse order of
  // declaration, the channel is destroyed before the host.
  WtpTestHost host_;
  std::unique_ptr<WTP> wtp_ = host_.MakeWtp();
  std::vector<std::pair<Status, WtpAuthData>> initialized_;
  std::vector<Status> connect_statuses_;
  std::vector<Notification> notifications_;
};

// One transport-selection case: the number passed as WtpImplementationType, the log lines from
// construction, and the URL of the first request that Initialize makes.
struct TransportChoice {
  int type;
  std::vector<std::string> lines;
  std::string initialize_url;  // the transport's first request
};

// Names each case in gtest output by its type number.
void PrintTo(const TransportChoice& choice, std::ostream* os) {
  *os << "type " << choice.type;
}

class WtpTransportChoiceTest : public testing::TestWithParam<TransportChoice> {
};

// Construction logs which transport was chosen and records no metric; the first request of
// Initialize shows which transport is really in use.
TEST_P(WtpTransportChoiceTest, NumbersThatNameNoTransportGetTheStream) {
  WtpTestHost host;
  const std::unique_ptr<WTP> wtp =
      host.MakeWtp(static_cast<WtpImplementationType>(GetParam().type));
  EXPECT_THAT(host.LinesOf("wtp.cc"), ElementsAreArray(GetParam().lines));
  EXPECT_THAT(host.metrics().ids(), IsEmpty());

  wtp->Initialize(WtpAuthData(), [](Status, const WtpAuthData&) {});
  ASSERT_EQ(host.http().size(), 1u);
  EXPECT_EQ(host.http().request(0).context.url, GetParam().initialize_url);
}

constexpr char kUnknown[] =
    "WTP implementation unknown, defaulting to KMQ Stream.";
constexpr char kStream[] = "Using KMQ Stream implementation.";

// Only 1 and 2 name a transport; 0, 3 and -1 first log the unknown line and then use the stream,
// like 1.
INSTANTIATE_TEST_SUITE_P(
    Types, WtpTransportChoiceTest,
    testing::Values(TransportChoice{1, {kStream}, kSubscribeUrl},
                    TransportChoice{2,
                                    {"Using KMQ Connection implementation."},
                                    "https://checkin.example/checkin"},
                    TransportChoice{0, {kUnknown, kStream}, kSubscribeUrl},
                    TransportChoice{3, {kUnknown, kStream}, kSubscribeUrl},
                    TransportChoice{-1, {kUnknown, kStream}, kSubscribeUrl}));

// The type 7 names no transport, so the stream is used; a 503 code followed by a timeout
// completion makes two reports.
TEST(WtpConfiguredTypeTest, TimeoutReportCarriesTheTypeAsConfigured) {
  WtpTestHost host;
  const std::unique_ptr<WTP> wtp =
      host.MakeWtp(static_cast<WtpImplementationType>(7));
  std::vector<Status> statuses;
  wtp->Connect(
      internal::TokenAuthData("tok"),
      [&statuses](Status status) { statuses.push_back(status); },
      [](Status, const std::string&, std::int64_t) {});
  // The response code alone ends nothing; the TIMEOUT_EXCEEDED completion then ends the connect
  // attempt.
  host.http().ReportResponseCode(0, 503);
  host.http().Complete(0, haldo::ds::TIMEOUT_EXCEEDED);

  // The transport tags its own reports; the channel uses the configured type.
  EXPECT_THAT(host.network().calls(),
              ElementsAre("RecordSparrineHttpError(1, 503)",
                          "RecordSparrineConnectionTimeout(7)"));
  EXPECT_THAT(statuses, ElementsAre(haldo::ds::TIMEOUT_EXCEEDED));
}

// The token bucket is built after the transport, so its log line comes second; a new channel
// starts in kUninitialized.
TEST_F(WtpTest, BuildsItsTokenBucketAfterTheTransport) {
  EXPECT_THAT(host_.Lines(),
              ElementsAre(kStream,
                          "TokenBucket initialized with max_bucket_size of 1, "
                          "with each request requiring 11.1111 tokens"));
  EXPECT_EQ(wtp_->state(), State::kUninitialized);
}

// The state stays kInitializing until the token request is answered; the answered token then comes
// back in the auth data that the callback receives.
TEST_F(WtpTest, InitializeDeliversTheNewAuthData) {
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  EXPECT_EQ(wtp_->state(), State::kInitializing);
  host_.ReplyWithToken(0, "token-1");

  EXPECT_EQ(wtp_->state(), State::kInitialized);
  ASSERT_EQ(initialized_.size(), 1u);
  EXPECT_EQ(initialized_[0].first, haldo::ds::SUCCESS);
  EXPECT_EQ(initialized_[0].second.token.value(), "token-1");
  EXPECT_THAT(WtpLines(), ElementsAre(kStream, "WTP successfully initiated."));
}

// A failed token request sends the channel back to kUninitialized, and the callback gets empty
// WtpAuthData.
TEST_F(WtpTest, FailedInitializeLeavesTheChannelUninitialized) {
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  host_.http().Complete(0, haldo::ds::NETWORK_TRANSPORT_ERROR);

  EXPECT_EQ(wtp_->state(), State::kUninitialized);
  ASSERT_EQ(initialized_.size(), 1u);
  EXPECT_EQ(initialized_[0].first, haldo::ds::NETWORK_TRANSPORT_ERROR);
  EXPECT_EQ(initialized_[0].second, WtpAuthData());
  EXPECT_THAT(WtpLines(), ElementsAre(kStream,
                                      "WTP initialize failure: "
                                      "Status::NETWORK_TRANSPORT_ERROR"));
}

// Each operation out of order records a metric id but is still done: the second Initialize sends a
// second token request, and the purge succeeds at once and leaves kUninitialized. The third
// Initialize runs from kUninitialized and records nothing; the Connect that follows it records
// kConnectNotInitializing and sends request 3.
TEST_F(WtpTest, OperationsDuringInitializeAreReportedAndCarriedOut) {
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  EXPECT_EQ(host_.http().size(), 2u);

  std::vector<Status> purged;
  wtp_->PurgeAuthData(WtpAuthData(), Record(&purged));
  EXPECT_THAT(purged, ElementsAre(haldo::ds::SUCCESS));
  EXPECT_EQ(wtp_->state(), State::kUninitialized);

  wtp_->Initialize(WtpAuthData(), OnInitialized());
  wtp_->Connect(internal::TokenAuthData("tok"), OnConnectStatus(), OnChange());
  EXPECT_EQ(host_.http().request(3).context.url,
            std::string(kBindUrl) + "?token=tok");

  EXPECT_THAT(host_.metrics().ids(),
              ElementsAre(ids::kInitializeNotInitializing,
                          ids::kPurgeAuthDataNotInitializing,
                          ids::kConnectNotInitializing));
}

// With a client id set the auth data cannot be used here, so Connect fails synchronously with
// AUTH_ERROR, sends no request and records no metric; the state afterwards is kInitialized.
TEST_F(WtpTest, ConnectWithUnusableAuthDataFailsAtOnce) {
  WtpAuthData auth_data = internal::TokenAuthData("tok");
  auth_data.credentials.set_client_id("device");
  wtp_->Connect(auth_data, OnConnectStatus(), OnChange());

  EXPECT_EQ(host_.http().size(), 0u);
  EXPECT_EQ(wtp_->state(), State::kInitialized);
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::AUTH_ERROR));
  EXPECT_THAT(
      WtpLines(),
      ElementsAre(kStream, "WTP connect failure: auth data is not valid",
                  "WTP connection error: Status::AUTH_ERROR"));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

// The token travels in the bind URL's query, yet no log line contains it: the success line is
// followed by a redacted token line.
TEST_F(WtpTest, AcceptedConnectionReportsSuccessOnceWithoutItsToken) {
  const std::size_t index = StartConnect("secret-token");
  EXPECT_EQ(wtp_->state(), State::kConnecting);
  const RecordingHttpClient::Request& request = host_.http().request(index);
  EXPECT_EQ(request.context.http_method, HttpMethod::GET);
  EXPECT_EQ(request.context.url, std::string(kBindUrl) + "?token=secret-token");
  EXPECT_THAT(connect_statuses_, IsEmpty());

  host_.Accept(index);
  EXPECT_EQ(wtp_->state(), State::kConnected);
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::SUCCESS));
  EXPECT_THAT(WtpLines(), ElementsAre(kStream, "WTP successfully connected.",
                                      "WTP token = <Redacted>"));
  for (const std::string& line : host_.Lines()) {
    EXPECT_THAT(line, Not(HasSubstr("secret-token")));
  }
}

// A 401 code leaves the attempt open and silent; the completion that follows reports AUTH_ERROR
// and falls back to kInitialized, with one connect-failure line and one connection-error line.
TEST_F(WtpTest, RefusedConnectionEndsThroughTheErrorCallback) {
  const std::size_t index = StartConnect();
  host_.http().ReportResponseCode(index, 401);
  EXPECT_EQ(wtp_->state(), State::kConnecting);
  EXPECT_THAT(connect_statuses_, IsEmpty());

  host_.http().Complete(index, haldo::ds::SUCCESS);
  EXPECT_EQ(wtp_->state(), State::kInitialized);
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::AUTH_ERROR));
  EXPECT_THAT(WtpLines(),
              ElementsAre(kStream, "WTP connect failure: Status::AUTH_ERROR",
                          "WTP connection error: Status::AUTH_ERROR"));
}

// After a draining record, a SUCCESS completion makes the channel reconnect to the same bind URL;
// the caller is not told SUCCESS again, but later failures still reach it.
TEST_F(WtpTest, DrainedConnectionReconnectsWithoutReportingAgain) {
  const std::size_t first = Connected();
  host_.http().ReportDataChunk(first, DrainingRecord());
  host_.http().Complete(first, haldo::ds::SUCCESS);

  EXPECT_EQ(wtp_->state(), State::kConnecting);
  ASSERT_EQ(host_.http().size(), first + 2);
  const std::size_t second = first + 1;
  EXPECT_EQ(host_.http().request(second).context.url,
            host_.http().request(first).context.url);
  host_.Accept(second);
  EXPECT_EQ(wtp_->state(), State::kConnected);
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::SUCCESS));
  EXPECT_THAT(WtpLines(), ElementsAre(kStream, "WTP successfully connected.",
                                      "WTP token = <Redacted>",
                                      "WTP connection drained, re-connecting",
                                      "WTP successfully connected.",
                                      "WTP token = <Redacted>"));

  // A failure of the new connection reaches the caller as usual.
  host_.http().Complete(second, haldo::ds::NETWORK_TRANSPORT_ERROR);
  EXPECT_THAT(
      connect_statuses_,
      ElementsAre(haldo::ds::SUCCESS, haldo::ds::NETWORK_TRANSPORT_ERROR));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

// The callback copies the network calls at the moment it runs, which proves the timeout was
// reported before the caller heard of it.
TEST_F(WtpTest, ConnectionErrorReportsTimeoutFirstAndDropsWaitingAcks) {
  std::vector<std::string> calls_at_callback;
  wtp_->Connect(
      internal::TokenAuthData("tok"),
      [&](Status status) {
        connect_statuses_.push_back(status);
        calls_at_callback = host_.network().calls();
      },
      OnChange());
  host_.Accept(0);
  // Two messages arrive in one chunk; only A's acknowledgement goes out at once, and B waits its
  // turn.
  host_.http().ReportDataChunk(0, DataRecord("A", "/topics/a", kVersion41) +
                                      DataRecord("B", "/topics/b", kVersion41));
  ASSERT_EQ(host_.http().size(), 2u);
  ASSERT_TRUE(IsAckOf(1, "A"));

  // The timeout ends the connection: state kInitialized, TIMEOUT_EXCEEDED to the caller, and B's
  // waiting acknowledgement is dropped.
  host_.http().Complete(0, haldo::ds::TIMEOUT_EXCEEDED);
  EXPECT_EQ(wtp_->state(), State::kInitialized);
  EXPECT_THAT(connect_statuses_,
              ElementsAre(haldo::ds::SUCCESS, haldo::ds::TIMEOUT_EXCEEDED));
  EXPECT_THAT(calls_at_callback,
              ElementsAre("RecordSparrineConnectionTimeout(1)"));
  EXPECT_EQ(WtpLines().back(),
            "WTP connection error: Status::TIMEOUT_EXCEEDED");

  // A is still reported; B's acknowledgement went with the connection.
  host_.Reply(1, 200);
  EXPECT_THAT(notifications_,
              ElementsAre(Notification{haldo::ds::SUCCESS, "/topics/a", 42}));
  EXPECT_EQ(host_.http().size(), 2u);
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

// While connected, Initialize only raises the cancel flag of the open request and waits in
// kDisconnecting; it sends nothing until the cancelled completion arrives.
TEST_F(WtpTest, InitializeWhileConnectedWaitsForTheDisconnection) {
  Connected();
  wtp_->Initialize(WtpAuthData(), OnInitialized());

  EXPECT_EQ(wtp_->state(), State::kDisconnecting);
  EXPECT_TRUE(host_.http().request(0).delegate->ShouldCancelRequest());
  EXPECT_EQ(host_.http().size(), 1u);
  EXPECT_EQ(WtpLines().back(), "Signaling WTP connection to disconnect");

  // The cancelled completion runs the deferred Initialize, which sends its token request; the
  // closed connection adds no connect status.
  EXPECT_EQ(host_.http().CompleteCancelled(), 1u);
  EXPECT_EQ(wtp_->state(), State::kInitializing);
  ASSERT_EQ(host_.http().size(), 2u);
  EXPECT_EQ(host_.http().request(1).context.url, kSubscribeUrl);
  EXPECT_EQ(WtpLines().back(),
            "WTP connection successfully disconnected, running callback");
  // The closed connection reports nothing.
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::SUCCESS));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

// Initialize and then Connect are both deferred behind one disconnection, but only the later one
// runs: tok-2 is bound, and the Initialize callback never comes.
TEST_F(WtpTest, LatestOperationDeferredBehindADisconnectionRuns) {
  StartConnect();
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  wtp_->Connect(internal::TokenAuthData("tok-2"), OnConnectStatus(),
                OnChange());
  EXPECT_EQ(wtp_->state(), State::kDisconnecting);

  host_.http().CompleteCancelled();
  ASSERT_EQ(host_.http().size(), 2u);
  EXPECT_EQ(host_.http().request(1).context.url,
            std::string(kBindUrl) + "?token=tok-2");
  EXPECT_EQ(wtp_->state(), State::kConnecting);
  host_.Accept(1);
  EXPECT_THAT(initialized_, IsEmpty());
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::SUCCESS));
}

// The response code arrives after the cancel flag is raised, but it neither changes the state, nor
// logs, nor reports a connect status.
TEST_F(WtpTest, ResponseCodeAfterTheDisconnectRequestChangesNothing) {
  StartConnect();
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  const std::size_t lines = host_.Lines().size();

  // A host that delivers the code before it notices the cancel flag.
  host_.http().request(0).delegate->OnResponseCodeReceived(200);
  EXPECT_EQ(wtp_->state(), State::kDisconnecting);
  EXPECT_EQ(host_.Lines().size(), lines);
  EXPECT_THAT(connect_statuses_, IsEmpty());
}

// The purge cancels the waiting subscription at once, before the disconnection ends; the purge
// callback runs only after the cancelled completion, and the state ends in kUninitialized.
TEST_F(WtpTest, PurgeWhileConnectedCancelsSubscriptionsThenDisconnects) {
  Connected();
  std::vector<std::string> events;
  wtp_->Subscribe("access", "subscriber", "team", [&](Status status) {
    // StrCat prints the Status as its number.
    events.push_back(absl::StrCat("subscription ", status));
  });
  wtp_->PurgeAuthData(internal::TokenAuthData("tok"), [&](Status status) {
    events.push_back(absl::StrCat("purge ", status));
  });
  EXPECT_THAT(events, ElementsAre("subscription 8"));
  EXPECT_EQ(wtp_->state(), State::kDisconnecting);

  host_.http().CompleteCancelled();
  EXPECT_THAT(events, ElementsAre("subscription 8", "purge 1"));
  EXPECT_EQ(wtp_->state(), State::kUninitialized);
  EXPECT_THAT(WtpLines(),
              ElementsAre(kStream, "WTP successfully connected.",
                          "WTP token = <Redacted>",
                          "Signaling WTP connection to disconnect",
                          "WTP connection successfully disconnected, "
                          "running callback",
                          "WTP auth data successfully purged."));
  // Neither the grant still on its way nor the closed connection send more.
  host_.executor().RunUntilIdle();
  // Running the executor sends no subscription and no acknowledgement after the purge.
  EXPECT_EQ(host_.http().size(), 1u);
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::SUCCESS));
}

// Destroying the channel leaves the open request's cancel flag unset and runs no subscription,
// notification or connect callback, even while messages and subscriptions still wait.
TEST_F(WtpTest, DestructionCallsNothingBack) {
  Connected();
  host_.http().ReportDataChunk(0, DataRecord("A", "/topics/a", kVersion41) +
                                      DataRecord("B", "/topics/b", kVersion41));
  std::vector<Status> subscriptions;
  wtp_->Subscribe("access", "subscriber", "a", Record(&subscriptions));
  wtp_->Subscribe("access", "subscriber", "b", Record(&subscriptions));
  const std::shared_ptr<std::atomic<bool>> flag =
      host_.http().request(0).delegate->should_cancel_request();

  wtp_.reset();
  host_.executor().RunUntilIdle();
  EXPECT_FALSE(flag->load());
  EXPECT_THAT(subscriptions, IsEmpty());
  EXPECT_THAT(notifications_, IsEmpty());
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::SUCCESS));
}

// A call from another thread still returns its result; it also logs a line that begins with its
// location in wtp.cc.
TEST_F(WtpTest, CallsFromAnotherThreadAreReportedAndCarriedOut) {
  bool reusable = false;
  std::thread([&] {
    reusable = wtp_->CanReuseAuthData(internal::TokenAuthData("tok"));
  }).join();
  EXPECT_TRUE(reusable);
  EXPECT_THAT(host_.Lines().back(), StartsWith("Location: wtp.cc:"));
}

// A SUCCESS completion while disconnecting ends the disconnection instead of reconnecting. It
// records kOnConnectDrainWhileConnected and runs the deferred Initialize.
TEST_F(WtpTest, DrainWhileDisconnectingCompletesTheDisconnection) {
  Connected();
  host_.http().ReportDataChunk(0, DataRecord("A", "/topics/a", kVersion41) +
                                      DataRecord("B", "/topics/b", kVersion41));
  wtp_->Initialize(WtpAuthData(), OnInitialized());
  // The stream ended in order before the host noticed the cancel flag.
  host_.http().request(0).delegate->OnResponseComplete(haldo::ds::SUCCESS);

  // The deferred Initialize runs; nothing reconnects.
  EXPECT_EQ(wtp_->state(), State::kInitializing);
  ASSERT_EQ(host_.http().size(), 3u);  // A's ack, the token request
  EXPECT_EQ(host_.http().request(2).context.url, kSubscribeUrl);
  EXPECT_THAT(host_.metrics().ids(),
              ElementsAre(ids::kOnConnectDrainWhileConnected));
  EXPECT_EQ(WtpLines().back(),
            "WTP connection successfully disconnected, running callback");
  // B's acknowledgement went with the connection.
  host_.Reply(1, 200);
  EXPECT_EQ(host_.http().size(), 3u);
  EXPECT_THAT(connect_statuses_, ElementsAre(haldo::ds::SUCCESS));
}

// The connection transport purges through a request, so a purge can be
// watched while it runs.
WtpAuthData RegisteredAuthData() {
  WtpAuthData auth_data;
  auth_data.credentials.set_client_id("device");
  auth_data.credentials.set_security_token("secret");
  auth_data.credentials.set_version_info("v1");
  auth_data.token.set_value("tok");
  auth_data.token.set_creation_time_ms(absl::ToUnixMillis(absl::Now()));
  return auth_data;
}

// Even when the purge request fails, the channel ends in kUninitialized, and the purge callback
// gets the failure status.
TEST(WtpPurgeTest, FailedPurgeStillLeavesTheChannelUninitialized) {
  WtpTestHost host;
  const std::unique_ptr<WTP> wtp = host.MakeWtp(KMQ_CONNECTION);
  std::vector<Status> purged;
  wtp->PurgeAuthData(RegisteredAuthData(),
                     [&purged](Status status) { purged.push_back(status); });
  EXPECT_EQ(wtp->state(), State::kPurgingAuthData);

  host.http().Complete(0, haldo::ds::AUTH_ERROR);
  EXPECT_EQ(wtp->state(), State::kUninitialized);
  EXPECT_THAT(purged, ElementsAre(haldo::ds::AUTH_ERROR));
  EXPECT_EQ(host.LinesOf("wtp.cc").back(),
            "WTP auth data purging failure: Status::AUTH_ERROR");
}

// One operation attempted while a purge runs, together with the metric id it should record.
struct DuringPurge {
  std::string name;
  std::function<void(WTP&)> operation;
  std::uint32_t id;
};

void PrintTo(const DuringPurge& c, std::ostream* os) { *os << c.name; }

class WtpDuringPurgeTest : public testing::TestWithParam<DuringPurge> {};

// Each operation made during a purge records its own id and sends its own request, two requests in
// all; the state does not fall back to kUninitialized.
TEST_P(WtpDuringPurgeTest, IsReportedAndCarriedOut) {
  WtpTestHost host;
  const std::unique_ptr<WTP> wtp = host.MakeWtp(KMQ_CONNECTION);
  wtp->PurgeAuthData(RegisteredAuthData(), [](Status) {});
  GetParam().operation(*wtp);
  EXPECT_THAT(host.metrics().ids(), ElementsAre(GetParam().id));
  EXPECT_EQ(host.http().size(), 2u);
  EXPECT_NE(wtp->state(), State::kUninitialized);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WtpDuringPurgeTest,
    testing::Values(
        DuringPurge{"Initialize",
                    [](WTP& wtp) {
                      wtp.Initialize(WtpAuthData(),
                                     [](Status, const WtpAuthData&) {});
                    },
                    ids::kInitializeNotPurging},
        DuringPurge{"Connect",
                    [](WTP& wtp) {
                      wtp.Connect(
                          RegisteredAuthData(), [](Status) {},
                          [](Status, const std::string&, std::int64_t) {});
                    },
                    ids::kConnectNotPurging},
        DuringPurge{"PurgeAuthData",
                    [](WTP& wtp) {
                      wtp.PurgeAuthData(RegisteredAuthData(), [](Status) {});
                    },
                    ids::kPurgeAuthDataNotPurging}),
    [](const testing::TestParamInfo<DuringPurge>& info) {
      return info.param.name;
    });

// Acknowledgements.

TEST_F(WtpTest, WaitingAcknowledgementsGoNewestFirst) {
  Connected("tok");
  host_.http().ReportDataChunk(
      0, DataRecord("A", "/topics/a", R"({"version": "10"})") +
             DataRecord("B", "/topics/b", R"({"version": "20"})") +
             DataRecord("C", "/topics/c", R"({"version": "30"})"));
  ASSERT_EQ(host_.http().size(), 2u);
  EXPECT_TRUE(IsAckOf(1, "A"));

  host_.Reply(1, 200);
  ASSERT_EQ(host_.http().size(), 3u);
  EXPECT_TRUE(IsAckOf(2, "C"));
  host_.Reply(2, 200);
  ASSERT_EQ(host_.http().size(), 4u);
  EXPECT_TRUE(IsAckOf(3, "B"));
  host_.Reply(3, 200);

  // Each version is reported one higher: 10 becomes 11, 30 becomes 31 and 20 becomes 21, in the
  // order the acknowledgements finished.
  EXPECT_THAT(notifications_,
              ElementsAre(Notification{haldo::ds::SUCCESS, "/topics/a", 11},
                          Notification{haldo::ds::SUCCESS, "/topics/c", 31},
                          Notification{haldo::ds::SUCCESS, "/topics/b", 21}));
  EXPECT_EQ(host_.http().size(), 4u);
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

// A 503 on A's acknowledgement reports TEMPORARILY_UNAVAILABLE for A and drops B and C unsent.
TEST_F(WtpTest, FailedAcknowledgementDropsTheWaitingOnes) {
  Connected();
  host_.http().ReportDataChunk(0, DataRecord("A", "/topics/a", kVersion41) +
                                      DataRecord("B", "/topics/b", kVersion41) +
                                      DataRecord("C", "/topics/c", kVersion41));
  host_.Reply(1, 503);
  EXPECT_THAT(notifications_,
              ElementsAre(Notification{haldo::ds::TEMPORARILY_UNAVAILABLE,
                                       "/topics/a", 42}));
  EXPECT_EQ(host_.http().size(), 2u);

  // The connection goes on; the next message is acknowledged at once.
  host_.http().ReportDataChunk(0, DataRecord("D", "/topics/d", kVersion41));
  ASSERT_EQ(host_.http().size(), 3u);
  EXPECT_TRUE(IsAckOf(2, "D"));
  host_.http().Complete(2, haldo::ds::NETWORK_TRANSPORT_ERROR);
  EXPECT_EQ(
      notifications_.back(),
      (Notification{haldo::ds::NETWORK_TRANSPORT_ERROR, "/topics/d", 42}));
  EXPECT_EQ(wtp_->state(), State::kConnected);
}

// The notification callback throws on A's topic.
TEST_F(WtpTest, NotificationCallbackThatThrowsLeavesNoAckInFlight) {
  wtp_->Connect(
      internal::TokenAuthData("tok"), OnConnectStatus(),
      [this](Status status, const std::string& topic, std::int64_t version) {
        notifications_.emplace_back(status, topic, version);
        if (topic == "/topics/a")
          throw std::runtime_error("raised by the host");
      });
  host_.Accept(0);
  host_.http().ReportDataChunk(0, DataRecord("A", "/topics/a", kVersion41) +
                                      DataRecord("B", "/topics/b", kVersion41));

  // The error reaches the host's report; the rest of A's handling does not
  // run, so B still waits.
  EXPECT_THROW(host_.Reply(1, 200), std::runtime_error);
  EXPECT_EQ(host_.http().size(), 2u);

  // The next message is acknowledged at once, and B goes after it.
  host_.http().ReportDataChunk(0, DataRecord("C", "/topics/c", kVersion41));
  ASSERT_EQ(host_.http().size(), 3u);
  EXPECT_TRUE(IsAckOf(2, "C"));
  host_.Reply(2, 200);
  ASSERT_EQ(host_.http().size(), 4u);
  EXPECT_TRUE(IsAckOf(3, "B"));
  host_.Reply(3, 200);
  EXPECT_THAT(notifications_,
              ElementsAre(Notification{haldo::ds::SUCCESS, "/topics/a", 42},
                          Notification{haldo::ds::SUCCESS, "/topics/c", 42},
                          Notification{haldo::ds::SUCCESS, "/topics/b", 42}));
}

// A drain and its reconnection keep B waiting: request 2 is the new bind, and B's acknowledgement
// becomes request 3 once A's reply arrives.
TEST_F(WtpTest, WaitingAcknowledgementsSurviveADrain) {
  Connected();
  host_.http().ReportDataChunk(0, DataRecord("A", "/topics/a", kVersion41) +
                                      DataRecord("B", "/topics/b", kVersion41));
  host_.http().Complete(0, haldo::ds::SUCCESS);  // drained
  ASSERT_EQ(host_.http().size(), 3u);            // A's ack, the reconnection
  host_.Reply(1, 200);
  ASSERT_EQ(host_.http().size(), 4u);
  EXPECT_TRUE(IsAckOf(3, "B"));
}

// One message case: the sender and data of the record, the topic and version the callback should
// get, the metric ids expected, and whether the missing-change-log line is expected.
struct MessageCase {
  std::string name;
  std::string from;
  std::string data;  // JSON; empty: no data member
  std::string topic;
  std::int64_t version;
  std::vector<std::uint32_t> ids;
  bool change_log_missing;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class WtpMessageTest : public WtpTest,
                       public testing::WithParamInterface<MessageCase> {};

// Every message is acknowledged and reported with SUCCESS, however its data parses.
TEST_P(WtpMessageTest, IsAcknowledgedAndReported) {
  const MessageCase& message = GetParam();
  Connected();
  host_.http().ReportDataChunk(0, DataRecord("m1", message.from, message.data));
  ASSERT_EQ(host_.http().size(), 2u);
  host_.Reply(1, 200);

  EXPECT_THAT(notifications_,
              ElementsAre(Notification{haldo::ds::SUCCESS, message.topic,
                                       message.version}));
  EXPECT_THAT(host_.metrics().ids(), ElementsAreArray(message.ids));
  // This line is logged exactly when the version could not be read and 0 is reported instead.
  const bool logged_missing = absl::c_linear_search(
      WtpLines(), "Notification didn't contain change log, using 0");
  EXPECT_EQ(logged_missing, message.change_log_missing);
}

// The SYNC_WITH_EMM title, matched only in upper case, turns the topic into
// /topics/private/compliance even when there is no sender. With no sender and no title the topic
// is empty and kOnNotificationTopic is recorded. Missing, empty or [] data records
// kOnNotificationData and reports 0. A version that is not a plain decimal string, or data that is
// not an object, reports 0 without a metric. At the int64 maximum the version is reported
// unchanged rather than one higher.
INSTANTIATE_TEST_SUITE_P(
    Messages, WtpMessageTest,
    testing::Values(
        MessageCase{"Plain",
                    "/topics/a",
                    R"({"version": "41"})",
                    "/topics/a",
                    42,
                    {},
                    false},
        MessageCase{"Compliance",
                    "/topics/a",
                    R"({"title": "SYNC_WITH_EMM", "version": "7"})",
                    "/topics/private/compliance",
                    8,
                    {},
                    false},
        MessageCase{"ComplianceWithoutSender",
                    "",
                    R"({"title": "SYNC_WITH_EMM", "version": "7"})",
                    "/topics/private/compliance",
                    8,
                    {},
                    false},
        MessageCase{"LowerCaseTitle",
                    "/topics/a",
                    R"({"title": "sync_with_emm", "version": "7"})",
                    "/topics/a",
                    8,
                    {},
                    false},
        MessageCase{"NoSender",
                    "",
                    R"({"version": "41"})",
                    "",
                    42,
                    {ids::kOnNotificationTopic},
                    false},
        MessageCase{"NoData",
                    "/topics/a",
                    "",
                    "/topics/a",
                    0,
                    {ids::kOnNotificationData},
                    true},
        MessageCase{"EmptyData",
                    "/topics/a",
                    "{}",
                    "/topics/a",
                    0,
                    {ids::kOnNotificationData},
                    true},
        MessageCase{"BadVersion",
                    "/topics/a",
                    R"({"version": "41a"})",
                    "/topics/a",
                    0,
                    {},
                    true},
        MessageCase{"VersionArray",
                    "/topics/a",
                    R"({"version": ["41"]})",
                    "/topics/a",
                    0,
                    {},
                    true},
        MessageCase{"VersionObject",
                    "/topics/a",
                    R"({"version": {"v": 41}})",
                    "/topics/a",
                    0,
                    {},
                    true},
        MessageCase{"DataText",
                    "/topics/a",
                    R"("SYNC_WITH_EMM")",
                    "/topics/a",
                    0,
                    {},
                    true},
        MessageCase{"DataArray",
                    "/topics/a",
                    R"([{"version": "41"}])",
                    "/topics/a",
                    0,
                    {},
                    true},
        MessageCase{"EmptyDataArray",
                    "/topics/a",
                    "[]",
                    "/topics/a",
                    0,
                    {ids::kOnNotificationData},
                    true},
        MessageCase{"DataNumber", "/topics/a", "41", "/topics/a", 0, {}, true},
        MessageCase{"LargestVersion",
                    "/topics/a",
                    R"({"version": "9223372036854775807"})",
                    "/topics/a",
                    9223372036854775807,
                    {},
                    false}),
    [](const testing::TestParamInfo<MessageCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace pelko::invalidations
