/*
 * Tests DispatchDeque against two targets. With a real ExecutionContextPool, a drain runs inside
 * Push. With a RecordingTaskExecutor, the drain is posted and runs only on RunNext. Record builds
 * callbacks that append a name to ran_ and return a chosen status. Each test compares ran_ with
 * the expected order after pushes, yields, pauses, destruction of the deque or a thrown exception.
 */
#include "client/base/dispatch_deque.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/base/execution_context_pool.h"
#include "client/base/testing/recording_task_executor.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/yield_handle.h"

namespace pelko {
namespace {

using haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class DispatchDequeTest : public ::testing::Test {
 protected:
  // A callback that records `name` and returns `status`.
  DispatchDeque::Callback Record(std::string name,
                                 Status status = haldo::ds::SUCCESS) {
    return [this, name, status](ExecutionContext*) {
      ran_.push_back(name);
      return status;
    };
  }

  // Captures log records, so a test can count the entry written when a drain is dropped.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  ExecutionContextPool pool_;
  // Declared after pool_, so the deque is destroyed before the pool it borrows.
  std::unique_ptr<DispatchDeque> deque_ =
      std::make_unique<DispatchDeque>(&pool_);
  std::vector<std::string> ran_;
};

TEST_F(DispatchDequeTest, PoolTargetRunsTheCallbackBeforePushReturns) {
  deque_->Push(Record("a"));
  EXPECT_THAT(ran_, ElementsAre("a"));
  deque_->Push({Record("b"), Record("c")});
  EXPECT_THAT(ran_, ElementsAre("a", "b", "c"));
}

TEST_F(DispatchDequeTest, EmptyVectorStartsADrainThatEndsAtOnce) {
  // The empty vector's drain finds nothing and clears the dispatching mark, so the next Push
  // starts its own drain and runs at once.
  deque_->Push(std::vector<DispatchDeque::Callback>());
  deque_->Push(Record("a"));
  EXPECT_THAT(ran_, ElementsAre("a"));
}

TEST_F(DispatchDequeTest, CallbacksWaitForAYieldedOneAndPushFrontGoesFirst) {
  YieldHandle handle;
  ExecutionContext* yielded = nullptr;
  deque_->Push([&](ExecutionContext* context) {
    ran_.push_back("a begins");
    yielded = context;
    // Yield suspends a inside its context, so Push returns while the drain is still marked as
    // dispatching; b, c and d only queue.
    context->Yield(PELKO_HERE, &handle, nullptr);
    ran_.push_back("a ends");
    return haldo::ds::SUCCESS;
  });
  deque_->Push(Record("b"));
  deque_->Push(Record("c"));
  // d goes in front of b and c, so once a resumes, the same drain runs d, b, c.
  deque_->PushFront(Record("d"));
  EXPECT_THAT(ran_, ElementsAre("a begins"));

  yielded->Resume(&handle);
  EXPECT_THAT(ran_, ElementsAre("a begins", "a ends", "d", "b", "c"));
}

TEST_F(DispatchDequeTest, InterruptedStopsTheDrainAndKeepsTheRestQueued) {
  // INTERRUPTED stops the drain after a, leaving b and c queued; the next Push starts a drain that
  // runs them before d.
  deque_->Push({Record("a", haldo::ds::INTERRUPTED), Record("b"), Record("c")});
  EXPECT_THAT(ran_, ElementsAre("a"));
  deque_->Push(Record("d"));
  EXPECT_THAT(ran_, ElementsAre("a", "b", "c", "d"));
}

TEST_F(DispatchDequeTest, OtherFailuresDoNotStopTheDrain) {
  deque_->Push({Record("a", haldo::ds::GENERIC_ERROR), Record("b")});
  EXPECT_THAT(ran_, ElementsAre("a", "b"));
}

TEST_F(DispatchDequeTest, PauseFromACallbackStopsAfterItUntilResume) {
  deque_->Push({[this](ExecutionContext*) {
                  // Pause inside a callback ends the drain after it. The Push of c while paused
                  // only queues, and Resume runs b then c.
                  deque_->Pause();
                  ran_.push_back("a");
                  return haldo::ds::SUCCESS;
                },
                Record("b")});
  EXPECT_THAT(ran_, ElementsAre("a"));
  deque_->Push(Record("c"));
  EXPECT_THAT(ran_, ElementsAre("a"));
  deque_->Resume();
  EXPECT_THAT(ran_, ElementsAre("a", "b", "c"));
}

TEST_F(DispatchDequeTest, CallbackMayDestroyTheDeque) {
  bool queued_destroyed = false;
  auto witness = std::shared_ptr<bool>(&queued_destroyed,
                                       [](bool* flag) { *flag = true; });
  deque_->Push({[this](ExecutionContext*) {
                  // The deque dies inside its own drain. The drain sees alive_ expired and
                  // returns, and b, destroyed with the queue, never runs.
                  deque_.reset();
                  ran_.push_back("a");
                  return haldo::ds::SUCCESS;
                },
                [this, witness = std::move(witness)](ExecutionContext*) {
                  ran_.push_back("b");
                  return haldo::ds::SUCCESS;
                }});
  EXPECT_THAT(ran_, ElementsAre("a"));
  // witness is held only by b's closure, so its deleter firing shows the queued callback was
  // destroyed unrun.
  EXPECT_TRUE(queued_destroyed);
}

TEST_F(DispatchDequeTest, CallbackMayDestroyTheDequeAndThenThrow) {
  EXPECT_THROW(deque_->Push([this](ExecutionContext*) -> Status {
    deque_.reset();
    throw std::runtime_error("after the deque");
  }),
               std::runtime_error);
  // The cleanup that clears dispatching checks alive_ first, so the exception passing through it
  // touches no destroyed deque.
  EXPECT_EQ(deque_, nullptr);
}

TEST_F(DispatchDequeTest, ThrowingCallbackLeavesTheRestQueued) {
  EXPECT_THROW(deque_->Push({[](ExecutionContext*) -> Status {
                               throw std::runtime_error("boom");
                             },
                             Record("b")}),
               std::runtime_error);
  // The exception escaped before b ran. The drain's cleanup cleared dispatching as it unwound, so
  // the next Push drains b then c.
  EXPECT_THAT(ran_, IsEmpty());
  deque_->Push(Record("c"));
  EXPECT_THAT(ran_, ElementsAre("b", "c"));
}

// An executor whose thread may or may not have a pool.
class PoolTaskExecutor : public RecordingTaskExecutor {
 public:
  // Returning the field lets a test switch between the thread having a pool and having none.
  ExecutionContextPool* GetExecutionContextPool() override { return pool; }
  ExecutionContextPool* pool = nullptr;
};

class DispatchDequeOnExecutorTest : public DispatchDequeTest {
 protected:
  DispatchDequeOnExecutorTest() {
    executor_.pool = &pool_;
    deque_ = std::make_unique<DispatchDeque>(&executor_);
  }

