#include "client/common/http_delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace pelko {
namespace {

// A delegate that ignores every event; only its cancel flag matters here.
class IdleHttpDelegate : public HttpDelegate {
 public:
  using HttpDelegate::HttpDelegate;

  uint64_t OnRequestDataRequested(char*, uint64_t) override { return 0; }
  void OnRequestDataRequestedAsync(char*, uint64_t,
                                   std::function<void(uint64_t)>) override {}
  void OnResponseCodeReceived(int) override {}
  void OnResponseHeaderReceived(std::string, std::string) override {}
  void OnResponseDataChunkReceived(ChunkedBuffer) override {}
  void FlushReceivedDataChunksAsync(std::function<void()>) override {}
  void OnResponseComplete(haldo::ds::Status) override {}
  bool IsOnline() override { return true; }
};

TEST(HttpDelegateTest, NewDelegateHasItsOwnUnsetFlag) {
  IdleHttpDelegate first;
  IdleHttpDelegate second;
  EXPECT_FALSE(first.ShouldCancelRequest());
  first.should_cancel_request()->exchange(true);
  EXPECT_TRUE(first.ShouldCancelRequest());
  EXPECT_FALSE(second.ShouldCancelRequest());
}

TEST(HttpDelegateTest, SharedFlagCancelsEveryHolder) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  IdleHttpDelegate delegate(flag);
  IdleHttpDelegate observer(delegate.should_cancel_request());
  EXPECT_FALSE(delegate.ShouldCancelRequest());

  flag->exchange(true);
  EXPECT_TRUE(delegate.ShouldCancelRequest());
  EXPECT_TRUE(observer.ShouldCancelRequest());
}

TEST(HttpDelegateTest, FlagOutlivesTheDelegate) {
  std::shared_ptr<std::atomic<bool>> flag;
  {
    IdleHttpDelegate delegate;
    flag = delegate.should_cancel_request();
  }
  EXPECT_EQ(flag.use_count(), 1);
  flag->exchange(true);  // still valid for its last holder
  EXPECT_TRUE(flag->load());
}

TEST(HttpDelegateTest, NullFlagGivesAFlagOfItsOwn) {
  IdleHttpDelegate delegate(nullptr);
  ASSERT_NE(delegate.should_cancel_request(), nullptr);
  EXPECT_FALSE(delegate.ShouldCancelRequest());
}

}  // namespace
}  // namespace pelko
