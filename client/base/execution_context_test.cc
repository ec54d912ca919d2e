/*
 * Drives contexts through a pool on the test thread. The tests cover a run that finishes, the
 * order of yield and resume, a resume before the yield, reuse order and generations, locals,
 * nesting, and interruption by Shutdown or by destroying the pool. They also cover exceptions, the
 * on-finished closure, the stack size, the guard page and the abort on a stale handle. The fixture
 * captures log records so that ERROR lines can be checked.
 */
#include "client/base/execution_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/base/execution_context_pool.h"
#include "client/base/execution_context_stack.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/yield_handle.h"
#include "platform/win32/sysinfoapi.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ExecutionContextTest : public testing::Test {
 protected:
  // Keeps only the ERROR entries, as text, in the order they were logged.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& entry : log_.entries()) {
      if (entry.level == LogLevel::ERROR) errors.push_back(entry.text);
    }
    return errors;
  }

  // A function that records its context and suspends on `handle`.
  static std::function<void(ExecutionContext*)> Suspend(
      ExecutionContext** context, YieldHandle* handle) {
    // Leaves the run suspended, with its context recorded so the test can resume it through
    // `handle`.
    return [context, handle](ExecutionContext* running) {
      *context = running;
      running->Yield(PELKO_HERE, handle, nullptr);
    };
  }

  // Declared first: the pool logs until it is gone.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  // Held by pointer so a test can destroy the pool partway through and observe the suspended runs
  // unwinding.
  std::unique_ptr<ExecutionContextPool> pool_ =
      std::make_unique<ExecutionContextPool>();
};

TEST_F(ExecutionContextTest, RunsTheFunctionOnItsContextUntilItFinishes) {
  ExecutionContext* context = nullptr;
  ExecutionContext* current_inside = nullptr;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    context = running;
    current_inside = ExecutionContext::Current();
  });
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(current_inside, context);
  EXPECT_EQ(ExecutionContext::Current(), nullptr);
  // The run finished inside Run, so Reset had already raised the generation from 1 to 2 before Run
  // returned.
  EXPECT_EQ(context->generation(), 2);  // reset for reuse
}

TEST_F(ExecutionContextTest, YieldSwitchesOutUntilResume) {
  std::vector<std::string> events;
  const auto where = [] {
    return ExecutionContext::Current() == nullptr ? "on the thread"
                                                  : "on the context";
  };
  YieldHandle handle;
  ExecutionContext* context = nullptr;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    context = running;
    running->Yield(PELKO_HERE, &handle, [&] {
      events.push_back(std::string("after yield, ") + where());
    });
    events.push_back(std::string("resumed, ") + where());
  });
  events.push_back("run returned");
  EXPECT_TRUE(handle.yielded);
  // The handle took the generation of the context's first run.
  EXPECT_EQ(handle.generation, 1);

  // The rest of the function runs on the context before Resume returns. The after-yield closure
  // ran earlier, on the thread, before Run returned.
  context->Resume(&handle);
  events.push_back("resume returned");
  EXPECT_THAT(events,
              ElementsAre("after yield, on the thread", "run returned",
                          "resumed, on the context", "resume returned"));
}

TEST_F(ExecutionContextTest, ResumeBeforeYieldKeepsTheYieldFromSuspending) {
  std::vector<std::string> events;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    YieldHandle handle;
    // The handle has not been yielded yet, so this only marks it resumed. The Yield below then
    // calls its closure at once, still on the context, and never switches out.
    running->Resume(&handle);
    EXPECT_TRUE(handle.resumed);
    running->Yield(PELKO_HERE, &handle, [&] {
      events.push_back(ExecutionContext::Current() == running
                           ? "after yield, still on the context"
                           : "after yield, elsewhere");
    });
    events.push_back("went on");
  });
  events.push_back("run returned");
  EXPECT_THAT(events, ElementsAre("after yield, still on the context",
                                  "went on", "run returned"));
}

