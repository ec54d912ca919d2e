/*
 * Tests CancellableHttpClient against a recording host client. A request passes through with its
 * URL, method and delegate intact. CancelOpenExchanges sets the flag only on exchanges the host
 * has not completed, and exchanges begun after a cancel keep a clear flag.
 */
#include "invalidations/push_notification_manager_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/common/http_method.h"
#include "client/common/request_context.h"
#include "client/common/testing/idle_http_delegate.h"
#include "client/common/testing/recording_http_client.h"

namespace pelko::invalidations::internal {
namespace {

// Builds a POST request to `url`; the tests compare the URL and method the host records against
// these.
RequestContext Request(const std::string& url) {
  RequestContext context;
  context.http_method = HttpMethod::POST;
  context.url = url;
  return context;
}

class CancellableHttpClientTest : public testing::Test {
 protected:
  RecordingHttpClient host_;
  // Declared after host_, so the borrowed pointer refers to an already constructed member; members
  // are destroyed in reverse order, so client_ goes first.
  CancellableHttpClient client_{&host_};
};

TEST_F(CancellableHttpClientTest, HandsEveryRequestOnUnchanged) {
  auto delegate = std::make_unique<IdleHttpDelegate>();
  const HttpDelegate* const sent = delegate.get();
  client_.Execute(Request("https://a.invalid/x"), std::move(delegate));

  ASSERT_EQ(host_.size(), 1u);
  EXPECT_EQ(host_.request(0).context.url, "https://a.invalid/x");
  EXPECT_EQ(host_.request(0).context.http_method, HttpMethod::POST);
  EXPECT_EQ(host_.request(0).delegate.get(), sent);
  EXPECT_FALSE(sent->ShouldCancelRequest());
}

TEST_F(CancellableHttpClientTest, CancelsTheExchangesStillOpen) {
  for (const char* url :
       {"https://a.invalid/0", "https://a.invalid/1", "https://a.invalid/2"}) {
    client_.Execute(Request(url), std::make_unique<IdleHttpDelegate>());
  }
  host_.Complete(1, haldo::ds::SUCCESS);
  client_.CancelOpenExchanges();

  EXPECT_TRUE(host_.request(0).delegate->ShouldCancelRequest());
  EXPECT_TRUE(host_.request(2).delegate->ShouldCancelRequest());
  // Exchanges 0 and 2 were still open and had their flags set, so the host ends both as cancelled;
  // exchange 1 keeps its SUCCESS.
  EXPECT_EQ(host_.CompleteCancelled(), 2u);
  EXPECT_EQ(host_.request(0).completion, haldo::ds::CANCELLED);
  EXPECT_EQ(host_.request(1).completion, haldo::ds::SUCCESS);
}

TEST_F(CancellableHttpClientTest, ExchangesStartedLaterAreNotCancelled) {
  client_.Execute(Request("https://a.invalid/0"),
                  std::make_unique<IdleHttpDelegate>());
  client_.CancelOpenExchanges();
  client_.Execute(Request("https://a.invalid/1"),
                  std::make_unique<IdleHttpDelegate>());

  // The cancel touched only flags recorded before it, so the later exchange's flag is fresh.
  EXPECT_FALSE(host_.request(1).delegate->ShouldCancelRequest());
}

}  // namespace
}  // namespace pelko::invalidations::internal
