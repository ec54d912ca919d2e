/*
 * Checks that ConditionalCallback runs its wrapped callback only until its shared CancellationFlag
 * is cancelled, including when the callback cancels it itself.
 */
#include "client/base/timer_cancellation.h"

#include <gtest/gtest.h>

#include <memory>

namespace pelko {
namespace {

TEST(ConditionalCallbackTest, RunsUntilItsFlagIsCancelled) {
  auto flag = std::make_shared<CancellationFlag>();
  int runs = 0;
  ConditionalCallback callback(flag, [&runs] { ++runs; });
  // The copy shares the same flag through the shared_ptr, so one Cancel silences both.
  ConditionalCallback copy = callback;

  callback();
  copy();
  EXPECT_EQ(runs, 2);

  flag->Cancel();
  callback();
  copy();
  EXPECT_EQ(runs, 2);
}

TEST(ConditionalCallbackTest, CallbackMayCancelItsOwnFlag) {
  auto flag = std::make_shared<CancellationFlag>();
  int runs = 0;
  ConditionalCallback callback(flag, [&runs, &flag] {
    ++runs;
    flag->Cancel();  // does not wait for itself
  });

  callback();
  callback();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace pelko
