/*
 * Drives OnlineStatusTracker through connectivity reports and checks, from the names that tasks
 * and observers record in order, when queued work runs, how re-entrant calls behave, which errors
 * escape, and that a task destroying the tracker is survived. Each fixture test records into
 * `events_`; the lifetime tests build their own tracker so it can die before the test ends.
 */
#include "invalidations/online_status_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OnlineStatusTrackerTest : public testing::Test {
 protected:
  // A task that notes `name` when it runs.
  OnlineStatusTracker::Task Note(std::string name) {
    // `name` is copied into the task, so the caller's string may go away; `this` is not, so the
    // task must not run after the fixture is gone.
    return [this, name] { events_.push_back(name); };
  }
  // An observer that notes `name` and the state it is told.
  OnlineStatusTracker::Observer NoteState(std::string name) {
    return [this, name](bool online) {
      events_.push_back(name + (online ? " online" : " offline"));
    };
  }

  OnlineStatusTracker tracker_;
  std::vector<std::string> events_;
};

// The state is still unknown here, so RunWhenOnline runs the task before it returns.
TEST_F(OnlineStatusTrackerTest, UnknownStateCountsAsOnline) {
  EXPECT_TRUE(tracker_.IsOnline());
  tracker_.RunWhenOnline(Note("a"));
  EXPECT_THAT(events_, ElementsAre("a"));
}

// A second offline report releases nothing, and "c" queues behind "a" and "b".
TEST_F(OnlineStatusTrackerTest, TasksWaitWhileOfflineAndRunInQueueingOrder) {
  tracker_.OnNetworkStatusChange(false);
  EXPECT_FALSE(tracker_.IsOnline());
  tracker_.RunWhenOnline(Note("a"));
  tracker_.RunWhenOnline(Note("b"));
  tracker_.OnNetworkStatusChange(false);
  tracker_.RunWhenOnline(Note("c"));
  EXPECT_THAT(events_, IsEmpty());

  tracker_.OnNetworkStatusChange(true);
  EXPECT_TRUE(tracker_.IsOnline());
  EXPECT_THAT(events_, ElementsAre("a", "b", "c"));

  // Nothing is left waiting.
  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_, ElementsAre("a", "b", "c"));
}

// The state is already online while released tasks run, so "inner" runs at once, nested inside
// "outer", before "next".
TEST_F(OnlineStatusTrackerTest, TaskQueuedByAReleasedTaskRunsNestedInIt) {
  tracker_.OnNetworkStatusChange(false);
  tracker_.RunWhenOnline([this] {
    events_.push_back("outer begins");
    tracker_.RunWhenOnline(Note("inner"));
    events_.push_back("outer ends");
  });
  tracker_.RunWhenOnline(Note("next"));
  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_,
              ElementsAre("outer begins", "inner", "outer ends", "next"));
}

// The first task reports offline, so "later" lands in the emptied queue and waits for the next
// report; "already released" was moved out with the first batch and still runs.
TEST_F(OnlineStatusTrackerTest, TaskThatTakesTheMachineOfflineQueuesTheNext) {
  tracker_.OnNetworkStatusChange(false);
  tracker_.RunWhenOnline([this] {
    tracker_.OnNetworkStatusChange(false);
    tracker_.RunWhenOnline(Note("later"));
  });
  tracker_.RunWhenOnline(Note("already released"));
  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_, ElementsAre("already released"));

  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_, ElementsAre("already released", "later"));
}

// Observers hear the offline report before the task is queued; on coming online the task runs
// first, then the observers, and a repeated online report is told again.
TEST_F(OnlineStatusTrackerTest, ObserversHearEveryChangeAfterTheTasks) {
  tracker_.AddObserver(NoteState("first"));
  tracker_.AddObserver(NoteState("second"));
  tracker_.OnNetworkStatusChange(false);
  tracker_.RunWhenOnline(Note("task"));
  tracker_.OnNetworkStatusChange(true);
  tracker_.OnNetworkStatusChange(true);  // not filtered
  EXPECT_THAT(events_, ElementsAre("first offline", "second offline", "task",
                                   "first online", "second online",
                                   "first online", "second online"));
}

// On the first report "new" is added while the old list is moved out, so it sits first when "old"
// is put back after it. The size check adds it only once.
TEST_F(OnlineStatusTrackerTest, ObserverAddedWhileNotifyingComesFirst) {
  tracker_.AddObserver([this](bool) {
    events_.push_back("old");
    if (events_.size() == 1) tracker_.AddObserver(NoteState("new"));
  });
  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_, ElementsAre("old"));

  events_.clear();
  tracker_.OnNetworkStatusChange(false);
  EXPECT_THAT(events_, ElementsAre("new offline", "old"));
}

