/*
 * Tests TaskExecutor's wrapping of posted tasks through three helper executors.
 * RecordingTaskExecutor records ScheduleWork calls and runs them one at a time. KeepingExecutor
 * hands raw closures to the test, and PoolTaskExecutor supplies a pool. The checks read the shared
 * State, the recorded trace events and captured log lines to show how RunTask counts, skips,
 * traces and marks tasks busy.
 */
#include "client/base/task_executor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/base/execution_context.h"
#include "client/base/execution_context_pool.h"
#include "client/base/testing/recording_task_executor.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/tracer.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records the type and name (when it has one) of every trace event.
class TraceEventLog : public TraceRecorder {
 public:
  // Each event becomes its type name, plus the name when set, for example "BEGIN RunTask" or a
  // bare "END".
  void RecordTraceEvent(const TraceEvent& event) override {
    std::string text = TraceEvent::Type_Name(event.type());
    if (event.has_name()) text += " " + event.name();
    events.push_back(text);
  }
  void BeginFieldEvent(FieldEvent, std::uint64_t) override {}
  void EndFieldEvent(FieldEvent, bool, std::uint64_t) override {}

  std::vector<std::string> events;
};

// Hands every closure it is given to the test, to call at will; the
// closures may outlive the executor.
class KeepingExecutor : public TaskExecutor {
 public:
  explicit KeepingExecutor(std::vector<std::function<void()>>* kept)
      : kept_(kept) {}
  void ScheduleWork(absl::Duration, const Location&,
                    std::function<void()> closure) override {
    // Keeping the closure lets a test call it twice or after the executor is destroyed.
    kept_->push_back(std::move(closure));
  }

 private:
  std::vector<std::function<void()>>* const kept_;
};

// An executor that keeps a pool on the test's thread once given one.
class PoolTaskExecutor : public RecordingTaskExecutor {
 public:
  ExecutionContextPool* GetExecutionContextPool() override { return pool; }

  // The test sets this public pointer directly, possibly after tasks are already posted.
  ExecutionContextPool* pool = nullptr;
};

TEST(TaskExecutorTest, PostTaskSchedulesWithExactlyZeroDelay) {
  RecordingTaskExecutor executor;
  const Location& location = PELKO_HERE;
  executor.PostTask(location, [] {});
  executor.PostDelayedTask(absl::Milliseconds(250), location, [] {});
  // A negative delay reaches ScheduleWork unchanged, not clamped to zero.
  executor.PostDelayedTask(-absl::Seconds(1), location, [] {});
  const auto calls = executor.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].delay, absl::ZeroDuration());
  EXPECT_EQ(calls[1].delay, absl::Milliseconds(250));
  EXPECT_EQ(calls[2].delay, -absl::Seconds(1));
  EXPECT_EQ(calls[0].location.line, location.line);
  // Three pending calls show that no closure ran inside PostTask or PostDelayedTask.
  EXPECT_EQ(executor.pending(), 3u);  // nothing ran inside the calls
}

TEST(TaskExecutorTest, RunningATaskCountsItAndMarksTheExecutorBusy) {
  RecordingTaskExecutor executor;
  const TaskExecutor::State& state = *executor.state();
  std::vector<bool> busy_while_running;
  executor.PostTask(PELKO_HERE,
                    [&] { busy_while_running.push_back(state.busy.load()); });
  EXPECT_EQ(state.tasks_run.load(), 0);

  executor.RunNext();
  EXPECT_THAT(busy_while_running, ElementsAre(true));
  EXPECT_FALSE(state.busy.load());
  EXPECT_EQ(state.tasks_run.load(), 1);
  EXPECT_FALSE(state.stopped.load());
}

TEST(TaskExecutorTest, APostedClosureRunsAndCountsEveryTimeItIsCalled) {
  std::vector<std::function<void()>> closures;
  KeepingExecutor executor(&closures);
  int runs = 0;
  executor.PostTask(PELKO_HERE, [&] { ++runs; });
  ASSERT_EQ(closures.size(), 1u);
  // RunTask has no run-once guard, so each call runs the callable and increments tasks_run.
  closures[0]();
  closures[0]();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(executor.state()->tasks_run.load(), 2);
}

