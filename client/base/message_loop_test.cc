/*
 * Tests MessageLoop through its public interface. Each parameterised test runs once with the
 * message pump and once without it. The tests cover the order of immediate and delayed tasks, and
 * what Quit, Disable and Clear leave behind. They also cover destroying tasks that re-enter the
 * loop, handle watches and their ids, the wait's handle limit, and posting and waking from other
 * threads. The last ones check how the pump treats WM_QUIT.
 */
#include "client/base/message_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/testing/recorded_events.h"
#include "client/base/testing/scoped_log_capture.h"
#include "platform/win32/windows.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Captured lines are the name of the logging function followed by the message, hence the doubled
// "Run" and "ScheduleWork".
constexpr char kQuitError[] =
    "Run Run called on MessageLoop that's already been Quit!";
constexpr char kDisabledError[] =
    "ScheduleWork Tried to ScheduleWork on a disabled MessageLoop!";

// A manual-reset event closed when the test ends.
class Event {
 public:
  // The event is manual reset (TRUE) and starts unsignalled (FALSE). Once Set, it stays signalled,
  // which lets persistent watches fire on every iteration.
  Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { CloseHandle(handle_); }
  HANDLE handle() const { return handle_; }
  void Set() { SetEvent(handle_); }

 private:
  const HANDLE handle_;
};

// EXPECT_NE records a failure but lets the test go on with whatever the factory returned.
std::unique_ptr<MessageLoop> NewLoop(bool pump) {
  std::unique_ptr<MessageLoop> loop =
      pump ? MessageLoop::CreateWithMessagePump(nullptr)
           : MessageLoop::Create(nullptr);
  EXPECT_NE(loop, nullptr);
  return loop;
}

class MessageLoopTest : public ::testing::TestWithParam<bool> {
 protected:
  // Each test gets a fresh loop with a null tracer, pumping when the parameter is true.
  std::unique_ptr<MessageLoop> loop_ = NewLoop(GetParam());
  RecordedEvents events_;
};

// Bool() yields false and true, so every TEST_P runs without and with the pump.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutPump, MessageLoopTest,
                         ::testing::Bool());

// A zero delay goes to the immediate tasks, while a negative delay makes a delayed task that is
// already due. Immediate tasks run first, so "immediate" precedes "negative" even though it was
// posted after it. The delayed ones follow by due time: -1, 5, 10 ms, then the quit at 20 ms.
TEST_P(MessageLoopTest, RunsImmediateTasksThenDelayedOnesByDueTime) {
  loop_->ScheduleWork(absl::Milliseconds(10), PELKO_HERE,
                      events_.Adder("10 ms"));
  loop_->ScheduleWork(absl::Milliseconds(5), PELKO_HERE, events_.Adder("5 ms"));
  loop_->ScheduleWork(-absl::Milliseconds(1), PELKO_HERE,
                      events_.Adder("negative"));
  loop_->ScheduleWork(absl::ZeroDuration(), PELKO_HERE,
                      events_.Adder("immediate"));
  loop_->ScheduleWork(absl::Milliseconds(20), PELKO_HERE,
                      [&] { loop_->Quit(); });
  loop_->Run();
  EXPECT_THAT(events_.Get(),
              ElementsAre("immediate", "negative", "5 ms", "10 ms"));
}

TEST_P(MessageLoopTest, QuitFinishesImmediateTasksAndKeepsDelayedOnes) {
  ScopedLogCapture log;
  ScopedVirtualSteadyClock clock;
  loop_->PostDelayedTask(absl::Milliseconds(50), PELKO_HERE,
                         events_.Adder("delayed"));
  loop_->PostTask(PELKO_HERE, [&] {
    loop_->Quit();
    loop_->PostTask(PELKO_HERE, events_.Adder("posted after quit"));
  });
  loop_->PostTask(PELKO_HERE, events_.Adder("same batch"));
  // The first task quits and then posts. Run ends only when quit with no immediate task left, so
  // "same batch" and the task posted after the quit both run. The 50 ms task is not due on the
  // virtual clock and stays.
  loop_->Run();
  EXPECT_THAT(events_.Get(), ElementsAre("same batch", "posted after quit"));

  // A quit loop does not run and logs kQuitError once.
  loop_->Run();
  EXPECT_THAT(log.FunctionLines(), ElementsAre(kQuitError));

  // With the clock advanced by 50 ms the delayed task is due. ResetQuit lets Run work again, and
  // this Run runs the delayed task.
  clock.Advance(absl::Milliseconds(50));
  loop_->ResetQuit();
  loop_->PostTask(PELKO_HERE, [&] { loop_->Quit(); });
  loop_->Run();
  EXPECT_THAT(events_.Get(),
              ElementsAre("same batch", "posted after quit", "delayed"));
}

