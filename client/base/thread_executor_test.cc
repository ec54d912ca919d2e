/*
 * Tests ThreadExecutor through its ExecutorThread handle: posting order, delayed tasks, pausing,
 * stopping from different threads, the execution-context pool, the exit closure and the tracer's
 * thread name. Most tests wait on notifications or counters bounded by kTimeout, so a broken
 * executor fails the test instead of hanging it. Delayed-task tests move a
 * ScopedVirtualSteadyClock, then post an empty task so the thread looks at its queues again.
 */
#include "client/base/thread_executor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/synchronization/blocking_counter.h"
#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "client/base/execution_context.h"
#include "client/base/executor_thread.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/testing/recorded_events.h"
#include "client/base/thread_identity.h"
#include "client/base/tracer.h"

namespace pelko {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Generous: reached only when the behaviour under test is broken.
constexpr absl::Duration kTimeout = absl::Seconds(30);

TEST(ThreadExecutorTest, RunsTasksWithoutDelayInPostingOrderOnItsThread) {
  ExecutorThread thread("worker", nullptr);
  RecordedEvents events;
  absl::Notification done;
  std::uint32_t id_on_thread = 0;
  thread.PostTask(PELKO_HERE, [&] { events.Add("first"); });
  // A negative delay counts as no delay, so this task keeps its posting place between the two
  // tasks posted without delay.
  thread.PostDelayedTask(-absl::Seconds(1), PELKO_HERE,
                         [&] { events.Add("negative delay"); });
  thread.PostTask(PELKO_HERE, [&] {
    events.Add(CurrentThreadName());
    events.Add(ExecutorThread::Current() == &thread ? "current handle"
                                                    : "another handle");
    id_on_thread = CurrentThreadId();
    done.Notify();
  });
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(kTimeout));
  EXPECT_THAT(events.Get(), ElementsAre("first", "negative delay", "worker",
                                        "current handle"));
  EXPECT_EQ(thread.thread_id(), id_on_thread);
  EXPECT_EQ(thread.name(), "worker");
  // Back on the test thread, which the runtime did not start, there is no current handle and the
  // name is the fallback.
  EXPECT_EQ(ExecutorThread::Current(), nullptr);
  EXPECT_EQ(CurrentThreadName(), "NonPelkoThread");
}

TEST(ThreadExecutorTest, NamesItsThreadForTheSystem) {
  ExecutorThread thread("a_long_worker_thread_name", nullptr);
  std::string system_name;
  absl::Notification done;
  thread.PostTask(PELKO_HERE, [&] {
    // The system keeps at most 16 bytes of a thread name, including the terminating null, so the
    // 25-character name comes back cut to its first 15 characters.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    system_name = name;
    done.Notify();
  });
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(kTimeout));
  EXPECT_EQ(system_name, "a_long_worker_t");
}

TEST(ThreadExecutorTest, RunsDelayedTasksInDueOrder) {
  ScopedVirtualSteadyClock clock;
  ExecutorThread thread("worker", nullptr);
  RecordedEvents events;
  absl::BlockingCounter due_tasks(4);
  const auto post = [&](absl::Duration delay, std::string name) {
    thread.PostDelayedTask(delay, PELKO_HERE, [&, name] {
      events.Add(name);
      due_tasks.DecrementCount();
    });
  };
  // Posted out of due order, so only the executor's earliest-first ordering can produce the
  // expected sequence; the two tasks due at 2 s may run in either order.
  post(absl::Seconds(3), "third");
  post(absl::Seconds(1), "first");
  post(absl::Seconds(2), "second");
  post(absl::Seconds(2), "second too");
  // An infinite delay never comes due, so the counter waits for only four tasks, and Stop drops
  // this one unrun.
  post(absl::InfiniteDuration(), "never");

  // Advancing by 3 s makes all four finite tasks due at once.
  clock.Advance(absl::Seconds(3));
  thread.PostTask(PELKO_HERE, [] {});  // wakes the thread to look again
  due_tasks.Wait();
  thread.Stop();

  const std::vector<std::string> ran = events.Get();
  ASSERT_EQ(ran.size(), 4u);
  EXPECT_EQ(ran.front(), "first");
  EXPECT_THAT(std::vector<std::string>(ran.begin() + 1, ran.end() - 1),
              UnorderedElementsAre("second", "second too"));
  EXPECT_EQ(ran.back(), "third");
}

