/*
 * Tests ComThread on a real thread. The checks cover loop tasks running inside the apartment on
 * the "_COM"-named thread, Stop acting once and joining, destruction waiting, WM_QUIT and a null
 * loop. Events are collected in RecordedEvents and compared in order after the thread has ended.
 */
#include "client/base/com_thread_win.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "absl/synchronization/notification.h"
#include "client/base/executor_thread.h"
#include "client/base/testing/recorded_events.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/thread_identity.h"
#include "platform/win32/windows.h"

namespace pelko::fs {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(ComThreadTest, RunsLoopTasksInTheApartmentOnANamedThread) {
  RecordedEvents events;
  absl::Notification ran;
  {
    ComThread com("shell", nullptr);
    com.SetOnExit([&] {
      // The apartment was left: a new one of the other model is allowed.
      events.Add("exit on " + CurrentThreadName());
      // S_OK for a multithreaded init shows no apartment remained on the thread; a thread still in
      // the single-threaded apartment would get a mode-change error instead.
      if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_OK) {
        events.Add("apartment left");
        CoUninitialize();
      }
    });
    com.loop()->PostTask(PELKO_HERE, [&] {
      events.Add("task on " + CurrentThreadName());
      // Already in the single-threaded apartment.
      if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_FALSE) {
        events.Add("in apartment");
        CoUninitialize();
      }
      ran.Notify();
    });
    // Waiting before the scope ends makes sure the task ran before the destructor stops the loop.
    ran.WaitForNotification();
  }
  EXPECT_THAT(events.Get(), ElementsAre("task on shell_COM", "in apartment",
                                        "exit on shell_COM", "apartment left"));
}

TEST(ComThreadTest, StopsOnce) {
  std::atomic<int> exits{0};
  const std::int32_t live_before = ExecutorThread::LiveCount();
  {
    ComThread com("twice", nullptr);
    com.SetOnExit([&] { ++exits; });
    com.Stop();
    // Stop waits for the thread, so the exit closure has already run and the live thread count is
    // back to its earlier value.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(ExecutorThread::LiveCount(), live_before);
    com.Stop();
  }
  EXPECT_EQ(exits, 1);
}

TEST(ComThreadTest, DestructionRightAfterConstructionWaitsForTheThread) {
  // Repeats to exercise destruction racing the start of the posted loop task.
  for (int i = 0; i < 20; ++i) {
    std::atomic<bool> ended{false};
    {
      ComThread com("brief", nullptr);
      com.SetOnExit([&] { ended = true; });
    }
    EXPECT_TRUE(ended);
  }
}

TEST(ComThreadTest, QuitMessageEndsTheApartmentButNotTheThread) {
  RecordedEvents events;
  absl::Notification running;
  std::atomic<DWORD> thread_id{0};
  ComThread com("quit", nullptr);
  com.SetOnExit([&] { events.Add("exit"); });
  com.loop()->PostTask(PELKO_HERE, [&] {
    thread_id = GetCurrentThreadId();
    running.Notify();
  });
  running.WaitForNotification();
  // WM_QUIT posted straight to the thread reaches the pump by a route other than Quit; Stop must
  // still end the thread and run the exit closure.
  ASSERT_TRUE(PostThreadMessageW(thread_id, WM_QUIT, 0, 0));
  // The loop quits; posting is still accepted but nothing runs it.
  com.Stop();
  EXPECT_THAT(events.Get(), ElementsAre("exit"));
}

TEST(ComThreadTest, WithoutALoopLogsAndStaysIdle) {
  ScopedLogCapture log;
  std::atomic<int> exits{0};
  {
    // A null loop takes the idle path: no task is posted, yet destruction still stops the thread
    // and runs the exit closure once.
    ComThread com("loopless", nullptr, nullptr);
    EXPECT_EQ(com.loop(), nullptr);
    com.SetOnExit([&] { ++exits; });
  }
  EXPECT_EQ(exits, 1);
  EXPECT_THAT(log.FunctionLines(),
              ElementsAre(StartsWith("ComThread Can't create the message loop "
                                     "of loopless_COM")));
}

}  // namespace
}  // namespace pelko::fs
