// The topic subscriptions of WTP: pacing by the token bucket, order and
// cancellation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "client/base/status_text.h"
#include "client/base/steady_clock.h"
#include "client/common/http_method.h"
#include "client/common/request_context.h"
#include "invalidations/testing/wtp_test_host.h"
#include "invalidations/wtp.h"

namespace pelko::invalidations {
namespace {

using ::haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One request costs eleven tokens, and the bucket holds one, refilled each
// second: the first request of a fresh bucket waits ten seconds.
constexpr absl::Duration kFirstGrant = absl::Seconds(10);
constexpr absl::Duration kLaterGrant = absl::Seconds(11);

class WtpSubscriptionsTest : public testing::Test {
 protected:
  // A completion that notes "<name> <status>".
  WTP::StatusCallback Note(const std::string& name) {
    return [this, name](Status status) {
      events_.push_back(absl::StrCat(name, " ", StatusText(status)));
    };
  }

  void Subscribe(const std::string& topic) {
    wtp_->Subscribe("access", "subscriber", topic, Note(topic));
  }

  // Runs the executor until it is idle; returns the virtual time it took.
  absl::Duration RunUntilIdle() {
    const TimePoint start = host_.executor().Now();
    host_.executor().RunUntilIdle();
    return absl::Nanoseconds(host_.executor().Now() - start);
  }

  // The topic of subscription request `index`: the quoted value of a
  // subscription's body, or "-" and the last path segment of an
  // unsubscription. Reads the body, which a request serves once.
  std::string TopicOf(std::size_t index) {
    const RequestContext& context = host_.http().request(index).context;
    if (context.http_method == HttpMethod::DELETE) {
      const std::size_t end = context.url.find('?');
      const std::size_t start = context.url.rfind('/', end) + 1;
      return "-" + context.url.substr(start, end - start);
    }
    const std::string body = host_.http().ReadBody(index);
    const std::size_t start = body.find(": '") + 3;
    return body.substr(start, body.find('\'', start) - start);
  }

