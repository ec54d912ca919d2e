// A host that drops the push-notification manager while work it started can
// still call back, as a host in a garbage-collected language may.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/common/http_delegate.h"
#include "invalidations/push_notification_manager.h"
#include "invalidations/testing/push_notification_manager_fixture.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These tests reset manager_ at various points and then let host-side work run: late HTTP reports,
// executor tasks and network notifications. Each test checks that nothing reaches the host or the
// service afterwards.
class PushNotificationManagerLifetimeTest
    : public PushNotificationManagerFixture {
 protected:
  // Leaves three exchanges open with the host: the stream connection, the acknowledgement of m1
  // and the subscription. The later tests cancel these or answer them late.
  void OpenAConnectionAnAckAndASubscription() {
    Start(StreamAuthData());
    service_.AcceptConnection();
    service_.Deliver("m1", "/topics/a", 1);
    manager_->SubscribeToMyHaldo("access", "subscriber", Note("subscribed"));
    host_.executor().RunUntilIdle();
    EXPECT_THAT(service_.Requests(),
                ElementsAre("connect stored", "ack m1", "subscribe Haldo"));
  }

  // A whole reply to exchange `index` that the host had in flight when it
  // dropped the manager: delivered although the exchange was cancelled.
  void ReportLate(std::size_t index, int http_code, const std::string& body) {
    // The delegate belongs to the recording host, so it can still be called after the manager is
    // gone.
    HttpDelegate& delegate = *host_.http().request(index).delegate;
    // The drop cancelled this exchange, and the test expects its delegate to report offline before
    // the late reply goes in; streaming the index names the failing exchange.
    EXPECT_FALSE(delegate.IsOnline()) << index;
    delegate.OnResponseCodeReceived(http_code);
    delegate.OnResponseDataChunkReceived(ChunkedBuffer(
        Buffer(body.data(), static_cast<std::int64_t>(body.size()))));
    delegate.OnResponseComplete(haldo::ds::SUCCESS);
  }

  // A subscription callback that drops the manager.
  PushNotificationManager::StatusCallback DropManager(const std::string& what) {
    return [this, what](haldo::ds::Status status) {
      Note(what)(status);
      // Resetting inside the callback destroys the manager while its own code is still on the
      // stack; the tests check that it goes no further.
      manager_.reset();
    };
  }
};

TEST_F(PushNotificationManagerLifetimeTest, DestructionCancelsOpenExchanges) {
  OpenAConnectionAnAckAndASubscription();
  // Destruction alone, with no executor run, must set every cancel flag the host holds.
  manager_.reset();

  for (std::size_t index = 0; index < host_.http().size(); ++index) {
    EXPECT_TRUE(host_.http().request(index).delegate->ShouldCancelRequest())
        << index;
  }
}

TEST_F(PushNotificationManagerLifetimeTest, LateReportsReachNobody) {
  OpenAConnectionAnAckAndASubscription();
  // Snapshots of what the host had seen before the drop; after the late reports each must be
  // unchanged.
  const std::vector<std::string> events = events_;
  const std::vector<std::string> network_calls = host_.network().calls();
  const std::vector<std::uint32_t> checks = host_.metrics().ids();
  manager_.reset();

  // Codes, records and ends that would each be reported, retried or
  // checked, had the manager lived.
  for (std::size_t index = 0; index < host_.http().size(); ++index) {
    // Every exchange gets the same late reply. Any reaction would show as a change in the
    // snapshots or as a fourth HTTP request.
    ReportLate(index, 503, DataRecord("m2", "/topics/a", "{}"));
  }
  host_.executor().RunUntilIdle();

  EXPECT_EQ(events_, events);
  EXPECT_EQ(host_.network().calls(), network_calls);
  EXPECT_EQ(host_.metrics().ids(), checks);
  EXPECT_EQ(host_.http().size(), 3u);
}

TEST_F(PushNotificationManagerLifetimeTest, LateCheckinReplyRegistersNothing) {
  // A KMQ_CONNECTION manager given this auth data begins with a check-in, the only exchange open
  // when it is dropped.
  manager_ = MakeManager(TestOptions(KMQ_CONNECTION));
  Start(WtpAuthData());
  ASSERT_THAT(service_.Requests(), ElementsAre("checkin"));
  manager_.reset();

  // A complete check-in reply, delivered late: no second request, event or check may follow it.
  ReportLate(
      0, 200,
      R"({"marlock_id": "1", "security_token": "s", "version_info": "v"})");
  host_.executor().RunUntilIdle();

  EXPECT_EQ(host_.http().size(), 1u);
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

TEST_F(PushNotificationManagerLifetimeTest, RetryOnTheExecutorDoesNothing) {
  Start(StreamAuthData());
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);
  manager_.reset();

  // The failed connect left exactly one task on the executor; it runs but sends nothing.
  EXPECT_EQ(host_.executor().RunUntilIdle(), 1u);
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));
}