TEST_F(ExecutionContextTest, FinishedContextIsReusedForTheNextRun) {
  const Location& first_location = PELKO_HERE;
  const Location& second_location = PELKO_HERE;
  struct Seen {
    ExecutionContext* context;
    std::int64_t generation;
    int line;
  };
  std::vector<Seen> seen;
  const auto record = [&](ExecutionContext* running) {
    seen.push_back({running, running->generation(), running->location().line});
  };
  pool_->Run(first_location, record);
  pool_->Run(second_location, record);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].context, seen[0].context);
  EXPECT_EQ(seen[0].generation, 1);
  // Reset advanced the generation, and Acquire set the location anew for the second run.
  EXPECT_EQ(seen[1].generation, 2);
  EXPECT_EQ(seen[0].line, first_location.line);
  EXPECT_EQ(seen[1].line, second_location.line);
}

TEST_F(ExecutionContextTest, RunTakesTheContextFreedLongestAgo) {
  ExecutionContext* a = nullptr;
  ExecutionContext* b = nullptr;
  YieldHandle a_handle, b_handle;
  pool_->Run(PELKO_HERE, Suspend(&a, &a_handle));
  pool_->Run(PELKO_HERE, Suspend(&b, &b_handle));
  ASSERT_NE(a, b);
  // free_ becomes [b, a]: third takes b, fourth takes a, and fifth finds free_ empty, so a new
  // context is made.
  b->Resume(&b_handle);  // b is freed first
  a->Resume(&a_handle);

  ExecutionContext* third = nullptr;
  ExecutionContext* fourth = nullptr;
  ExecutionContext* fifth = nullptr;
  YieldHandle third_handle, fourth_handle, fifth_handle;
  pool_->Run(PELKO_HERE, Suspend(&third, &third_handle));
  pool_->Run(PELKO_HERE, Suspend(&fourth, &fourth_handle));
  pool_->Run(PELKO_HERE, Suspend(&fifth, &fifth_handle));
  EXPECT_EQ(third, b);
  EXPECT_EQ(fourth, a);
  EXPECT_NE(fifth, a);
  EXPECT_NE(fifth, b);
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(ExecutionContextTest, LocalsTravelWithTheContextAndGoOnReset) {
  EXPECT_EQ(ExecutionContext::GetLocal("log:subsystem"), nullptr);
  ExecutionContext* context = nullptr;
  YieldHandle handle;
  const std::string unset;
  const std::string* on_the_thread = &unset;
  std::string after_resume;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    context = running;
    EXPECT_TRUE(ExecutionContext::SetLocal("log:subsystem", "sync"));
    EXPECT_TRUE(ExecutionContext::SetLocal("log:subsystem", "other"));
    EXPECT_EQ(ExecutionContext::GetLocal("absent"), nullptr);
    running->Yield(PELKO_HERE, &handle, [&] {
      // The closure runs on the thread, where no context is current, so GetLocal returns null.
      on_the_thread = ExecutionContext::GetLocal("log:subsystem");
    });
    after_resume = *ExecutionContext::GetLocal("log:subsystem");
  });
  EXPECT_EQ(on_the_thread, nullptr);
  context->Resume(&handle);
  EXPECT_EQ(after_resume, "sync");  // the first value stays

  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    EXPECT_EQ(running, context);
    // Reset cleared the locals before the context was reused.
    EXPECT_EQ(ExecutionContext::GetLocal("log:subsystem"), nullptr);
  });
}

TEST_F(ExecutionContextTest, SetLocalWithoutAContextFails) {
  EXPECT_FALSE(ExecutionContext::SetLocal("key", "value"));
  EXPECT_THAT(Errors(), ElementsAre("Couldn't set key to value because there "
                                    "is no ExecutionContext"));
}