TEST_P(MessageLoopTest, DisableEmptiesAnIdleLoopAndRefusesWork) {
  ScopedLogCapture log;
  // use_count shows whether the loop still holds a task's capture: 1 means only the test's own
  // pointer is left.
  auto immediate = std::make_shared<int>();
  auto delayed = std::make_shared<int>();
  auto refused = std::make_shared<int>();
  loop_->ScheduleWork(absl::ZeroDuration(), PELKO_HERE, [immediate] {});
  loop_->ScheduleWork(absl::Hours(1), PELKO_HERE, [delayed] {});
  loop_->Disable();
  // After Disable, ScheduleWork refuses the task and logs kDisabledError, so the task is destroyed
  // at once.
  loop_->ScheduleWork(absl::ZeroDuration(), PELKO_HERE, [refused] {});
  // The loop holds none of the tasks any more.
  EXPECT_EQ(immediate.use_count(), 1);
  EXPECT_EQ(delayed.use_count(), 1);
  EXPECT_EQ(refused.use_count(), 1);
  EXPECT_THAT(log.FunctionLines(), ElementsAre(kDisabledError));

  // A disabled loop counts as quit, so both Runs log kQuitError.
  loop_->Run();
  loop_->ResetQuit();  // disabled is final
  loop_->Run();
  EXPECT_THAT(log.FunctionLines(),
              ElementsAre(kDisabledError, kQuitError, kQuitError));
}

TEST_P(MessageLoopTest, DisableWhileRunningClearsWhenRunEnds) {
  ScopedLogCapture log;
  std::weak_ptr<int> delayed;
  loop_->PostTask(PELKO_HERE, [&] {
    auto held = std::make_shared<int>();
    delayed = held;
    loop_->ScheduleWork(absl::Hours(1), PELKO_HERE, [held] {});
    loop_->Disable();
    // Accepted while Run is active.
    loop_->PostTask(PELKO_HERE, events_.Adder("posted while disabled"));
  });
  loop_->Run();
  EXPECT_THAT(events_.Get(), ElementsAre("posted while disabled"));
  // The hour-long task was cleared when Run ended, which destroyed the shared_ptr it captured.
  EXPECT_TRUE(delayed.expired());
  EXPECT_THAT(log.FunctionLines(), IsEmpty());
}

// A task whose destruction posts to its loop and quits it, as a task
// holding the last reference to an object that does so on destruction.
std::function<void()> ReentrantTask(MessageLoop* loop, RecordedEvents* events) {
  // The guard is held through a shared_ptr so the copyable lambda can capture it. Its destructor
  // runs when the last copy of the task is destroyed, inside whichever loop call destroys it.
  struct OnDestruction {
    MessageLoop* loop;
    RecordedEvents* events;
    ~OnDestruction() {
      loop->ScheduleWork(absl::ZeroDuration(), PELKO_HERE,
                         events->Adder("posted on destruction"));
      loop->Quit();
    }
  };
  auto guard = std::make_shared<OnDestruction>(OnDestruction{loop, events});
  return [guard] {};
}