TEST(ThreadExecutorTest, DelayedTaskPostedByATaskRunsInDueOrder) {
  ScopedVirtualSteadyClock clock;
  ExecutorThread thread("worker", nullptr);
  RecordedEvents events;
  absl::Notification second_posted;
  absl::Notification clock_moved;
  absl::BlockingCounter due_tasks(3);
  const auto task = [&](std::string name) {
    return [&, name] {
      events.Add(name);
      due_tasks.DecrementCount();
    };
  };
  // Running at 1 s, this task posts another task due at 2 s, then blocks until the clock reads 4
  // s. When it returns, both the 2 s and the 3 s tasks are due, so their order shows that due
  // time, not posting order, decides.
  thread.PostDelayedTask(absl::Seconds(1), PELKO_HERE, [&] {
    task("1 s")();
    thread.PostDelayedTask(absl::Seconds(1), PELKO_HERE, task("2 s"));
    second_posted.Notify();
    clock_moved.WaitForNotification();
  });
  thread.PostDelayedTask(absl::Seconds(3), PELKO_HERE, task("3 s"));

  clock.Advance(absl::Seconds(1));
  thread.PostTask(PELKO_HERE, [] {});  // wakes the thread to look again
  ASSERT_TRUE(second_posted.WaitForNotificationWithTimeout(kTimeout));
  // Both later tasks are due before the first one returns.
  clock.Advance(absl::Seconds(3));
  clock_moved.Notify();
  due_tasks.Wait();
  thread.Stop();
  EXPECT_THAT(events.Get(), ElementsAre("1 s", "2 s", "3 s"));
}

TEST(ThreadExecutorTest, EarlierDelayedTaskWakesTheWaitingThread) {
  ExecutorThread thread("worker", nullptr);
  absl::Notification done;
  // The thread starts waiting for the hour-long task; the 1 ms task posted after it must shorten
  // that wait, or the test runs into its timeout.
  thread.PostDelayedTask(absl::Hours(1), PELKO_HERE, [] {});
  thread.PostDelayedTask(absl::Milliseconds(1), PELKO_HERE,
                         [&] { done.Notify(); });
  EXPECT_TRUE(done.WaitForNotificationWithTimeout(kTimeout));
}

TEST(ThreadExecutorTest, StopRunsQueuedTasksAndDropsTheRest) {
  ExecutorThread thread("worker", nullptr);
  RecordedEvents events;
  // A pause without a hook keeps the thread from taking anything, so all three tasks are still
  // queued when Stop is called.
  thread.Pause(nullptr);  // holds everything posted below until Stop
  thread.PostTask(PELKO_HERE, [&] { events.Add("queued 1"); });
  thread.PostTask(PELKO_HERE, [&] { events.Add("queued 2"); });
  thread.PostDelayedTask(absl::Hours(1), PELKO_HERE,
                         [&] { events.Add("not due"); });
  // Stop runs both tasks posted without delay and drops the one due in an hour.
  thread.Stop();
  EXPECT_THAT(events.Get(), ElementsAre("queued 1", "queued 2"));

  // After Stop the executor has quit, so the posted closure is destroyed at once and its copy of
  // the pointer released, which leaves a single owner.
  const auto held = std::make_shared<int>(0);
  thread.PostTask(PELKO_HERE, [held] {});
  EXPECT_EQ(held.use_count(), 1);  // dropped at once
}

TEST(ThreadExecutorTest, PauseWithoutAHookHoldsTasksUntilUnpause) {
  ExecutorThread thread("worker", nullptr);
  thread.Pause(nullptr);
  EXPECT_TRUE(thread.IsPaused());
  bool paused_while_running = true;
  absl::Notification done;
  thread.PostTask(PELKO_HERE, [&] {
    // Unpause clears the pause before this task can run, so the task sees the executor unpaused.
    paused_while_running = thread.IsPaused();
    done.Notify();
  });
  thread.Unpause();
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(kTimeout));
  EXPECT_FALSE(paused_while_running);
}