TEST_F(ExecutionContextTest, NestedContextsRestoreTheCurrentContext) {
  ExecutionContext* outer = nullptr;
  ExecutionContext* inner = nullptr;
  YieldHandle outer_handle, inner_handle;
  std::vector<ExecutionContext*> current;
  const std::string* outer_local_seen_inside = nullptr;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    outer = running;
    ExecutionContext::SetLocal("key", "outer");
    // The inner run gets a context of its own, so it sees none of the outer context's locals.
    pool_->Run(PELKO_HERE, [&](ExecutionContext* nested) {
      inner = nested;
      current.push_back(ExecutionContext::Current());
      outer_local_seen_inside = ExecutionContext::GetLocal("key");
      nested->Yield(PELKO_HERE, &inner_handle, nullptr);
      current.push_back(ExecutionContext::Current());
    });
    current.push_back(ExecutionContext::Current());
    running->Yield(PELKO_HERE, &outer_handle, nullptr);
    current.push_back(ExecutionContext::Current());
  });
  current.push_back(ExecutionContext::Current());
  // Resumed from the thread, so the inner run's previous_ is now null rather than outer. When the
  // inner run finishes, the current context goes back to null.
  inner->Resume(&inner_handle);
  current.push_back(ExecutionContext::Current());
  outer->Resume(&outer_handle);

  EXPECT_EQ(outer_local_seen_inside, nullptr);
  // Expected order: inner inside inner, outer once inner yields, null once outer yields, inner on
  // resume, null after inner finishes, and outer on its resume.
  EXPECT_THAT(current,
              ElementsAre(inner, outer, nullptr, inner, nullptr, outer));
}

TEST_F(ExecutionContextTest, ShutdownInterruptsSuspendedRuns) {
  const Location& run_location = PELKO_HERE;
  const Location& yield_location = PELKO_HERE;
  std::vector<std::string> events;
  pool_->Run(run_location, [&](ExecutionContext* running) {
    YieldHandle handle;
    // Shutdown's destructor jumps in here with the interrupted flag set, so this Yield returns.
    running->Yield(PELKO_HERE, &handle, nullptr);
    events.push_back("interrupted");
    YieldHandle again;
    // While interrupted, this Yield logs two ERROR lines carrying the Run location, returns at
    // once, and never calls its closure.
    running->Yield(yield_location, &again,
                   [&] { events.push_back("after yield"); });
    events.push_back("unwound");
  });
  pool_->Shutdown();
  EXPECT_THAT(events, ElementsAre("interrupted", "unwound"));
  EXPECT_THAT(Errors(),
              ElementsAre("Trying to yield while interrupted, execution "
                          "context creation/reuse location: " +
                              run_location.ToString(),
                          "Yield location: " + yield_location.ToString()));

  bool ran = false;
  pool_->Run(PELKO_HERE, [&](ExecutionContext*) { ran = true; });
  EXPECT_FALSE(ran);
}

TEST_F(ExecutionContextTest, DestroyingThePoolInterruptsSuspendedRuns) {
  ExecutionContext* context = nullptr;
  YieldHandle handle;
  bool unwound = false;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    context = running;
    running->Yield(PELKO_HERE, &handle, nullptr);
    unwound = true;
  });
  // The pool's destructor calls Shutdown, which interrupts the run parked in Yield.
  pool_.reset();
  EXPECT_TRUE(unwound);
}

TEST_F(ExecutionContextTest, ExceptionLeavesRunAndTheContextIsReused) {
  ExecutionContext* context = nullptr;
  // RunFunction catches the throw on the context's stack. LeaveSwitch rethrows it after
  // ReturnToPool has reset the context, so the next Run reuses it at generation 2.
  EXPECT_THROW(pool_->Run(PELKO_HERE,
                          [&](ExecutionContext* running) {
                            context = running;
                            throw std::runtime_error("failed at once");
                          }),
               std::runtime_error);
  EXPECT_EQ(ExecutionContext::Current(), nullptr);

  ExecutionContext* reused = nullptr;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    reused = running;
    EXPECT_EQ(running->generation(), 2);
  });
  EXPECT_EQ(reused, context);
}