// Re-entrant tasks are destroyed in three places: by Clear, by Disable on an idle loop, and at the
// end of a Run that was disabled. The test passes by finishing.
TEST_P(MessageLoopTest, ClearingDestroysTasksOutsideTheLock) {
  loop_->ScheduleWork(absl::ZeroDuration(), PELKO_HERE,
                      ReentrantTask(loop_.get(), &events_));
  loop_->Clear();  // would deadlock with the tasks destroyed under the lock
  loop_->ScheduleWork(absl::Hours(1), PELKO_HERE,
                      ReentrantTask(loop_.get(), &events_));
  loop_->Disable();
  // Assigning destroys the old, disabled loop, which Disable has already emptied.
  loop_ = NewLoop(GetParam());
  loop_->PostTask(PELKO_HERE, [&] {
    loop_->ScheduleWork(absl::Hours(1), PELKO_HERE,
                        ReentrantTask(loop_.get(), &events_));
    loop_->Disable();
  });
  loop_->Run();  // clears at its end
  SUCCEED();
}

TEST_P(MessageLoopTest, DestructionDestroysTasksThatPostToTheLoop) {
  loop_->ScheduleWork(absl::ZeroDuration(), PELKO_HERE,
                      ReentrantTask(loop_.get(), &events_));
  loop_->ScheduleWork(absl::Hours(1), PELKO_HERE,
                      ReentrantTask(loop_.get(), &events_));
  // Destroying the loop destroys both pending tasks. Their destructors post to and quit the loop
  // being destroyed, and no posted task ever runs.
  loop_.reset();
  EXPECT_THAT(events_.Get(), IsEmpty());
}

TEST_P(MessageLoopTest, WatchesFireOnceOrEveryTimeTheirHandleIsSignalled) {
  Event one_shot_event, persistent_event;
  int one_shot = 0;
  int persistent = 0;
  const std::int64_t first = loop_->WatchHandle(
      one_shot_event.handle(), MessageLoop::kWatchOneShot, [&] { ++one_shot; });
  const std::int64_t second = loop_->WatchHandle(
      persistent_event.handle(), MessageLoop::kWatchPersistent, [&] {
        if (++persistent == 3) loop_->Quit();
      });
  // Id 1 is the wake event's (UnwatchHandle(1) is refused below), so watch ids start at 2.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 3);
  one_shot_event.Set();  // stays set: a one-shot watch fires anyway once
  persistent_event.Set();
  // Both events stay set. The one-shot watch is removed after its first firing, while the
  // persistent one fires each iteration until its third call quits.
  loop_->Run();
  EXPECT_EQ(one_shot, 1);
  EXPECT_EQ(persistent, 3);
}

TEST_P(MessageLoopTest, ModesOneAndThreeActAsZeroAndTwo) {
  struct Case {
    int mode;
    bool one_shot;
  };
  // Mode 7 lies outside 0 to 3 and is expected to act as persistent.
  for (const Case& c : {Case{MessageLoop::kWatchPersistent, false},
                        Case{1, false}, Case{MessageLoop::kWatchOneShot, true},
                        Case{3, true}, Case{7, false}}) {
    std::unique_ptr<MessageLoop> loop = NewLoop(GetParam());
    Event event;
    event.Set();
    int fired = 0;
    loop->WatchHandle(event.handle(), c.mode, [&] {
      // Only the first firing schedules the quit; later firings of a persistent watch just count.
      if (++fired > 1) return;
      // A persistent watch fires again meanwhile, the event being left set.
      loop->PostDelayedTask(absl::Milliseconds(20), PELKO_HERE,
                            [&] { loop->Quit(); });
    });
    loop->Run();
    if (c.one_shot) {
      EXPECT_EQ(fired, 1) << "mode " << c.mode;
    } else {
      EXPECT_GT(fired, 1) << "mode " << c.mode;
    }
  }
}

