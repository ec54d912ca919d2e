/*
 * Tests how HttpDelegate holds its cancel flag, through IdleHttpDelegate. It covers a separate
 * flag for each default delegate, one flag shared between holders, a flag outliving its delegate,
 * and null replaced by a new flag.
 */
#include "client/common/http_delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>

#include "client/common/testing/idle_http_delegate.h"

namespace pelko {
namespace {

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
  // The observer takes the delegate's own pointer, so a single store reaches both of them.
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
  // Once the delegate is destroyed, this test holds the only reference to the flag.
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
