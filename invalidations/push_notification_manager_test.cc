// The connection cycle of the push-notification manager, end to end: the
// host's callbacks in order, the requests the services receive and the
// delays of every retry.

#include "invalidations/push_notification_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/common/metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/check_ids.h"
#include "invalidations/push_notification_manager_options.h"
#include "invalidations/testing/push_notification_manager_fixture.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace ids = check_ids::push_notification_manager;

// The line the policy logs each time a GENERIC_ERROR schedules a retry.
constexpr char kGenericRetry[] =
    "WTP failed with error Status::GENERIC_ERROR, schedule retry";

// `host_`, `service_`, `events_` and `manager_` all come from PushNotificationManagerFixture.
class PushNotificationManagerTest : public PushNotificationManagerFixture {};

// Construction.

// Metrics reports and network calls in one sequence.
class SequenceMetricsDelegate : public MetricsDelegate {
 public:
  // Holds a reference only: the vector must outlive the delegate.
  explicit SequenceMetricsDelegate(std::vector<std::string>& calls)
      : calls_(calls) {}
  void RecordAssertionId(std::uint32_t id) override {
    // Printed in hex with a "0x" prefix, so it compares with the literals below.
    calls_.push_back(absl::StrCat("0x", absl::Hex(id)));
  }

 private:
  std::vector<std::string>& calls_;
};

class SequenceNetworkDelegate : public RecordingNetworkDelegate {
 public:
  explicit SequenceNetworkDelegate(std::vector<std::string>& calls)
      : calls_(calls) {}
  // Each override records its call, then forwards, so the recording delegate's behaviour is
  // unchanged.
  bool IsOnline() override {
    calls_.push_back("IsOnline");
    return RecordingNetworkDelegate::IsOnline();
  }
  void ListenForNetworkStatusChange(
      const std::function<void(bool)>& callback) override {
    calls_.push_back("ListenForNetworkStatusChange");
    RecordingNetworkDelegate::ListenForNetworkStatusChange(callback);
  }

 private:
  std::vector<std::string>& calls_;
};

TEST(PushNotificationManagerConstructionTest,
     DefaultOptionsReportTheBackoffThenReadTheNetwork) {
  WtpTestHost host;
  std::vector<std::string> calls;
  SequenceMetricsDelegate metrics(calls);
  SequenceNetworkDelegate network(calls);
  const PushNotificationManager manager(PushNotificationManagerOptions(),
                                        &network, &metrics, &host.executor(),
                                        &host.http());

  // The metrics reports all come before the network is consulted: first IsOnline, then the
  // listener registration.
  EXPECT_THAT(calls, ElementsAre("0x58daf398", "0x8fe7dae5", "0x8bcac493",
                                 "IsOnline", "ListenForNetworkStatusChange"));
  EXPECT_THAT(
      host.LinesOf("push_notification_manager.cc"),
      ElementsAre("Assertion failed: options.exponential_backoff_start != "
                  "absl::ZeroDuration()",
                  "Assertion failed: options.exponential_backoff_limit != "
                  "absl::ZeroDuration()",
                  "Assertion failed: options.exponential_backoff_multiplier"));
  // Constructing the manager alone sends no HTTP request.
  EXPECT_EQ(host.http().size(), 0u);
}

TEST_F(PushNotificationManagerTest, MissingAddressesAreReportedFirst) {
  PushNotificationManagerOptions options;
  // Default options apart from these fields: the two address reports precede the three reports
  // that default options always give.
  options.wtp_implementation_type = KMQ_CONNECTION;
  options.wtp_authorized_entity.clear();
  options.kmq_stream_base_uri.clear();
  manager_ = MakeManager(options);

  EXPECT_THAT(
      host_.metrics().ids(),
      ElementsAre(ids::kAuthorizedEntityGiven, ids::kKmqStreamBaseUriGiven,
                  ids::kBackoffStartNotZero, ids::kBackoffLimitNotZero,
                  ids::kBackoffMultiplierNotZero));
}

struct NetworkAtConstruction {
  const char* name;
  bool is_online;  // IsOnline's answer
  // What the listener tells the manager when it is registered.
  RecordingNetworkDelegate::InitialReport listener_report;
  bool online;  // the manager's view afterwards
};

void PrintTo(const NetworkAtConstruction& c, std::ostream* os) {
  *os << c.name;
}

