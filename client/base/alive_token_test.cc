/*
 * Tests AliveToken::Bind through an Owner that records what its bound work does: the work reaches
 * the owner while it lives, does nothing once it is destroyed, and sees the destruction at once
 * when the work itself destroys the owner.
 */
#include "client/base/alive_token.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace pelko {
namespace {

// An owner that notes what its bound work does to it.
struct Owner {
  std::vector<int> received;
  // Declared last so its watches expire before `received` is torn down.
  const AliveToken<Owner> alive{this};
};

TEST(AliveTokenTest, BoundWorkReachesTheOwnerWhileItLives) {
  auto owner = std::make_unique<Owner>();
  const std::function<void(int)> work = owner->alive.Bind(
      [](Owner& self, int value) { self.received.push_back(value); });
  work(1);
  work(2);
  EXPECT_EQ(owner->received, (std::vector<int>{1, 2}));
}

TEST(AliveTokenTest, BoundWorkDoesNothingOnceTheOwnerIsGone) {
  auto owner = std::make_unique<Owner>();
  const AliveWatch watch = owner->alive.watch();
  bool ran = false;
  const std::function<void()> work =
      owner->alive.Bind([&ran](Owner&) { ran = true; });
  owner.reset();

  EXPECT_TRUE(watch.expired());
  work();
  EXPECT_FALSE(ran);
}

TEST(AliveTokenTest, WorkThatDropsTheOwnerSeesItGoneAtOnce) {
  auto owner = std::make_unique<Owner>();
  const AliveWatch watch = owner->alive.watch();
  bool gone_during_the_call = false;
  const std::function<void()> work = owner->alive.Bind([&](Owner&) {
    // After this reset `self` dangles; the lambda reads only the watch and never touches the owner
    // again.
    owner.reset();
    gone_during_the_call = watch.expired();
  });
  work();
  EXPECT_TRUE(gone_during_the_call);
}

}  // namespace
}  // namespace pelko
