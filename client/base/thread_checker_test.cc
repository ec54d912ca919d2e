/*
 * Tests the soft thread check: a checker built on one thread and asserted from another must log
 * exactly one ERROR record that names both threads, and then return. The fixture captures raw
 * records, so each test sees the report's message and the Location of the logging site.
 */
#include "client/base/thread_checker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "absl/strings/str_cat.h"
#include "client/base/debug_break.h"
#include "client/base/logger.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/thread_executor_name.h"
#include "client/base/thread_identity.h"

namespace pelko {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class ThreadCheckerTest : public ::testing::Test {
 protected:
  const Location caller_{"Connect", "wtp", 210};
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
};

TEST_F(ThreadCheckerTest, ForeignThreadIsReportedOnceAndGoesOn) {
  // Built on a runtime thread named worker, asserted there and from here.
  const std::string worker = "worker";
  // Optional, so the checker can be built on the spawned thread and still be used after that
  // thread joins.
  std::optional<ThreadChecker> checker;
  std::uint32_t worker_id = 0;
  std::thread([&] {
    // Gives this thread the executor name "worker", which the report later shows as the
    // constructing thread.
    internal::SetCurrentThreadExecutorName(&worker);
    worker_id = CurrentThreadId();
    checker.emplace();
    checker->AssertCalledOnConstructionThread(caller_);
    internal::SetCurrentThreadExecutorName(nullptr);
  }).join();
  EXPECT_THAT(log_.entries(), IsEmpty());

  // The test thread has no executor name, so the report calls it NonPelkoThread.
  checker->AssertCalledOnConstructionThread(caller_);

  const auto entries = log_.entries();
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].level, LogLevel::ERROR);
  EXPECT_EQ(
      entries[0].text,
      absl::StrCat("Location: wtp:210 - Current thread: NonPelkoThread "
                   "(ID: ",
                   CurrentThreadId(),
                   ") vs specified thread: worker (ID: ", worker_id, ")"));
  // The record's Location is the place where the checker logs, not the caller's location.
  EXPECT_STREQ(entries[0].location.file_name, "thread_checker.cc");
  EXPECT_STREQ(entries[0].location.function_name,
               "AssertCalledOnConstructionThread");
}

TEST_F(ThreadCheckerTest, CallerWithoutAFileNameKeepsTheWholeMessage) {
  std::optional<ThreadChecker> checker;
  std::uint32_t builder_id = 0;
  std::thread([&] {
    builder_id = CurrentThreadId();
    checker.emplace();
  }).join();

  // A null file name prints as empty, giving ":210", and the rest of the line still follows.
  checker->AssertCalledOnConstructionThread(Location{"Connect", nullptr, 210});

  const auto entries = log_.entries();
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].text,
            absl::StrCat("Location: :210 - Current thread: NonPelkoThread "
                         "(ID: ",
                         CurrentThreadId(),
                         ") vs specified thread: NonPelkoThread (ID: ",
                         builder_id, ")"));
}

TEST_F(ThreadCheckerTest, DisabledCheckerNeverReports) {
  ThreadChecker checker;
  checker.Disable();
  checker.AssertCalledOnConstructionThread(caller_);
  std::thread([&] {
    checker.AssertCalledOnConstructionThread(caller_);
  }).join();
  EXPECT_THAT(log_.entries(), IsEmpty());
}

TEST(ThreadCheckerDeathTest, BreaksIntoTheDebuggerWhenSwitchedOn) {
  // The threadsafe style re-runs the test binary for the child, which then spawns its own thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Location caller{"Connect", "wtp", 210};
  EXPECT_EXIT(
      {
        // The break comes also when the file's level filters the line out.
        SetLogLevel("thread_checker", LogLevel::NONE);
        EnableBreakIntoDebugger();
        ThreadChecker checker;
        std::thread([&] {
          // Level NONE filters out this call's log line, yet the call still raises SIGTRAP; "^$"
          // expects the child's output to be empty.
          checker.AssertCalledOnConstructionThread(caller);
        }).join();
      },
      ::testing::KilledBySignal(SIGTRAP), "^$");
}

}  // namespace
}  // namespace pelko