class PushNotificationManagerNetworkTest
    : public PushNotificationManagerFixture,
      public testing::WithParamInterface<NetworkAtConstruction> {};

TEST_P(PushNotificationManagerNetworkTest, ListenerHasTheLastWord) {
  host_.network().set_online(GetParam().is_online);
  host_.network().set_initial_report(GetParam().listener_report);
  // The fixture's manager was built before these settings; rebuilding it makes construction see
  // them.
  manager_.reset();
  manager_ = MakeManager();
  Start(WtpAuthData());
  // Online, the retry is posted on the executor (one task pending). Offline, the tracker holds it
  // and nothing is pending.
  service_.Fail(Exchange::kToken, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);

  // Online, the retry waits for its delay; offline, for the network.
  EXPECT_EQ(host_.executor().pending(), GetParam().online ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    States, PushNotificationManagerNetworkTest,
    testing::Values(
        NetworkAtConstruction{
            "Online", true,
            RecordingNetworkDelegate::InitialReport::kOnlineState, true},
        NetworkAtConstruction{
            "Offline", false,
            RecordingNetworkDelegate::InitialReport::kOnlineState, false},
        NetworkAtConstruction{"ListenerSaysOnline", false,
                              RecordingNetworkDelegate::InitialReport::kOnline,
                              true},
        NetworkAtConstruction{"ListenerSaysOffline", true,
                              RecordingNetworkDelegate::InitialReport::kOffline,
                              false},
        NetworkAtConstruction{"ListenerSilent", false,
                              RecordingNetworkDelegate::InitialReport::kNothing,
                              false}),
    [](const testing::TestParamInfo<NetworkAtConstruction>& info) {
      // The case name becomes the test's suffix.
      return info.param.name;
    });

// The connection cycle.

TEST_F(PushNotificationManagerTest, InitializesThenConnectsAndReports) {
  // Empty auth data makes the manager request a token before connecting.
  Start(WtpAuthData());
  EXPECT_THAT(service_.Requests(), ElementsAre("token"));
  service_.GrantToken("token-1");
  EXPECT_THAT(host_.LinesOf("push_notification_manager.cc"),
              ElementsAre("Successfully initialized PushNotificationManager."));
  EXPECT_THAT(service_.Requests(), ElementsAre("token", "connect token-1"));

  service_.AcceptConnection();
  // The host receives the delivered number plus one: 41 arrives as 42, as 10 and 20 do below.
  service_.Deliver("m1", "/topics/a", 41);
  service_.Reply(Exchange::kAck, 200);

  EXPECT_THAT(events_, ElementsAre("connection SUCCESS token-1",
                                   "notification /topics/a 42"));
  EXPECT_THAT(service_.Requests(),
              ElementsAre("token", "connect token-1", "ack m1"));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
  // Nothing is left scheduled after a clean cycle.
  EXPECT_EQ(host_.executor().pending(), 0u);
}

TEST_F(PushNotificationManagerTest, ReusableAuthDataConnectAtOnce) {
  // Stored auth data skips the token request and connects at once.
  Start(StreamAuthData("stored"));
  EXPECT_THAT(host_.LinesOf("push_notification_manager.cc"),
              ElementsAre("Reusing WTP auth_data"));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));
}

TEST_F(PushNotificationManagerTest, HostHearsAFailedConnectionBeforeTheRetry) {
  Start(StreamAuthData());
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);
  // The host's connection callback runs within the failing call, before the retry runs.
  EXPECT_THAT(events_, ElementsAre("connection GENERIC_ERROR stored"));
  EXPECT_THAT(PolicyLines(), ElementsAre(kGenericRetry));

  host_.executor().RunUntilIdle();
  EXPECT_THAT(host_.executor().delays(), ElementsAre(absl::Seconds(1)));
  EXPECT_THAT(service_.Requests(),
              ElementsAre("connect stored", "connect stored"));
}