TEST(TaskExecutorTest, StoppedStateSkipsTasksUnrun) {
  RecordingTaskExecutor executor;
  const auto alive = std::make_shared<int>(0);
  bool ran = false;
  executor.PostTask(PELKO_HERE, [&ran, alive] { ran = true; });
  // The flag is set after posting because RunTask checks it only when the task runs.
  executor.state()->stopped = true;

  executor.RunNext();
  EXPECT_FALSE(ran);
  EXPECT_EQ(executor.state()->tasks_run.load(), 0);
  EXPECT_FALSE(executor.state()->busy.load());
  EXPECT_EQ(alive.use_count(), 1);  // the closure went with the task
}

TEST(TaskExecutorTest, TaskOutlivingItsExecutorStillRuns) {
  std::vector<std::function<void()>> closures;
  std::shared_ptr<TaskExecutor::State> state;
  bool ran = false;
  {
    KeepingExecutor executor(&closures);
    state = executor.state();
    executor.PostTask(PELKO_HERE, [&] { ran = true; });
  }
  ASSERT_EQ(closures.size(), 1u);
  closures[0]();
  EXPECT_TRUE(ran);
  EXPECT_EQ(state->tasks_run.load(), 1);
}

TEST(TaskExecutorTest, ExceptionLeavesTheTaskAndClearsBusy) {
  RecordingTaskExecutor executor;
  executor.PostTask(PELKO_HERE,
                    [] { throw std::runtime_error("task failed"); });
  // tasks_run is incremented before the callable, so the throw still counts. BusyScope's
  // destructor clears busy while the exception unwinds.
  EXPECT_THROW(executor.RunNext(), std::runtime_error);
  EXPECT_FALSE(executor.state()->busy.load());
  EXPECT_EQ(executor.state()->tasks_run.load(), 1);

  // An empty std::function passes through PostTask and throws only when RunTask invokes it.
  executor.PostTask(PELKO_HERE, std::function<void()>());
  EXPECT_THROW(executor.RunNext(), std::bad_function_call);
}

TEST(TaskExecutorTest, TasksAreTracedOnlyWithATracer) {
  const auto recorder = std::make_shared<TraceEventLog>();
  Tracer tracer(recorder);
  tracer.UpdateEnabled();
  RecordingTaskExecutor traced(&tracer);
  traced.PostTask(PELKO_HERE, [&] {
    recorder->events.push_back(traced.state()->busy.load() ? "task, busy"
                                                           : "task, idle");
  });
  traced.RunNext();
  // The trace opens before the callable and closes after it, so the callable's own entry falls
  // between BEGIN and END.
  EXPECT_THAT(recorder->events,
              ElementsAre("BEGIN RunTask", "task, busy", "END"));

  recorder->events.clear();
  RecordingTaskExecutor untraced;
  untraced.PostTask(PELKO_HERE, [] {});
  untraced.RunNext();
  // A null tracer makes CreateTaskTrace record nothing.
  EXPECT_TRUE(recorder->events.empty());
}

TEST(TaskExecutorTest, RunInContextRunsOnThePoolFoundWhenTheTaskRuns) {
  PoolTaskExecutor executor;
  ExecutionContext* ran_on = nullptr;
  ExecutionContext* current = nullptr;
  executor.RunInContext(PELKO_HERE, [&](ExecutionContext* context) {
    ran_on = context;
    current = ExecutionContext::Current();
  });
  ASSERT_EQ(executor.calls().size(), 1u);
  EXPECT_EQ(executor.calls()[0].delay, absl::ZeroDuration());

  ExecutionContextPool pool;
  // The pool is assigned after RunInContext, so the test shows the lookup happens when the task
  // runs.
  executor.pool = &pool;  // set only after posting
  EXPECT_EQ(ran_on, nullptr);
  executor.RunNext();
  ASSERT_NE(ran_on, nullptr);
  // While the function runs, ExecutionContext::Current() is the context it was given.
  EXPECT_EQ(current, ran_on);
  EXPECT_EQ(executor.state()->tasks_run.load(), 1);
}

TEST(TaskExecutorTest, RunInContextWithoutAPoolDropsTheFunction) {
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  RecordingTaskExecutor executor;
  EXPECT_EQ(executor.GetExecutionContextPool(), nullptr);
  bool ran = false;
  const Location& location = PELKO_HERE;
  executor.RunInContext(location, [&](ExecutionContext*) { ran = true; });
  executor.RunNext();

  EXPECT_FALSE(ran);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::ERROR);
  // The ERROR line names the posting location, so a dropped function can be traced back to its
  // caller.
  EXPECT_THAT(log.entries()[0].text, HasSubstr(location.ToString()));
}

}  // namespace
}  // namespace pelko