TEST_P(MessageLoopTest, UnwatchMovesTheLastWatchIntoThePlace) {
  Event two, three, four;
  const std::int64_t id_two = loop_->WatchHandle(
      two.handle(), MessageLoop::kWatchOneShot, events_.Adder("2"));
  const std::int64_t id_three =
      loop_->WatchHandle(three.handle(), MessageLoop::kWatchOneShot, [&] {
        events_.Add("3");
        // Quitting here ends Run only after both watches have fired, since watch 4 now sits at a
        // lower index and fires first.
        loop_->Quit();
      });
  const std::int64_t id_four = loop_->WatchHandle(
      four.handle(), MessageLoop::kWatchOneShot, events_.Adder("4"));
  EXPECT_THAT((std::vector<std::int64_t>{id_two, id_three, id_four}),
              ElementsAre(2, 3, 4));
  loop_->UnwatchHandle(id_two);  // [wake, 4, 3]
  loop_->UnwatchHandle(99);      // unknown: nothing
  three.Set();
  four.Set();
  loop_->Run();
  // The lowest signalled index fires first, one per iteration.
  EXPECT_THAT(events_.Get(), ElementsAre("4", "3"));
}

TEST_P(MessageLoopTest, RefusesCallerErrors) {
  ScopedLogCapture log;
  Event event;
  // The invalid handle and the empty callback each give id 0 and an ERROR line. UnwatchHandle(1),
  // the wake event's id, and an empty task are also refused with a line each, four lines in all.
  EXPECT_EQ(loop_->WatchHandle(INVALID_HANDLE_VALUE,
                               MessageLoop::kWatchPersistent, [] {}),
            0);
  EXPECT_EQ(loop_->WatchHandle(event.handle(), MessageLoop::kWatchPersistent,
                               nullptr),
            0);
  loop_->UnwatchHandle(1);
  loop_->ScheduleWork(absl::ZeroDuration(), PELKO_HERE, nullptr);
  EXPECT_THAT(
      log.FunctionLines(),
      ElementsAre(
          "WatchHandle WatchHandle called with an invalid handle or an empty "
          "callback",
          "WatchHandle WatchHandle called with an invalid handle or an empty "
          "callback",
          "UnwatchHandle UnwatchHandle called with the wake event's id",
          "ScheduleWork ScheduleWork called with an empty task"));
  // The wake event still works.
  loop_->PostTask(PELKO_HERE, [&] { loop_->Quit(); });
  loop_->Run();
}

TEST_P(MessageLoopTest, TooManyHandlesEndRunAndLeaveTheStateAsItWas) {
  const bool pump = GetParam();
  // With the wake event, one more than the wait takes.
  const DWORD limit = pump ? MAXIMUM_WAIT_OBJECTS - 1 : MAXIMUM_WAIT_OBJECTS;
  std::vector<std::unique_ptr<Event>> events;
  std::int64_t last = 0;
  for (DWORD i = 0; i < limit; ++i) {
    events.push_back(std::make_unique<Event>());
    last = loop_->WatchHandle(events.back()->handle(),
                              MessageLoop::kWatchPersistent, [] {});
  }
  loop_->PostTask(PELKO_HERE, [&] {
    events_.Add("ran");
    loop_->Quit();
  });
  // The wait fails before the posted task runs, so Run returns with the task still queued and the
  // loop not quit.
  loop_->Run();
  EXPECT_THAT(events_.Get(), IsEmpty());
  // Removing one watch brings the count back within the wait's capacity. The next Run then works
  // without ResetQuit, and the queued task runs.
  loop_->UnwatchHandle(last);
  loop_->Run();
  EXPECT_THAT(events_.Get(), ElementsAre("ran"));
}

TEST_P(MessageLoopTest, HasAPoolOnlyInsideRun) {
  EXPECT_EQ(loop_->GetExecutionContextPool(), nullptr);
  ExecutionContextPool* inside = nullptr;
  loop_->PostTask(PELKO_HERE, [&] {
    inside = loop_->GetExecutionContextPool();
    loop_->Quit();
  });
  loop_->Run();
  EXPECT_NE(inside, nullptr);
  EXPECT_EQ(loop_->GetExecutionContextPool(), nullptr);
}