  PoolTaskExecutor executor_;
};

TEST_F(DispatchDequeOnExecutorTest, DrainIsPostedAndTakesWhatIsQueuedByThen) {
  deque_->Push(Record("a"));
  deque_->Push(Record("b"));
  EXPECT_THAT(ran_, IsEmpty());
  // Both pushes share the one posted drain, since dispatching stays set until that drain runs.
  ASSERT_EQ(executor_.pending(), 1u);
  EXPECT_STREQ(executor_.calls()[0].location.function_name, "MaybeDispatch");
  executor_.RunNext();
  EXPECT_THAT(ran_, ElementsAre("a", "b"));
}

TEST_F(DispatchDequeOnExecutorTest, DequeDestroyedBeforeItsDrainRunsIsLeft) {
  deque_->Push(Record("a"));
  // The posted drain outlives the deque; its watch has expired, so it returns without touching the
  // deque.
  deque_.reset();
  executor_.RunNext();
  EXPECT_THAT(ran_, IsEmpty());
}

TEST_F(DispatchDequeOnExecutorTest, DrainDroppedUnrunDoesNotStickTheQueue) {
  executor_.pool = nullptr;  // the drain finds no pool and is dropped
  deque_->Push(Record("a"));
  // The dropped drain's guard was never disarmed and clears dispatching when destroyed. Without
  // that, b's Push would only queue and nothing would run.
  executor_.RunNext();
  EXPECT_THAT(log_.entries(), SizeIs(1));
  EXPECT_THAT(ran_, IsEmpty());

  executor_.pool = &pool_;
  deque_->Push(Record("b"));
  ASSERT_EQ(executor_.pending(), 1u);
  executor_.RunNext();
  EXPECT_THAT(ran_, ElementsAre("a", "b"));
}

TEST_F(DispatchDequeOnExecutorTest, DrainDroppedAfterTheDequeIsGoneIsHarmless) {
  // With the executor stopped, the drain is destroyed after the deque; the guard sees alive_
  // expired and leaves the deque alone.
  executor_.state()->stopped = true;  // tasks are skipped, then destroyed
  deque_->Push(Record("a"));
  deque_.reset();
  executor_.RunNext();
  EXPECT_THAT(ran_, IsEmpty());
}

}  // namespace
}  // namespace pelko