TEST_F(PushNotificationManagerTest, RetryLimitEndsTheCycle) {
  // With a limit of 2, the first two failures retry after 1 s and 2 s, and the third stops. The
  // host hears each failed connection and then the final failure.
  Start(StreamAuthData(), /*max_retries=*/2);
  for (int attempt = 0; attempt < 3; ++attempt) {
    service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);
    host_.executor().RunUntilIdle();
  }

  EXPECT_THAT(events_, ElementsAre("connection GENERIC_ERROR stored",
                                   "connection GENERIC_ERROR stored",
                                   "connection GENERIC_ERROR stored",
                                   "failure GENERIC_ERROR"));
  EXPECT_THAT(host_.executor().delays(),
              ElementsAre(absl::Seconds(1), absl::Seconds(2)));
  EXPECT_THAT(PolicyLines(),
              ElementsAre(kGenericRetry, kGenericRetry,
                          "WTP failed with error Status::GENERIC_ERROR and "
                          "exceeded maximum number of retries (2), stop"));
  EXPECT_EQ(service_.Requests().size(), 3u);
}

TEST_F(PushNotificationManagerTest, DelaysGrowUpToTheLimitWithoutOne) {
  // -1 never stops. The delay doubles until the fixture's 10 s cap: 8 s doubled becomes 10 s.
  Start(StreamAuthData(), /*max_retries=*/-1);
  for (int attempt = 0; attempt < 6; ++attempt) {
    service_.Fail(Exchange::kConnect, haldo::ds::TEMPORARILY_UNAVAILABLE);
    host_.executor().RunUntilIdle();
  }
  EXPECT_THAT(
      host_.executor().delays(),
      ElementsAre(absl::Seconds(1), absl::Seconds(2), absl::Seconds(4),
                  absl::Seconds(8), absl::Seconds(10), absl::Seconds(10)));
  EXPECT_THAT(events_, Each(StartsWith("connection ")));
}

TEST_F(PushNotificationManagerTest, FailedInitializationIsRetried) {
  Start(WtpAuthData(), /*max_retries=*/1);
  // An HTTP 500 on the token request is logged as INVALID_ARGUMENT and retried after 1 s; the
  // second token request succeeds.
  service_.Reply(Exchange::kToken, 500);
  host_.executor().RunUntilIdle();
  service_.GrantToken("token-1");

  EXPECT_THAT(service_.Requests(),
              ElementsAre("token", "token", "connect token-1"));
  EXPECT_THAT(host_.executor().delays(), ElementsAre(absl::Seconds(1)));
  EXPECT_THAT(PolicyLines(),
              ElementsAre("WTP failed with error Status::INVALID_ARGUMENT, "
                          "schedule retry"));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

TEST_F(PushNotificationManagerTest, NoRetriesEndTheCycleAtTheFirstFailure) {
  Start(WtpAuthData(), /*max_retries=*/0);
  // A failure during initialization reaches only the failure callback, with no connection event.
  // Limit 0 stops at once.
  service_.Fail(Exchange::kToken, haldo::ds::NETWORK_TRANSPORT_ERROR);

  EXPECT_THAT(events_, ElementsAre("failure NETWORK_TRANSPORT_ERROR"));
  EXPECT_THAT(PolicyLines(),
              ElementsAre("WTP failed with error "
                          "Status::NETWORK_TRANSPORT_ERROR and exceeded "
                          "maximum number of retries (0), stop"));
  EXPECT_EQ(host_.executor().pending(), 0u);
}

TEST_F(PushNotificationManagerTest, ConnectionSuccessResetsCountAndDelay) {
  // The success after the first retry resets both count and delay. The later failure is therefore
  // retried at 1 s instead of stopping under the limit of 1.
  Start(StreamAuthData(), /*max_retries=*/1);
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);
  host_.executor().RunUntilIdle();
  service_.AcceptConnection();
  // The standing connection breaks: a first failure again.
  service_.Fail(Exchange::kConnect, haldo::ds::NETWORK_TRANSPORT_ERROR);

  EXPECT_THAT(events_,
              ElementsAre("connection GENERIC_ERROR stored",
                          "connection SUCCESS stored",
                          "connection NETWORK_TRANSPORT_ERROR stored"));
  EXPECT_THAT(host_.executor().delays(),
              ElementsAre(absl::Seconds(1), absl::Seconds(1)));
}

