/*
 * Tests the join: results land in their promise's slot whatever the order, the completion runs
 * once the call count reaches the promise count, attached before or after, and only once; also
 * promises called twice, a join without a shared_ptr, and promises keeping the join alive.
 */
#include "client/common/promise_all_invoker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelko::internal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records the lists its completions receive.
template <typename T>
struct CompletionRecorder {
  // Captures `this`, so the recorder must outlive every join that holds the completion.
  typename PromiseAllInvoker<T>::Completion Completion() {
    return
        [this](std::vector<T> results) { calls.push_back(std::move(results)); };
  }
  std::vector<std::vector<T>> calls;
};

TEST(PromiseAllInvokerTest, CompletesOnceAllPromisesReportInAnyOrder) {
  auto join = std::make_shared<PromiseAllInvoker<std::string>>();
  CompletionRecorder<std::string> recorder;
  auto first = join->MakePromise();
  auto second = join->MakePromise();
  auto third = join->MakePromise();
  join->AttachCompletion(recorder.Completion());

  // Third and first make two calls of three, so nothing runs until second reports.
  third("c");
  first("a");
  EXPECT_THAT(recorder.calls, IsEmpty());
  second("b");
  EXPECT_THAT(recorder.calls, ElementsAre(ElementsAre("a", "b", "c")));
}

TEST(PromiseAllInvokerTest, CompletionAttachedAfterResultsRunsAtOnce) {
  auto join = std::make_shared<PromiseAllInvoker<bool>>();
  CompletionRecorder<bool> recorder;
  // Each promise is called at once, so both results are in before any completion exists; attaching
  // one then finds both counts at 2.
  join->MakePromise()(false);
  join->MakePromise()(true);
  join->AttachCompletion(recorder.Completion());
  EXPECT_THAT(recorder.calls, ElementsAre(ElementsAre(false, true)));
}

TEST(PromiseAllInvokerTest, CompletionWithoutPromisesRunsAtOnce) {
  auto join = std::make_shared<PromiseAllInvoker<int>>();
  CompletionRecorder<int> recorder;
  join->AttachCompletion(recorder.Completion());
  EXPECT_THAT(recorder.calls, ElementsAre(IsEmpty()));
}

TEST(PromiseAllInvokerTest, CompletionRunsOnlyOnce) {
  auto join = std::make_shared<PromiseAllInvoker<int>>();
  CompletionRecorder<int> recorder;
  auto promise = join->MakePromise();
  join->AttachCompletion(recorder.Completion());
  promise(1);
  promise(2);
  // Neither the second call nor the late promise finds a completion stored, so the list recorded
  // at the first call stays the only one.
  auto late = join->MakePromise();
  late(3);
  EXPECT_THAT(recorder.calls, ElementsAre(ElementsAre(1)));
}

TEST(PromiseAllInvokerTest, PromiseCalledTwiceCountsTwice) {
  auto join = std::make_shared<PromiseAllInvoker<int>>();
  CompletionRecorder<int> recorder;
  auto first = join->MakePromise();
  auto second = join->MakePromise();
  join->AttachCompletion(recorder.Completion());
  first(1);
  // The second call overwrites slot 0, so the list shows 7, not 1; slot 1 holds the int 0 left by
  // the resize in AttachCompletion.
  first(7);
  // Two calls for two promises: complete, with the second slot never set.
  EXPECT_THAT(recorder.calls, ElementsAre(ElementsAre(7, 0)));
  second(2);
  EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST(PromiseAllInvokerTest, PromiseNeedsSharedOwnership) {
  PromiseAllInvoker<int> join;
  // shared_from_this throws before promises_made_ is incremented, so the count stays 0.
  EXPECT_THROW(join.MakePromise(), std::bad_weak_ptr);

  // The failed attempt handed out no slot.
  CompletionRecorder<int> recorder;
  join.AttachCompletion(recorder.Completion());
  EXPECT_THAT(recorder.calls, ElementsAre(IsEmpty()));
}

TEST(PromiseAllInvokerTest, PromisesKeepTheJoinAlive) {
  CompletionRecorder<int> recorder;
  PromiseAllInvoker<int>::Promise promise;
  std::weak_ptr<PromiseAllInvoker<int>> watch;
  {
    // This is the join's only shared_ptr outside its promises; after the scope the promise's
    // captured copy is the last owner.
    auto join = std::make_shared<PromiseAllInvoker<int>>();
    watch = join;
    promise = join->MakePromise();
    join->AttachCompletion(recorder.Completion());
  }
  EXPECT_FALSE(watch.expired());
  promise(5);
  EXPECT_THAT(recorder.calls, ElementsAre(ElementsAre(5)));
  // Dropping the last promise releases its captured shared_ptr, which destroys the join.
  promise = nullptr;
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace pelko::internal