TEST(ThreadExecutorTest, PauseWithAHookRunsBatchesAndCallsTheHook) {
  ExecutorThread thread("worker", nullptr);
  absl::BlockingCounter hook_calls(3);
  std::atomic<int> calls{0};
  // With a hook the pause keeps running batches, and IsPaused reports only a pause without a hook,
  // so it is false here.
  thread.Pause([&] {
    // The hook is called after every batch without end; only the first three calls count down,
    // because the counter must not go below zero.
    if (calls.fetch_add(1) < 3) hook_calls.DecrementCount();
  });
  EXPECT_FALSE(thread.IsPaused());
  absl::Notification task_ran;
  thread.PostTask(PELKO_HERE, [&] { task_ran.Notify(); });
  hook_calls.Wait();
  EXPECT_TRUE(task_ran.WaitForNotificationWithTimeout(kTimeout));
  thread.Stop();  // the hook refers to this scope
}

TEST(ThreadExecutorTest, RunInContextRunsOnTheThreadsPool) {
  ExecutorThread thread("worker", nullptr);
  RecordedEvents events;
  absl::Notification done;
  // The callback receives a context from the worker's pool and is expected to run on the worker
  // with that context current.
  thread.RunInContext(PELKO_HERE, [&](ExecutionContext* context) {
    events.Add(ExecutionContext::Current() == context ? "on its context"
                                                      : "elsewhere");
    events.Add(CurrentThreadName());
    done.Notify();
  });
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(kTimeout));
  EXPECT_THAT(events.Get(), ElementsAre("on its context", "worker"));

  // Keeping the executor alive past Stop shows that Run has destroyed the pool on its way out,
  // leaving the getter null.
  const std::shared_ptr<TaskExecutor> executor = thread.executor();
  thread.Stop();
  EXPECT_EQ(executor->GetExecutionContextPool(), nullptr);
}

TEST(ThreadExecutorTest, OnExitIsTheThreadsLastAction) {
  RecordedEvents events;
  absl::Notification exited;
  {
    // Leaving this block destroys the handle, which is expected to stop and join the thread: the
    // task runs first, then the exit closure after the pool is gone.
    ExecutorThread thread("worker", nullptr);
    const std::shared_ptr<TaskExecutor> executor = thread.executor();
    // The closure holds the executor by shared pointer, so it can still query the pool while the
    // handle is being destroyed.
    thread.SetOnExit([&, executor] {
      events.Add("exit on " + CurrentThreadName());
      events.Add(executor->GetExecutionContextPool() == nullptr ? "pool gone"
                                                                : "pool alive");
      exited.Notify();
    });
    thread.PostTask(PELKO_HERE, [&] { events.Add("task"); });
  }
  // No wait is needed, because the handle's destruction has already ended the thread.
  EXPECT_TRUE(exited.HasBeenNotified());
  EXPECT_THAT(events.Get(), ElementsAre("task", "exit on worker", "pool gone"));
}

TEST(ThreadExecutorTest, OnlyTheFirstStopActs) {
  // LiveCount counts every live thread in the process, so the test compares against the count
  // before it instead of an absolute number.
  const std::int32_t before = ExecutorThread::LiveCount();
  ExecutorThread thread("worker", nullptr);
  EXPECT_EQ(ExecutorThread::LiveCount(), before + 1);
  thread.Stop();
  EXPECT_EQ(ExecutorThread::LiveCount(), before);
  // A second Stop must not decrement the count again.
  thread.Stop();
  EXPECT_EQ(ExecutorThread::LiveCount(), before);
}