TEST_F(PushNotificationManagerTest, AcknowledgementsCountLikeConnections) {
  Start(StreamAuthData(), /*max_retries=*/1);
  service_.AcceptConnection();
  service_.Deliver("a", "/topics/a", 10);
  // A failed acknowledgement still reports its message, then schedules a
  // reconnection.
  service_.Reply(Exchange::kAck, 503);
  EXPECT_EQ(host_.executor().pending(), 1u);

  // A successful one, meanwhile, resets the count and the delay.
  service_.Deliver("b", "/topics/b", 20);
  service_.Reply(Exchange::kAck, 200);
  host_.executor().RunUntilIdle();
  // The reconnect posted for the failed ack has run. This failure is then a first one at 1 s,
  // because the successful ack reset count and delay.
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);

  EXPECT_THAT(events_, ElementsAre("connection SUCCESS stored",
                                   "notification /topics/a 11",
                                   "notification /topics/b 21",
                                   "connection GENERIC_ERROR stored"));
  EXPECT_THAT(host_.executor().delays(),
              ElementsAre(absl::Seconds(1), absl::Seconds(1)));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored", "ack a",
                                               "ack b", "connect stored"));
}

TEST_F(PushNotificationManagerTest, DrainReconnectsWithoutTellingTheHost) {
  Start(StreamAuthData(), /*max_retries=*/0);
  service_.AcceptConnection();
  // A drain reconnects at once: no host event, no delay, nothing counted against the limit of 0.
  service_.Drain();
  service_.AcceptConnection();

  EXPECT_THAT(events_, ElementsAre("connection SUCCESS stored"));
  EXPECT_THAT(service_.Requests(),
              ElementsAre("connect stored", "connect stored"));
  EXPECT_EQ(host_.executor().pending(), 0u);
}

TEST_F(PushNotificationManagerTest, CancelledEndsTheCycle) {
  Start(StreamAuthData(), /*max_retries=*/1);
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);
  host_.executor().RunUntilIdle();
  // CANCELLED ends the cycle though a retry remains under the limit, and logs no policy line.
  service_.Fail(Exchange::kConnect, haldo::ds::CANCELLED);

  EXPECT_THAT(events_,
              ElementsAre("connection GENERIC_ERROR stored",
                          "connection CANCELLED stored", "failure CANCELLED"));
  EXPECT_EQ(host_.executor().pending(), 0u);
  EXPECT_THAT(PolicyLines(), ElementsAre(kGenericRetry));
}

TEST_F(PushNotificationManagerTest, AuthErrorOfTheConnectionKeepsCredentials) {
  manager_ = MakeManager(TestOptions(KMQ_CONNECTION));
  Start(ConnectionAuthData("stored"));
  // A 401 on connect is reported as AUTH_ERROR with the stored data. The manager then registers
  // again without a check-in.
  service_.Reply(Exchange::kConnect, 401);

  // The token goes, the credentials stay: no new check-in.
  EXPECT_THAT(events_, ElementsAre("connection AUTH_ERROR stored"));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect", "register 4242"));
  service_.GrantRegistration("fresh");
  service_.AcceptConnection();
  EXPECT_THAT(events_, ElementsAre("connection AUTH_ERROR stored",
                                   "connection SUCCESS fresh"));
}

TEST_F(PushNotificationManagerTest, InitializationAuthErrorStartsAfreshOnce) {
  manager_ = MakeManager(TestOptions(KMQ_CONNECTION));
  Start(ConnectionAuthData(/*token=*/""));
  // The registration is refused: the credentials may be stale.
  service_.Fail(Exchange::kRegistration, haldo::ds::AUTH_ERROR);
  // Refused registration leads to one check-in, with no host event yet.
  EXPECT_THAT(service_.Requests(), ElementsAre("register 4242", "checkin"));
  EXPECT_THAT(events_, IsEmpty());

  // From nothing, nothing is left to try.
  service_.Fail(Exchange::kCheckin, haldo::ds::AUTH_ERROR);
  EXPECT_THAT(events_, ElementsAre("failure AUTH_ERROR"));
  EXPECT_EQ(host_.executor().pending(), 0u);
}

// Waiting for the network.

TEST_F(PushNotificationManagerTest, OfflineRetryRunsWhenTheNetworkReturns) {
  Start(StreamAuthData(), /*max_retries=*/0);
  // Offline before the failure, so the retry goes to the tracker; a second offline report changes
  // nothing.
  host_.network().NotifyNetworkStatusChange(false);
  service_.Fail(Exchange::kConnect, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  host_.network().NotifyNetworkStatusChange(false);
  EXPECT_EQ(host_.executor().pending(), 0u);
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));

  // Inside the listener call, and never counted against the limit of 0.
  host_.network().NotifyNetworkStatusChange(true);
  EXPECT_THAT(service_.Requests(),
              ElementsAre("connect stored", "connect stored"));
  EXPECT_THAT(events_,
              ElementsAre("connection UNAVAILABLE_WHILE_OFFLINE stored"));
  EXPECT_THAT(host_.executor().delays(), IsEmpty());
  EXPECT_THAT(PolicyLines(), IsEmpty());
}

