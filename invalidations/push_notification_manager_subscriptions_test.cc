// Topic subscriptions and the credential purge of the push-notification
// manager, end to end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "invalidations/check_ids.h"
#include "invalidations/push_notification_manager.h"
#include "invalidations/testing/push_notification_manager_fixture.h"

namespace pelko::invalidations {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace ids = check_ids::push_notification_manager;

// Fixture for single-operation tests; the helper issues one SubscribeToMyHaldo whose result is
// noted as "subscribed <status>".
class PushNotificationManagerSubscriptionTest
    : public PushNotificationManagerFixture {
 protected:
  void SubscribeToMyHaldo() {
    manager_->SubscribeToMyHaldo("access", "subscriber", Note("subscribed"));
  }
};

TEST_F(PushNotificationManagerSubscriptionTest, RetriedUntilItSucceeds) {
  SubscribeToMyHaldo();
  // Three 429 replies, each followed by a scheduled retry; the fourth attempt gets a 200.
  for (int attempt = 0; attempt < 3; ++attempt) {
    host_.executor().RunUntilIdle();  // tokens, then the request
    service_.Reply(Exchange::kSubscribe, 429);
  }
  host_.executor().RunUntilIdle();
  service_.Reply(Exchange::kSubscribe, 200, "{}");

  EXPECT_THAT(events_, ElementsAre("subscribed SUCCESS"));
  EXPECT_THAT(service_.Requests(),
              ElementsAre("subscribe Haldo", "subscribe Haldo",
                          "subscribe Haldo", "subscribe Haldo"));
  // Each retry waits twice as long as the one before it: 1000, then 2000, then 4000 ms.
  EXPECT_THAT(ScheduledRetries(),
              ElementsAre("Scheduling HandleStatus with delay 1000 (ms)",
                          "Scheduling HandleStatus with delay 2000 (ms)",
                          "Scheduling HandleStatus with delay 4000 (ms)"));
  const std::string retry =
      "WTP failed with error Status::TEMPORARILY_UNAVAILABLE, schedule retry";
  // A 429 is logged as TEMPORARILY_UNAVAILABLE, once per retry.
  EXPECT_THAT(PolicyLines(), ElementsAre(retry, retry, retry));
}

using SubscriptionCall = std::function<void(
    PushNotificationManager&, const std::string& access_token,
    const std::string& subscriber_token, const std::string& team_haldo_id,
    const PushNotificationManager::StatusCallback&)>;

// One row of the parameterised suite. It holds how to call the operation, which scripted exchange
// answers it, and what the service should record.
struct SubscriptionOperation {
  const char* name;
  SubscriptionCall call;
  // The exchange the test replies on to complete the call.
  ScriptedMessagingService::Exchange exchange;
  std::string request;               // with the shared space "42"
  std::string request_without_id;    // with an empty identifier
  std::vector<std::uint32_t> empty;  // the checks that empty values fail
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const SubscriptionOperation& operation, std::ostream* os) {
  *os << operation.name;
}

class PushNotificationManagerOperationTest
    : public PushNotificationManagerFixture,
      public testing::WithParamInterface<SubscriptionOperation> {};

TEST_P(PushNotificationManagerOperationTest, SendsTheRequestAndReports) {
  // Every operation gets the same arguments; the SubscribeToMyHaldo row drops the identifier.
  GetParam().call(*manager_, "access", "subscriber", "42", Note("done"));
  host_.executor().RunUntilIdle();
  // A 200 with an empty JSON object completes the operation.
  service_.Reply(GetParam().exchange, 200, "{}");

  EXPECT_THAT(service_.Requests(), ElementsAre(GetParam().request));
  EXPECT_THAT(events_, ElementsAre("done SUCCESS"));
  // Non-empty arguments fail no check, so no metric ID is recorded.
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

TEST_P(PushNotificationManagerOperationTest, EmptyValuesGoOutReported) {
  // All three values are empty. The operation still sends its request without an identifier and
  // records each failing check.
  GetParam().call(*manager_, "", "", "", Note("done"));
  EXPECT_THAT(host_.metrics().ids(), ElementsAreArray(GetParam().empty));
  host_.executor().RunUntilIdle();
  EXPECT_THAT(service_.Requests(), ElementsAre(GetParam().request_without_id));

  // The retry is the whole operation again, checks included.
  service_.Reply(GetParam().exchange, 503);
  host_.executor().RunUntilIdle();
  // For SubscribeToMyHaldo, for example, the two token checks become four IDs: access, subscriber,
  // access, subscriber.
  std::vector<std::uint32_t> twice = GetParam().empty;
  twice.insert(twice.end(), GetParam().empty.begin(), GetParam().empty.end());
  EXPECT_THAT(host_.metrics().ids(), ElementsAreArray(twice));
  EXPECT_THAT(service_.Requests(), ElementsAre(GetParam().request_without_id,
                                               GetParam().request_without_id));
  // The retried request has no reply yet, so the callback has not run.
  EXPECT_THAT(events_, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PushNotificationManagerOperationTest,
    testing::Values(
        SubscriptionOperation{
            "SubscribeToMyHaldo",
            [](PushNotificationManager& manager, const std::string& access,
               const std::string& subscriber, const std::string&,
               const PushNotificationManager::StatusCallback& callback) {
              manager.SubscribeToMyHaldo(access, subscriber, callback);
            },
            ScriptedMessagingService::Exchange::kSubscribe,
            "subscribe Haldo",
            "subscribe Haldo",
            {ids::kSubscribeToMyHaldoAccessToken,
             ids::kSubscribeToMyHaldoSubscriberToken}},
        SubscriptionOperation{
            "SubscribeToTeamHaldo",
            [](PushNotificationManager& manager, const std::string& access,
               const std::string& subscriber, const std::string& team_id,
               const PushNotificationManager::StatusCallback& callback) {
              manager.SubscribeToTeamHaldo(access, subscriber, team_id,
                                           callback);
            },
            ScriptedMessagingService::Exchange::kSubscribe,
            "subscribe team-haldo-42",
            "subscribe team-haldo-",
            {ids::kSubscribeToTeamHaldoAccessToken,
             ids::kSubscribeToTeamHaldoSubscriberToken,
             ids::kSubscribeToTeamHaldoTeamId}},
        SubscriptionOperation{
            "UnsubscribeFromTeamHaldo",
            [](PushNotificationManager& manager, const std::string& access,
               const std::string& subscriber, const std::string& team_id,
               const PushNotificationManager::StatusCallback& callback) {
              manager.UnsubscribeFromTeamHaldo(access, subscriber, team_id,
                                               callback);
            },
            ScriptedMessagingService::Exchange::kUnsubscribe,
            "unsubscribe team-haldo-42",
            "unsubscribe team-haldo-",
            {ids::kUnsubscribeFromTeamHaldoAccessToken,
             ids::kUnsubscribeFromTeamHaldoSubscriberToken,
             ids::kUnsubscribeFromTeamHaldoTeamId}}),
    [](const testing::TestParamInfo<SubscriptionOperation>& info) {
      // Names each instance after its operation, e.g.
      // Operations/PushNotificationManagerOperationTest.SendsTheRequestAndReports/SubscribeToMyHaldo.
      return info.param.name;
    });

TEST_F(PushNotificationManagerSubscriptionTest, RefusalIsNotRetried) {
  SubscribeToMyHaldo();
  host_.executor().RunUntilIdle();
  // A 401 is a refusal: it is reported at once as AUTH_ERROR, with no retry scheduled.
  service_.Reply(Exchange::kSubscribe, 401);
  host_.executor().RunUntilIdle();

  EXPECT_THAT(events_, ElementsAre("subscribed AUTH_ERROR"));
  EXPECT_THAT(service_.Requests(), ElementsAre("subscribe Haldo"));
  EXPECT_THAT(ScheduledRetries(), IsEmpty());
}

TEST_F(PushNotificationManagerSubscriptionTest, RestartCancelsAWaitingOne) {
  Start(StreamAuthData());
  SubscribeToMyHaldo();
  // Restart cancels the waiting subscription; the only request that follows is the token fetch.
  manager_->Restart();
  host_.executor().RunUntilIdle();

  EXPECT_THAT(events_, ElementsAre("subscribed CANCELLED"));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored", "token"));
  EXPECT_THAT(ScheduledRetries(), IsEmpty());
}

TEST_F(PushNotificationManagerSubscriptionTest, SuccessResetsTheSharedDelay) {
  SubscribeToMyHaldo();
  host_.executor().RunUntilIdle();  // the request stays open
  Start(StreamAuthData());
  for (int attempt = 0; attempt < 3; ++attempt) {
    // From the second attempt on, the retry must run from the executor before it can fail again.
    if (attempt > 0) host_.executor().RunUntilIdle();
    service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);
  }
  // The subscription's success resets the delay that it shares with the connection's retries.
  service_.Reply(Exchange::kSubscribe, 200, "{}");
  host_.executor().RunUntilIdle();
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);

  // The connection's next retry waits the initial delay again.
  EXPECT_THAT(ScheduledRetries(),
              ElementsAre("Scheduling HandleStatus with delay 1000 (ms)",
                          "Scheduling HandleStatus with delay 2000 (ms)",
                          "Scheduling HandleStatus with delay 4000 (ms)",
                          "Scheduling HandleStatus with delay 1000 (ms)"));
}

TEST_F(PushNotificationManagerSubscriptionTest,
       RetriesWaitingForTheNetworkRunInQueueingOrder) {
  SubscribeToMyHaldo();
  host_.executor().RunUntilIdle();
  Start(WtpAuthData());
  host_.network().NotifyNetworkStatusChange(false);
  // Both fail while offline, so neither goes onto the executor; they wait for the network in this
  // order.
  service_.Fail(Exchange::kSubscribe, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  service_.Fail(Exchange::kToken, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  EXPECT_EQ(host_.executor().pending(), 0u);

  // The subscription goes first and waits for its tokens; the
  // initialisation after it cancels it.
  host_.network().NotifyNetworkStatusChange(true);
  EXPECT_THAT(events_, ElementsAre("subscribed CANCELLED"));
  // The first subscription, then the subscription retry's token fetch, then the initialisation's
  // token fetch.
  EXPECT_THAT(service_.Requests(),
              ElementsAre("subscribe Haldo", "token", "token"));
}

TEST_F(PushNotificationManagerSubscriptionTest,
       RaisingRetryLeavesThoseBehindItToRun) {
  SubscribeToMyHaldo();
  host_.executor().RunUntilIdle();
  Start(WtpAuthData());
  host_.network().NotifyNetworkStatusChange(false);
  // The token failure is queued first this time, so the initialisation's retry runs ahead of the
  // subscription's.
  service_.Fail(Exchange::kToken, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  service_.Fail(Exchange::kSubscribe, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  // Waits for its tokens, so the initialisation cancels it; its host
  // callback raises.
  manager_->SubscribeToTeamHaldo(
      "access", "subscriber", "1",
      [](haldo::ds::Status) { throw std::runtime_error("host error"); });

  // The initialisation raises; the subscription's retry still runs, then the
  // error leaves the listener call.
  try {
    host_.network().NotifyNetworkStatusChange(true);
    ADD_FAILURE() << "no error raised";
  } catch (const std::runtime_error& error) {
    // The error from the host callback leaves NotifyNetworkStatusChange unchanged.
    EXPECT_STREQ(error.what(), "host error");
  }
  // Draining the executor afterwards lets the subscription's retry send its request again.
  host_.executor().RunUntilIdle();
  EXPECT_THAT(service_.Requests(),
              ElementsAre("subscribe Haldo", "token", "subscribe Haldo"));
}

// The purge.

TEST_F(PushNotificationManagerSubscriptionTest, PurgeClosesTheConnection) {
  Start(StreamAuthData());
  service_.AcceptConnection();
  manager_->PurgeAuthData(StreamAuthData(), /*max_retries=*/0, Note("purged"));
  service_.Requests();  // the host ends the cancelled connection

  EXPECT_THAT(events_,
              ElementsAre("connection SUCCESS stored", "purged SUCCESS"));
  // The cycle does not start again.
  EXPECT_EQ(host_.executor().RunUntilIdle(), 0u);
  // The purge of stream auth data sends no request of its own: the only one recorded is the
  // original connect.
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));
}

TEST_F(PushNotificationManagerSubscriptionTest, PurgeRetriesWithinItsLimit) {
  manager_ = MakeManager(TestOptions(KMQ_CONNECTION));
  // max_retries 1 allows one retry after the first failure; then the error is reported.
  manager_->PurgeAuthData(ConnectionAuthData(), /*max_retries=*/1,
                          Note("purged"));
  service_.Fail(Exchange::kRegistration, haldo::ds::GENERIC_ERROR);
  host_.executor().RunUntilIdle();
  // The retry's failure exceeds the limit of one.
  service_.Fail(Exchange::kRegistration, haldo::ds::GENERIC_ERROR);

  // Reported once, with the status of the last failure.
  EXPECT_THAT(events_, ElementsAre("purged GENERIC_ERROR"));
  EXPECT_THAT(service_.Requests(),
              ElementsAre("unregister 4242", "unregister 4242"));
  // A single retry delay: the initial 1000 ms.
  EXPECT_THAT(ScheduledRetries(),
              ElementsAre("Scheduling HandleStatus with delay 1000 (ms)"));
  EXPECT_THAT(PolicyLines(),
              ElementsAre("WTP failed with error Status::GENERIC_ERROR, "
                          "schedule retry",
                          "WTP failed with error Status::GENERIC_ERROR and "
                          "exceeded maximum number of retries (1), stop"));
}

TEST_F(PushNotificationManagerSubscriptionTest, PurgeReportsOfflineAtOnce) {
  manager_ = MakeManager(TestOptions(KMQ_CONNECTION));
  // Offline before the purge, so its failure is reported at once instead of waiting for the
  // network, although retries remain.
  host_.network().NotifyNetworkStatusChange(false);
  manager_->PurgeAuthData(ConnectionAuthData(), /*max_retries=*/3,
                          Note("purged"));
  service_.Fail(Exchange::kRegistration, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  EXPECT_THAT(events_, ElementsAre("purged UNAVAILABLE_WHILE_OFFLINE"));

  // Nothing waits for the network either.
  host_.network().NotifyNetworkStatusChange(true);
  // Coming back online neither queues a task nor sends a second unregister.
  EXPECT_EQ(host_.executor().pending(), 0u);
  EXPECT_THAT(service_.Requests(), ElementsAre("unregister 4242"));
}

}  // namespace
}  // namespace pelko::invalidations