TEST(ThreadExecutorTest, DetachedThreadEndsOnItsOwnAfterStop) {
  absl::Notification exited;
  const std::int32_t before = ExecutorThread::LiveCount();
  {
    ExecutorThread thread("worker", nullptr);
    thread.SetOnExit([&] { exited.Notify(); });
    // Once detached, Stop does not wait for the thread; the thread still ends on its own and runs
    // its exit closure, awaited after the handle is gone.
    thread.Detach();
    thread.Stop();
    EXPECT_EQ(ExecutorThread::LiveCount(), before);
  }
  EXPECT_TRUE(exited.WaitForNotificationWithTimeout(kTimeout));
}

TEST(ThreadExecutorTest, StopOnItsOwnThreadLetsTheThreadEnd) {
  absl::Notification exited;
  const std::int32_t before = ExecutorThread::LiveCount();
  {
    ExecutorThread thread("worker", nullptr);
    thread.SetOnExit([&] { exited.Notify(); });
    // A thread cannot join itself, so this Stop, called on the worker, must still let the thread
    // end and run its exit closure.
    thread.PostTask(PELKO_HERE, [&] { thread.Stop(); });
    ASSERT_TRUE(exited.WaitForNotificationWithTimeout(kTimeout));
    EXPECT_EQ(ExecutorThread::LiveCount(), before);
  }
}

TEST(ThreadExecutorTest, ALaterStopReturnsOnlyOnceTheFirstHasJoined) {
  absl::Notification exit_entered;
  absl::Notification release_exit;
  std::atomic<bool> exit_done{false};
  ExecutorThread thread("worker", nullptr);
  thread.SetOnExit([&] {
    exit_entered.Notify();
    release_exit.WaitForNotification();
    exit_done = true;
  });
  // The first Stop stays under way while the exit closure blocks on release_exit.
  std::thread first([&] { thread.Stop(); });
  exit_entered.WaitForNotification();  // the first Stop is under way

  absl::Notification second_calling;
  bool exit_done_when_returned = false;
  // This second Stop starts while the first is still waiting; exit_done_when_returned records
  // whether it returned only after the exit closure had finished.
  std::thread second([&] {
    second_calling.Notify();
    thread.Stop();
    exit_done_when_returned = exit_done;
  });
  second_calling.WaitForNotification();
  release_exit.Notify();
  second.join();
  first.join();
  EXPECT_TRUE(exit_done_when_returned);
}

TEST(ThreadExecutorTest, HandleMayGoWhileItsThreadStopsItself) {
  absl::Notification stopping;
  absl::Notification exited;
  // The handle is held in a unique_ptr so that the host thread can destroy it at a chosen moment,
  // while the worker is still inside its own Stop through the raw pointer.
  auto thread = std::make_unique<ExecutorThread>("worker", nullptr);
  ExecutorThread* const handle = thread.get();
  thread->SetOnExit([&] { exited.Notify(); });
  thread->PostTask(PELKO_HERE, [&stopping, handle] {
    stopping.Notify();
    handle->Stop();  // the last use of the handle on this thread
  });
  stopping.WaitForNotification();
  thread.reset();  // while the thread's own Stop is under way
  EXPECT_TRUE(exited.WaitForNotificationWithTimeout(kTimeout));
}

// Records the name of every THREAD_NAME event.
class ThreadNameLog : public TraceRecorder {
 public:
  // Only THREAD_NAME events are kept; the field-event callbacks ignore their input.
  void RecordTraceEvent(const TraceEvent& event) override {
    if (event.type() == TraceEvent::THREAD_NAME) names_.Add(event.name());
  }
  void BeginFieldEvent(FieldEvent, std::uint64_t) override {}
  void EndFieldEvent(FieldEvent, bool, std::uint64_t) override {}

  std::vector<std::string> names() const { return names_.Get(); }

 private:
  RecordedEvents names_;
};

TEST(ThreadExecutorTest, TracerLearnsTheThreadsName) {
  const auto recorder = std::make_shared<ThreadNameLog>();
  Tracer tracer(recorder);
  ExecutorThread thread("traced_worker", &tracer);
  // The thread's name is expected to have reached the recorder by the time Stop has returned.
  thread.Stop();
  EXPECT_THAT(recorder->names(), Contains("traced_worker"));
}

}  // namespace
}  // namespace pelko