// Start and Restart.

TEST_F(PushNotificationManagerTest, RestartClosesSilentlyAndStartsAfresh) {
  Start(StreamAuthData("stored"));
  service_.AcceptConnection();
  // Restart drops the connection without a host event and discards the stored data, so it asks for
  // a new token.
  manager_->Restart();
  service_.GrantToken("token-2");
  service_.AcceptConnection();

  EXPECT_THAT(events_, ElementsAre("connection SUCCESS stored",
                                   "connection SUCCESS token-2"));
  EXPECT_THAT(service_.Requests(),
              ElementsAre("connect stored", "token", "connect token-2"));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

TEST_F(PushNotificationManagerTest, SecondStartReplacesCallbacksKeepsCount) {
  Start(StreamAuthData(), /*max_retries=*/5);
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);

  std::vector<std::string> second;
  // This second Start comes while the first failure's retry is pending. The failure count carries
  // over to it.
  manager_->Start(
      StreamAuthData("again"), /*max_retries=*/1,
      [&second](haldo::ds::Status status, const WtpAuthData&) {
        second.push_back("connection " + Name(status));
      },
      [](const std::string&, std::int64_t) {},
      [&second](haldo::ds::Status status) {
        second.push_back("failure " + Name(status));
      });
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);

  // Passing callbacks to the second Start records these two ids.
  EXPECT_THAT(host_.metrics().ids(),
              ElementsAre(ids::kStartWithoutConnectionCallback,
                          ids::kStartWithoutNotificationCallback));
  // The first Start's callbacks hear nothing after their replacement.
  EXPECT_THAT(events_, ElementsAre("connection GENERIC_ERROR stored"));
  // One failure was already counted: the limit of 1 is reached.
  EXPECT_THAT(second,
              ElementsAre("connection GENERIC_ERROR", "failure GENERIC_ERROR"));
}

TEST_F(PushNotificationManagerTest, EmptyCallbacksAreReportedNeverCalled) {
  // Null callbacks are recorded by these two ids. The manager still runs the cycle, with nothing
  // to call.
  manager_->Start(StreamAuthData(), /*max_retries=*/-1, nullptr, nullptr,
                  nullptr);
  EXPECT_THAT(host_.metrics().ids(),
              ElementsAre(ids::kStartConnectionCallbackGiven,
                          ids::kStartNotificationCallbackGiven));

  service_.AcceptConnection();
  service_.Deliver("m1", "/topics/a", 1);
  service_.Reply(Exchange::kAck, 200);
  // CANCELLED would run the failure callback; with none given, the run simply ends.
  service_.Fail(Exchange::kConnect, haldo::ds::CANCELLED);
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored", "ack m1"));
}

TEST_F(PushNotificationManagerTest, RestartBeforeStartStopsAtFirstFailure) {
  // Restart before any Start records these ids. It then runs with a limit of 0, so the first
  // failure stops.
  manager_->Restart();
  EXPECT_THAT(host_.metrics().ids(),
              ElementsAre(ids::kRestartWithConnectionCallback,
                          ids::kRestartWithNotificationCallback));
  service_.Fail(Exchange::kToken, haldo::ds::GENERIC_ERROR);

  EXPECT_THAT(PolicyLines(),
              ElementsAre("WTP failed with error Status::GENERIC_ERROR and "
                          "exceeded maximum number of retries (0), stop"));
  EXPECT_EQ(host_.executor().pending(), 0u);
}

TEST_F(PushNotificationManagerTest, CallFromAnotherThreadIsReportedAndDone) {
  // Start on another thread is reported by the thread checker with a location in the manager's
  // file, yet the call still connects.
  std::thread other([this] { Start(StreamAuthData()); });
  other.join();

  EXPECT_THAT(host_.LinesOf("thread_checker.cc"),
              Contains(StartsWith("Location: push_notification_manager.cc:")));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));
}

}  // namespace
}  // namespace pelko::invalidations