  WtpTestHost host_;
  std::unique_ptr<WTP> wtp_ = host_.MakeWtp();
  std::vector<std::string> events_;
};

TEST_F(WtpSubscriptionsTest, RequestsGoOutNewestFirstOnePerGrant) {
  Subscribe("a");
  Subscribe("b");
  wtp_->Unsubscribe("access", "subscriber", "c", Note("c"));
  EXPECT_EQ(host_.http().size(), 0u);

  EXPECT_EQ(RunUntilIdle(), kFirstGrant);
  ASSERT_EQ(host_.http().size(), 1u);
  EXPECT_EQ(TopicOf(0), "-c");
  host_.Reply(0, 200, "{}");
  EXPECT_THAT(events_, ElementsAre("c Status::SUCCESS"));

  EXPECT_EQ(RunUntilIdle(), kLaterGrant);
  ASSERT_EQ(host_.http().size(), 2u);
  EXPECT_EQ(TopicOf(1), "b");
  host_.Reply(1, 200, "{}");

  EXPECT_EQ(RunUntilIdle(), kLaterGrant);
  ASSERT_EQ(host_.http().size(), 3u);
  EXPECT_EQ(TopicOf(2), "a");
  host_.Reply(2, 200, "{}");

  // The last success asks for one more grant, which finds nothing to send.
  EXPECT_EQ(RunUntilIdle(), kLaterGrant);
  EXPECT_EQ(host_.http().size(), 3u);
  EXPECT_THAT(events_, ElementsAre("c Status::SUCCESS", "b Status::SUCCESS",
                                   "a Status::SUCCESS"));
  EXPECT_THAT(host_.metrics().ids(), IsEmpty());
}

TEST_F(WtpSubscriptionsTest, FailureStopsThePacingUntilTheNextRequest) {
  Subscribe("a");
  Subscribe("b");
  Subscribe("c");
  RunUntilIdle();
  EXPECT_EQ(TopicOf(0), "c");
  host_.Reply(0, 503, "busy");
  EXPECT_THAT(events_, ElementsAre("c Status::TEMPORARILY_UNAVAILABLE"));
  EXPECT_THAT(host_.network().calls(),
              ElementsAre("RecordSparrineHttpError(1, 503)"));
  EXPECT_EQ(RunUntilIdle(), absl::ZeroDuration());
  EXPECT_EQ(host_.http().size(), 1u);

  Subscribe("d");
  for (const char* topic : {"d", "b", "a"}) {
    RunUntilIdle();
    const std::size_t index = host_.http().size() - 1;
    EXPECT_EQ(TopicOf(index), topic);
    host_.Reply(index, 200, "{}");
  }
  EXPECT_EQ(host_.http().size(), 4u);
}

TEST_F(WtpSubscriptionsTest, CallbackThatThrowsLeavesThePacingIdle) {
  Subscribe("a");
  wtp_->Subscribe("access", "subscriber", "b", [](Status) {
    throw std::runtime_error("raised by the host");
  });
  RunUntilIdle();
  ASSERT_EQ(TopicOf(0), "b");

  // The error reaches the host's report; what would follow a success (the
  // next grant) does not happen, as after a failure.
  EXPECT_THROW(host_.Reply(0, 200, "{}"), std::runtime_error);
  EXPECT_EQ(RunUntilIdle(), absl::ZeroDuration());
  EXPECT_EQ(host_.http().size(), 1u);

  // The next request asks for a grant again.
  Subscribe("c");
  for (const char* topic : {"c", "a"}) {
    RunUntilIdle();
    const std::size_t index = host_.http().size() - 1;
    EXPECT_EQ(TopicOf(index), topic);
    host_.Reply(index, 200, "{}");
  }
  EXPECT_THAT(events_, ElementsAre("c Status::SUCCESS", "a Status::SUCCESS"));
}

TEST_F(WtpSubscriptionsTest, TransportFailureIsPassedOnUnmapped) {
  Subscribe("a");
  RunUntilIdle();
  host_.http().Complete(0, haldo::ds::NETWORK_TRANSPORT_ERROR);
  EXPECT_THAT(events_, ElementsAre("a Status::NETWORK_TRANSPORT_ERROR"));
  EXPECT_THAT(host_.network().calls(), IsEmpty());
}

TEST_F(WtpSubscriptionsTest, ErrorReportsCarryTheConfiguredType) {
  WtpTestHost host;
  const std::unique_ptr<WTP> wtp =
      host.MakeWtp(UNKNOWN_WTP_IMPLEMENTATION_TYPE);
  wtp->Subscribe("access", "subscriber", "a", [](Status) {});
  host.executor().RunUntilIdle();
  host.Reply(0, 401);
  EXPECT_THAT(host.network().calls(),
              ElementsAre("RecordSparrineHttpError(0, 401)"));
}

TEST_F(WtpSubscriptionsTest, InitializeCancelsWaitingRequestsNewestFirst) {
  Subscribe("a");
  Subscribe("b");
  Subscribe("c");
  RunUntilIdle();
  EXPECT_EQ(TopicOf(0), "c");
  wtp_->Initialize(WtpAuthData(), [](Status, const WtpAuthData&) {});
  EXPECT_THAT(events_,
              ElementsAre("b Status::CANCELLED", "a Status::CANCELLED"));

  // The request on the wire completes as usual; nothing is left to send.
  host_.Reply(0, 200, "{}");
  EXPECT_EQ(events_.back(), "c Status::SUCCESS");
  RunUntilIdle();
  EXPECT_EQ(host_.http().size(), 2u);  // c, and Initialize's token request
}

TEST_F(WtpSubscriptionsTest, CancelledCallbackThatThrowsLeavesTheRestWaiting) {
  Subscribe("a");
  wtp_->Subscribe("access", "subscriber", "b", [](Status) {
    throw std::runtime_error("raised by the host");
  });
  Subscribe("c");
  RunUntilIdle();
  ASSERT_EQ(TopicOf(0), "c");

  // The error reaches the host's call, which goes no further.
  EXPECT_THROW(
      wtp_->Initialize(WtpAuthData(), [](Status, const WtpAuthData&) {}),
      std::runtime_error);
  EXPECT_EQ(host_.http().size(), 1u);

  // The request that the cancellation did not reach goes out as usual.
  host_.Reply(0, 200, "{}");
  RunUntilIdle();
  ASSERT_EQ(host_.http().size(), 2u);
  EXPECT_EQ(TopicOf(1), "a");
  host_.Reply(1, 200, "{}");
  EXPECT_THAT(events_, ElementsAre("c Status::SUCCESS", "a Status::SUCCESS"));
}

TEST_F(WtpSubscriptionsTest, GrantOnItsWayFindsNothingAfterCancellation) {
  Subscribe("a");
  wtp_->PurgeAuthData(WtpAuthData(), [](Status) {});
  EXPECT_THAT(events_, ElementsAre("a Status::CANCELLED"));
  RunUntilIdle();
  EXPECT_EQ(host_.http().size(), 0u);

  // The pacing went back to idle: a new request asks for a grant again.
  Subscribe("b");
  RunUntilIdle();
  ASSERT_EQ(host_.http().size(), 1u);
  EXPECT_EQ(TopicOf(0), "b");
}

TEST_F(WtpSubscriptionsTest, RequestQueuedByACancelledOnesCallbackSurvives) {
  wtp_->Subscribe("access", "subscriber", "a", [this](Status status) {
    events_.push_back(absl::StrCat("a ", StatusText(status)));
    if (status == haldo::ds::CANCELLED) Subscribe("again");
  });
  wtp_->PurgeAuthData(WtpAuthData(), [](Status) {});
  EXPECT_THAT(events_, ElementsAre("a Status::CANCELLED"));

  RunUntilIdle();
  ASSERT_EQ(host_.http().size(), 1u);
  EXPECT_EQ(TopicOf(0), "again");
}

}  // namespace
}  // namespace pelko::invalidations