// Both raising tasks run, and so do the ones after them; the runtime_error is kept, the
// logic_error is dropped, and the observer is still told before the error leaves.
TEST_F(OnlineStatusTrackerTest, RaisingTasksStopNoneAndTheFirstErrorLeaves) {
  tracker_.AddObserver(NoteState("observer"));
  tracker_.OnNetworkStatusChange(false);
  events_.clear();
  tracker_.RunWhenOnline(Note("a"));
  tracker_.RunWhenOnline([] { throw std::runtime_error("first"); });
  tracker_.RunWhenOnline(Note("b"));
  tracker_.RunWhenOnline([] { throw std::logic_error("second"); });
  tracker_.RunWhenOnline(Note("c"));

  try {
    tracker_.OnNetworkStatusChange(true);
    ADD_FAILURE() << "no error raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "first");
  }
  EXPECT_THAT(events_, ElementsAre("a", "b", "c", "observer online"));

  // Nothing waits any more, and the observer stays.
  events_.clear();
  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_, ElementsAre("observer online"));
}

// The raising observer is put back with the others, so it raises again on every report.
TEST_F(OnlineStatusTrackerTest, RaisingObserverStopsNoneAndStaysRegistered) {
  tracker_.AddObserver([](bool) { throw std::runtime_error("observer"); });
  tracker_.AddObserver(NoteState("next"));
  EXPECT_THROW(tracker_.OnNetworkStatusChange(false), std::runtime_error);
  EXPECT_THAT(events_, ElementsAre("next offline"));

  EXPECT_THROW(tracker_.OnNetworkStatusChange(true), std::runtime_error);
  EXPECT_THAT(events_, ElementsAre("next offline", "next online"));
}

// Clear empties both lists but keeps the offline state.
TEST_F(OnlineStatusTrackerTest, ClearDiscardsTasksAndObserversUnrun) {
  tracker_.AddObserver(NoteState("observer"));
  tracker_.OnNetworkStatusChange(false);
  events_.clear();
  tracker_.RunWhenOnline(Note("task"));
  tracker_.Clear();
  EXPECT_FALSE(tracker_.IsOnline());

  tracker_.OnNetworkStatusChange(true);
  EXPECT_THAT(events_, IsEmpty());
}

TEST(OnlineStatusTrackerLifetimeTest, DestructionDiscardsWaitingTasksUnrun) {
  const auto held = std::make_shared<int>(0);
  {
    OnlineStatusTracker tracker;
    tracker.OnNetworkStatusChange(false);
    tracker.RunWhenOnline([held] { ++*held; });
    tracker.AddObserver([held](bool) { ++*held; });
  }
  EXPECT_EQ(*held, 0);
  // A count of one shows the destructor released both lambdas' copies of `held`.
  EXPECT_EQ(held.use_count(), 1);
}

// As a host drops the push-notification manager, and its tracker with it,
// from inside a retry that the network's return released.
TEST(OnlineStatusTrackerLifetimeTest, TaskMayDestroyTheTracker) {
  // Overwritten once the tracker is destroyed, so that any later use of it
  // goes wrong.
  constexpr std::size_t kSize = sizeof(OnlineStatusTracker);
  // The tracker lives in raw storage so that, once destroyed, its bytes can be overwritten with a
  // fixed pattern before OnNetworkStatusChange returns.
  alignas(OnlineStatusTracker) unsigned char storage[kSize];
  OnlineStatusTracker* const tracker = new (storage) OnlineStatusTracker;
  std::vector<std::string> events;
  tracker->AddObserver([&events](bool) { events.push_back("observer"); });
  tracker->OnNetworkStatusChange(false);
  events.clear();
  tracker->RunWhenOnline([&] {
    events.push_back("destroys");
    tracker->~OnlineStatusTracker();
    std::memset(storage, 0xA5, kSize);
  });
  // This task was moved out of the queue with the destroying one, so it still runs.
  tracker->RunWhenOnline([&events] { events.push_back("released with it"); });

  tracker->OnNetworkStatusChange(true);
  // The observer is not told: the alive watch expired when the tracker was destroyed.
  EXPECT_THAT(events, ElementsAre("destroys", "released with it"));
}

}  // namespace
}  // namespace pelko