TEST_F(PushNotificationManagerLifetimeTest, NetworkListenerDoesNothing) {
  Start(StreamAuthData());
  // Offline when the connect fails, so the retry is left to the network listener rather than the
  // executor.
  host_.network().NotifyNetworkStatusChange(false);
  service_.Fail(Exchange::kConnect, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  manager_.reset();

  // The notification call succeeds, yet no second connect goes out.
  EXPECT_TRUE(host_.network().NotifyNetworkStatusChange(true));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));
}

TEST_F(PushNotificationManagerLifetimeTest, SubscriptionRetryDoesNothing) {
  manager_->SubscribeToMyHaldo("access", "subscriber", Note("subscribed"));
  host_.executor().RunUntilIdle();
  // The 503 leaves a subscription retry pending when the manager goes.
  service_.Reply(Exchange::kSubscribe, 503);
  manager_.reset();

  host_.executor().RunUntilIdle();
  EXPECT_THAT(service_.Requests(), ElementsAre("subscribe Haldo"));
  EXPECT_THAT(events_, IsEmpty());
}

TEST_F(PushNotificationManagerLifetimeTest, SubscriptionWaitingSendsNothing) {
  manager_->SubscribeToMyHaldo("access", "subscriber", Note("subscribed"));
  // Dropped before the executor ran, so the subscription request never goes out.
  manager_.reset();

  host_.executor().RunUntilIdle();
  EXPECT_THAT(service_.Requests(), IsEmpty());
  EXPECT_THAT(events_, IsEmpty());
}

TEST_F(PushNotificationManagerLifetimeTest, DroppedByItsConnectionCallback) {
  manager_->Start(
      StreamAuthData(), /*max_retries=*/-1,
      [this](haldo::ds::Status, const WtpAuthData&) { manager_.reset(); },
      [](const std::string&, std::int64_t) {}, Note("failure"));
  // The connection callback resets manager_ while the failure is still being handled.
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);

  // The result is not handled any further: no retry.
  EXPECT_EQ(manager_, nullptr);
  EXPECT_EQ(host_.executor().pending(), 0u);
  EXPECT_THAT(PolicyLines(), IsEmpty());
  EXPECT_THAT(events_, IsEmpty());
}

// The manager dropped from inside a host callback that the push channel
// made: the channel does not go on with what it was doing.

TEST_F(PushNotificationManagerLifetimeTest, DroppedByItsNotificationCallback) {
  manager_->Start(
      StreamAuthData(), /*max_retries=*/-1,
      [](haldo::ds::Status, const WtpAuthData&) {},
      [this](const std::string& topic, std::int64_t) {
        events_.push_back("notification " + topic);
        manager_.reset();
      },
      Note("failure"));
  service_.AcceptConnection();
  service_.Deliver("m1", "/topics/a", 1);
  service_.Deliver("m2", "/topics/b", 2);  // waits for m1's acknowledgement
  // Neither a notification for m2 nor its acknowledgement may follow, since m1's callback dropped
  // the manager.
  service_.Reply(Exchange::kAck, 200);

  EXPECT_EQ(manager_, nullptr);
  EXPECT_THAT(events_, ElementsAre("notification /topics/a"));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored", "ack m1"));
}

TEST_F(PushNotificationManagerLifetimeTest, DroppedByASubscriptionCallback) {
  manager_->SubscribeToMyHaldo("access", "subscriber",
                               DropManager("subscribed"));
  host_.executor().RunUntilIdle();
  // The success reply runs the callback, which drops the manager; no further request follows.
  service_.Reply(Exchange::kSubscribe, 200, "{}");
  host_.executor().RunUntilIdle();

  EXPECT_EQ(manager_, nullptr);
  EXPECT_THAT(events_, ElementsAre("subscribed SUCCESS"));
  EXPECT_THAT(service_.Requests(), ElementsAre("subscribe Haldo"));
}

TEST_F(PushNotificationManagerLifetimeTest, DroppedByACancelledSubscription) {
  // Both subscriptions are still waiting, with no executor run, when Restart is called.
  manager_->SubscribeToTeamHaldo("access", "subscriber", "1", Note("first"));
  manager_->SubscribeToTeamHaldo("access", "subscriber", "2",
                                 DropManager("second"));
  manager_->Restart();

  // The newest is cancelled first; the other one is dropped unreported,
  // and the restart goes no further.
  EXPECT_EQ(manager_, nullptr);
  EXPECT_THAT(events_, ElementsAre("second CANCELLED"));
  host_.executor().RunUntilIdle();
  EXPECT_THAT(service_.Requests(), IsEmpty());
}

}  // namespace
}  // namespace pelko::invalidations
