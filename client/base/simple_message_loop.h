#ifndef PELKO_CLIENT_BASE_SIMPLE_MESSAGE_LOOP_H_
#define PELKO_CLIENT_BASE_SIMPLE_MESSAGE_LOOP_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "client/base/delayed_task_heap.h"
#include "client/base/execution_context_pool.h"
#include "client/base/thread_checker.h"
#include "client/base/watchable_event_win.h"
#include "platform/win32/windows.h"

namespace pelko {

// The state and algorithm of a message loop (see MessageLoop, which is how
// callers reach it). Each iteration waits on the watched handles (the wake
// event first) until the earliest delayed task is due, then runs a batch:
// every immediate task in posting order, the delayed tasks now due earliest
// first, then the callback of the signalled watch, if any. A pumping loop
// also takes and dispatches the thread's messages in iterations where no
// handle was signalled; a WM_QUIT among them quits the loop.
class SimpleMessageLoop {
 public:
  struct Watch {
    std::int64_t id;
    HANDLE handle;
    bool one_shot;
    std::function<void()> callback;
  };

  explicit SimpleMessageLoop(bool pump_messages);
  SimpleMessageLoop(const SimpleMessageLoop&) = delete;
  SimpleMessageLoop& operator=(const SimpleMessageLoop&) = delete;
  // Destroys the tasks and watches unrun and closes the wake event.
  ~SimpleMessageLoop();

  // Creates the wake event and makes it the first watch (id 1); false when
  // the event cannot be created.
  bool Init();

  // Any thread. Queues `task` to run after `delay`: a zero delay is
  // immediate, any other (negative ones too) is delayed. A disabled loop
  // that is not running logs "Tried to ScheduleWork on a disabled
  // MessageLoop!" and drops the task.
  void ScheduleWork(absl::Duration delay, std::function<void()> task);

  // The loop's thread, or any thread before the first Run. Watches `handle`
  // and returns the watch's id (from 2 on): its callback runs on the loop
  // each time the handle is found signalled, or only once when `mode` is
  // one-shot (see MessageLoop). An invalid handle or empty callback is
  // refused with an ERROR line and id 0.
  std::int64_t WatchHandle(HANDLE handle, int mode,
                           std::function<void()> callback);
  // Likewise. Removes the watch `id`, moving the last watch into its place;
  // an unknown id only wakes the loop. The wake event's id is refused.
  void UnwatchHandle(std::int64_t id);

  // The loop's thread. Runs iterations until the loop is quit or disabled
  // and has no immediate task left, or a wait fails; logs "Run called on
  // MessageLoop that's already been Quit!" when called on such a loop. Must
  // not be entered again from one of its own tasks.
  void Run();

  // Any thread. Quit ends Run once no immediate task is left; ResetQuit
  // makes a quit loop runnable again; Disable quits for good and clears the
  // loop (at once when idle, else when Run ends); Clear destroys every task
  // and watch but the wake event and makes a quit loop runnable. Disabled
  // is final.
  void Quit();
  void ResetQuit();
  void Disable();
  void Clear();

  // The loop thread's pool while Run is active; null otherwise. Read on the
  // loop's thread.
  ExecutionContextPool* execution_context_pool() const { return pool_.get(); }

 private:
  enum class State : std::int32_t { kRunning = 0, kQuit = 1, kDisabled = 2 };

  // What Clear takes out of the loop. It is destroyed after the lock is
  // released, since a task's destructor may post to the loop or quit it.
  struct Contents {
    std::vector<std::function<void()>> immediate_tasks;
    DelayedTaskHeap delayed_tasks;
    std::vector<Watch> watches;
  };
  Contents ClearLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  // One iteration: waits, then fills `batch`. False when Run should end.
  bool CollectBatch(std::vector<std::function<void()>>* batch);

  // Puts the watches taken out for a wait back, before those registered
  // meanwhile.
  void RestoreWatchesLocked(std::vector<Watch> watches)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  const bool pump_messages_;
  bool running_ ABSL_GUARDED_BY(mutex_) = false;
  // Created by Run, on the loop's thread, and destroyed when it ends.
  std::unique_ptr<ExecutionContextPool> pool_;
  WatchableEvent wake_event_;

  absl::Mutex mutex_;
  State state_ ABSL_GUARDED_BY(mutex_) = State::kRunning;
  // A task was posted since the wake event was last reset: the event is set,
  // or its poster is about to set it, so later posts need not.
  bool wake_pending_ ABSL_GUARDED_BY(mutex_) = false;
  std::int64_t last_watch_id_ ABSL_GUARDED_BY(mutex_) = 0;
  std::vector<std::function<void()>> immediate_tasks_ ABSL_GUARDED_BY(mutex_);
  DelayedTaskHeap delayed_tasks_ ABSL_GUARDED_BY(mutex_);
  // The wake event first, except while Run has them out for a wait.
  std::vector<Watch> watches_ ABSL_GUARDED_BY(mutex_);
  // Made by the first Run, bound to its thread.
  std::unique_ptr<ThreadChecker> thread_checker_ ABSL_GUARDED_BY(mutex_);
};

// The wait's milliseconds for `timeout`: INFINITE when negative, else the
// whole milliseconds, at most INFINITE - 1 (about 49.7 days).
DWORD WaitTimeoutMilliseconds(absl::Duration timeout);

// Waits on the watches' handles, in list order, for at most `timeout`
// (see WaitTimeoutMilliseconds). A signalled handle's index goes to
// `signalled`; otherwise, when `pump_messages`, every message of the thread is
// taken and dispatched, and `quit_received` tells whether one was WM_QUIT.
// False only when the wait itself fails (a bad handle, too many of them).
bool WaitForWatchedHandles(absl::Duration timeout, bool pump_messages,
                           const std::vector<SimpleMessageLoop::Watch>& watches,
                           std::vector<std::size_t>* signalled,
                           bool* quit_received);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_SIMPLE_MESSAGE_LOOP_H_
