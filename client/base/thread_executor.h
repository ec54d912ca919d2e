#ifndef PELKO_CLIENT_BASE_THREAD_EXECUTOR_H_
#define PELKO_CLIENT_BASE_THREAD_EXECUTOR_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "client/base/delayed_task_heap.h"
#include "client/base/location.h"
#include "client/base/steady_clock.h"
#include "client/base/task_executor.h"
#include "client/base/tracer.h"

namespace pelko {

class ExecutionContextPool;

// The executor of one runtime thread, the thread that calls Run: it runs
// tasks posted with no delay in posting order and delayed tasks when they
// come due, earliest first (tasks due at the same nanosecond in either
// order), and keeps an ExecutionContextPool there for RunInContext. Built
// and driven by ExecutorThread; reach it through that handle.
class ThreadExecutor final : public TaskExecutor {
 public:
  ThreadExecutor(std::string name, Tracer* tracer);
  ~ThreadExecutor() override;

  // Queues `closure` to run after `delay` (zero or negative: as soon as
  // possible); an infinite delay never comes due. Once Quit has been called
  // the closure is dropped unrun.
  void ScheduleWork(absl::Duration delay, const Location& location,
                    std::function<void()> closure) override;

  // The pool of the running thread; null before Run creates it and after
  // Run has destroyed it.
  ExecutionContextPool* GetExecutionContextPool() override;

  // The loop of the executor's thread: creates the pool, runs tasks until
  // Quit, destroys the pool, then calls the exit closure. Tasks and hooks
  // run without the executor's lock and their exceptions are not caught.
  void Run();

  // Ends Run once no task without delay is left; delayed tasks not due by
  // then never run. Clears the pause.
  void Quit();

  // With an empty `hook`, stops all task execution until Unpause or Quit.
  // With a hook, runs batches of tasks over and over, calling the hook after
  // each, until Unpause or Quit. A stored hook is also called after every
  // batch once unpaused.
  void Pause(std::function<void()> hook);
  // Paused without a hook.
  bool IsPaused() const;
  void Unpause();

  // Replaces the closure that Run calls on the thread as its last action.
  void SetOnExit(std::function<void()> closure);

  const std::string& name() const { return name_; }

  // The operating system's id of the thread running Run; waits until Run
  // has started.
  std::uint32_t thread_id() const;

 private:
  // Not paused, or paused with a hook: batches take and run the queues.
  bool MayRunTasks() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  // Waits until there is something to do.
  void Wait();
  // Runs batches of the queued tasks until one reports done.
  void RunBatches();
  // Runs one batch; returns whether the loop may wait again.
  bool RunBatch();

  const std::string name_;
  std::atomic<ExecutionContextPool*> context_pool_{nullptr};
  std::uint32_t thread_id_ = 0;  // written once, before thread_started_
  absl::Notification thread_started_;

  mutable absl::Mutex mutex_;
  std::function<void()> on_exit_ ABSL_GUARDED_BY(mutex_);
  bool quit_ ABSL_GUARDED_BY(mutex_) = false;
  bool paused_ ABSL_GUARDED_BY(mutex_) = false;
  std::function<void()> pause_hook_ ABSL_GUARDED_BY(mutex_);
  std::deque<std::function<void()>> immediate_tasks_ ABSL_GUARDED_BY(mutex_);
  DelayedTaskHeap delayed_tasks_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_THREAD_EXECUTOR_H_