TEST_P(MessageLoopTest, WakesForTasksPostedFromOtherThreads) {
  constexpr int kPosters = 4;
  constexpr int kTasksEach = 2000;
  int ran = 0;  // on the loop's thread only
  std::thread loop_thread([&] { loop_->Run(); });
  std::vector<std::thread> posters;
  for (int i = 0; i < kPosters; ++i) {
    posters.emplace_back([&] {
      for (int j = 0; j < kTasksEach; ++j) {
        loop_->PostTask(PELKO_HERE, [&ran] { ++ran; });
        // The pauses let the loop drain its tasks and wait again, so later posts have to wake it.
        if (j % 500 == 0) absl::SleepFor(absl::Microseconds(200));
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  absl::Notification all_ran;
  loop_->PostTask(PELKO_HERE, [&] {
    // This task is posted after every poster has joined, and checks all kPosters * kTasksEach =
    // 8000 increments.
    if (ran == kPosters * kTasksEach) all_ran.Notify();
    loop_->Quit();
  });
  loop_thread.join();
  EXPECT_TRUE(all_ran.HasBeenNotified());
}

TEST_P(MessageLoopTest, EveryPostWakesAnIdleLoop) {
  std::thread loop_thread([&] { loop_->Run(); });
  for (int i = 0; i < 1000; ++i) {
    auto ran = std::make_shared<absl::Notification>();
    // Each iteration waits for its task before posting the next, so every post finds the loop
    // idle.
    loop_->PostTask(PELKO_HERE, [ran] { ran->Notify(); });
    // A lost wake-up leaves the task waiting for ever.
    if (!ran->WaitForNotificationWithTimeout(absl::Seconds(30))) {
      ADD_FAILURE() << "post " << i << " did not wake the loop";
      break;
    }
  }
  // Quit from the test thread ends the Run on loop_thread.
  loop_->Quit();
  loop_thread.join();
}

TEST_P(MessageLoopTest, WatchFromAnotherThreadAfterRunIsReported) {
  ScopedLogCapture log;
  loop_->PostTask(PELKO_HERE, [&] { loop_->Quit(); });
  loop_->Run();
  Event event;
  // After a Run, the loop is bound to its thread. WatchHandle and UnwatchHandle from another
  // thread are each reported once by AssertCalledOnConstructionThread.
  std::thread([&] {
    loop_->UnwatchHandle(loop_->WatchHandle(
        event.handle(), MessageLoop::kWatchPersistent, [] {}));
  }).join();
  const auto reported = ::testing::StartsWith(
      "AssertCalledOnConstructionThread Location: simple_message_loop.cc:");
  EXPECT_THAT(log.FunctionLines(), ElementsAre(reported, reported));
}

TEST(MessageLoopPumpTest, QuitMessageFromAnotherThreadQuitsTheLoop) {
  ScopedLogCapture log;
  std::unique_ptr<MessageLoop> loop = NewLoop(/*pump=*/true);
  std::atomic<DWORD> loop_thread_id{0};
  absl::Notification running;
  RecordedEvents events;
  loop->PostTask(PELKO_HERE, [&] {
    loop_thread_id = GetCurrentThreadId();
    running.Notify();
  });
  std::thread loop_thread([&] {
    loop->Run();
    events.Add("returned");
    loop->Run();  // quit, as after Quit
  });
  running.WaitForNotification();
  // PostThreadMessageW needs the loop thread's id, which the first task recorded. The WM_QUIT ends
  // Run, so the second Run on that thread finds the loop quit and logs kQuitError.
  ASSERT_TRUE(PostThreadMessageW(loop_thread_id, WM_QUIT, 0, 0));
  loop_thread.join();
  EXPECT_THAT(events.Get(), ElementsAre("returned"));
  EXPECT_THAT(log.FunctionLines(), ElementsAre(kQuitError));
}

TEST(MessageLoopPumpTest, LoopWithoutPumpLeavesMessagesAlone) {
  std::unique_ptr<MessageLoop> loop = NewLoop(/*pump=*/false);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0));
  loop->PostDelayedTask(absl::Milliseconds(1), PELKO_HERE,
                        [&] { loop->Quit(); });
  // Without the pump, Run ends only through the 1 ms task's Quit, and the WM_QUIT is still queued
  // for the test to remove.
  loop->Run();
  EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
}

}  // namespace
}  // namespace pelko