TEST_F(ExecutionContextTest, ExceptionAfterAYieldLeavesResume) {
  ExecutionContext* context = nullptr;
  YieldHandle handle;
  bool on_finished_ran = false;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    context = running;
    running->SetOnFinished([&] { on_finished_ran = true; });
    running->Yield(PELKO_HERE, &handle, nullptr);
    throw std::runtime_error("failed after resume");
  });
  try {
    context->Resume(&handle);
    ADD_FAILURE() << "Resume did not throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "failed after resume");
  }
  // OnContextLeft runs the on-finished closure before LeaveSwitch rethrows.
  EXPECT_TRUE(on_finished_ran);
  EXPECT_EQ(context->generation(), 2);
}

TEST_F(ExecutionContextTest, EmptyFunctionThrowsBadFunctionCall) {
  // Calling the empty std::function inside the context throws, and the exception leaves Run like
  // any other.
  EXPECT_THROW(pool_->Run(PELKO_HERE, nullptr), std::bad_function_call);
}

TEST_F(ExecutionContextTest, ExceptionWhileInterruptedIsLoggedAndDropped) {
  YieldHandle handle;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    running->Yield(PELKO_HERE, &handle, nullptr);
    throw std::runtime_error("interrupted");
  });
  EXPECT_NO_THROW(pool_->Shutdown());
  const std::vector<std::string> errors = Errors();
  // The run finished when interrupted, so the only ERROR line is the dropped exception.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::StartsWith(
                             "Dropping an exception that escaped an "
                             "interrupted execution context: interrupted"));
}

TEST_F(ExecutionContextTest, OnFinishedRunsOnceTheContextIsFree) {
  ExecutionContext* context = nullptr;
  ExecutionContext* reused_by_on_finished = nullptr;
  pool_->Run(PELKO_HERE, [&](ExecutionContext* running) {
    context = running;
    running->SetOnFinished([&] {
      pool_->Run(PELKO_HERE,
                 [&](ExecutionContext* next) { reused_by_on_finished = next; });
    });
  });
  // on_finished runs after Release, so the nested Run takes the same context from free_.
  EXPECT_EQ(reused_by_on_finished, context);
}

TEST(ExecutionContextStackTest, IsWholePagesOfAtMost128KiB) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // Recomputes the size independently: 128 KiB rounded down to whole pages.
  EXPECT_EQ(GetContextStackSize(), 131072u / info.dwPageSize * info.dwPageSize);
}

int Recurse(int depth) {
  // The volatile array keeps about 1 KiB per level. With depth 1 << 20, the recursion needs far
  // more than the 128 KiB stack.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return depth == 0 ? frame[0] : Recurse(depth - 1) + frame[0];
}

TEST(ExecutionContextDeathTest, OverflowingTheStackHitsTheGuardPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The recursion runs on the context's stack, and the test expects the child process to be ended
  // by SIGSEGV.
  EXPECT_EXIT(
      {
        ExecutionContextPool pool;
        pool.Run(PELKO_HERE, [](ExecutionContext*) { Recurse(1 << 20); });
      },
      testing::KilledBySignal(SIGSEGV), "");
}

// The first Resume finishes the run, and Reset raises the generation to 2. The second Resume sees
// the handle's generation 1, logs both ERROR lines and aborts.
TEST(ExecutionContextDeathTest, ResumingAFinishedRunIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ExecutionContextPool pool;
        ExecutionContext* context = nullptr;
        YieldHandle handle;
        pool.Run(PELKO_HERE, [&](ExecutionContext* running) {
          context = running;
          running->Yield(PELKO_HERE, &handle, nullptr);
        });
        context->Resume(&handle);
        context->Resume(&handle);
      },
      "Trying to resume an invalid run function that has already "
      "completed\\. Perhaps a callback containing the resume call is being "
      "invoked multiple times\\.(.|\n)*Execution context creation/reuse "
      "location: execution_context_test\\.cc:");
}

}  // namespace
}  // namespace pelko
