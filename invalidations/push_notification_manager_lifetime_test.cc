// A host that drops the push-notification manager while work it started can
// still call back, as a host in a garbage-collected language may.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "invalidations/push_notification_manager.h"
#include "invalidations/testing/push_notification_manager_fixture.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PushNotificationManagerLifetimeTest
    : public PushNotificationManagerFixture {};

TEST_F(PushNotificationManagerLifetimeTest, DestructionCancelsOpenExchanges) {
  Start(StreamAuthData());
  service_.AcceptConnection();
  service_.Deliver("m1", "/topics/a", 1);
  manager_->SubscribeToMyHaldo("access", "subscriber", Note("subscribed"));
  host_.executor().RunUntilIdle();
  ASSERT_THAT(service_.Requests(),
              ElementsAre("connect stored", "ack m1", "subscribe Haldo"));
  manager_.reset();

  for (std::size_t index = 0; index < host_.http().size(); ++index) {
    EXPECT_TRUE(host_.http().request(index).delegate->ShouldCancelRequest())
        << index;
  }
}

TEST_F(PushNotificationManagerLifetimeTest, RetryOnTheExecutorDoesNothing) {
  Start(StreamAuthData());
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);
  manager_.reset();

  EXPECT_EQ(host_.executor().RunUntilIdle(), 1u);
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));
}

TEST_F(PushNotificationManagerLifetimeTest, NetworkListenerDoesNothing) {
  Start(StreamAuthData());
  host_.network().NotifyNetworkStatusChange(false);
  service_.Fail(Exchange::kConnect, haldo::ds::UNAVAILABLE_WHILE_OFFLINE);
  manager_.reset();

  EXPECT_TRUE(host_.network().NotifyNetworkStatusChange(true));
  EXPECT_THAT(service_.Requests(), ElementsAre("connect stored"));
}

TEST_F(PushNotificationManagerLifetimeTest, SubscriptionRetryDoesNothing) {
  manager_->SubscribeToMyHaldo("access", "subscriber", Note("subscribed"));
  host_.executor().RunUntilIdle();
  service_.Reply(Exchange::kSubscribe, 503);
  manager_.reset();

  host_.executor().RunUntilIdle();
  EXPECT_THAT(service_.Requests(), ElementsAre("subscribe Haldo"));
  EXPECT_THAT(events_, IsEmpty());
}

TEST_F(PushNotificationManagerLifetimeTest, SubscriptionWaitingSendsNothing) {
  manager_->SubscribeToMyHaldo("access", "subscriber", Note("subscribed"));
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
  service_.Fail(Exchange::kConnect, haldo::ds::GENERIC_ERROR);

  // The result is not handled any further: no retry.
  EXPECT_EQ(manager_, nullptr);
  EXPECT_EQ(host_.executor().pending(), 0u);
  EXPECT_THAT(PolicyLines(), IsEmpty());
  EXPECT_THAT(events_, IsEmpty());
}

}  // namespace
}  // namespace pelko::invalidations
