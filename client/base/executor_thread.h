#ifndef PELKO_CLIENT_BASE_EXECUTOR_THREAD_H_
#define PELKO_CLIENT_BASE_EXECUTOR_THREAD_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/task_executor.h"
#include "client/base/thread_executor.h"
#include "client/base/tracer.h"

namespace pelko {

// A named runtime thread running a ThreadExecutor, and the handle that
// posts to it and stops it.
//
//   ExecutorThread thread("watcher_thread", tracer);
//   thread.PostDelayedTask(absl::Seconds(5), PELKO_HERE, [] { Check(); });
//   thread.Stop();  // runs what is queued without delay, then joins
//
// On the thread, CurrentThreadName() answers the name and the system's tools
// show it (its first 15 bytes).
class ExecutorThread {
 public:
  // Starts the thread. `tracer` may be null; when set it records the
  // thread's name and must outlive the thread. Throws std::system_error when
  // the system refuses the thread.
  ExecutorThread(const std::string& name, Tracer* tracer);
  ExecutorThread(const ExecutorThread&) = delete;
  ExecutorThread& operator=(const ExecutorThread&) = delete;
  // Stop.
  ~ExecutorThread();

  // Tells the executor to quit and waits for the thread to end: tasks queued
  // without delay still run, delayed tasks not due by then never do, tasks
  // posted later are dropped. Once Detach has been called, or when called on
  // the thread itself, detaches the thread instead of waiting.
  //
  // Only the first call acts; callable from any thread. Every call returns
  // only once the thread is joined or detached, except a later call on the
  // thread itself, which returns at once (the first call may be joining it).
  void Stop();

  // Makes Stop leave the thread to end on its own instead of waiting.
  void Detach();

  // Replaces the closure that the thread calls as its last action.
  void SetOnExit(std::function<void()> closure) {
    executor_->SetOnExit(std::move(closure));
  }

  const std::string& name() const { return executor_->name(); }

  // Post to the executor, wrapped as every task is (TaskExecutor::RunTask).
  template <typename F>
  void PostTask(const Location& location, F callable) {
    executor_->PostTask(location, std::move(callable));
  }
  template <typename F>
  void PostDelayedTask(absl::Duration delay, const Location& location,
                       F callable) {
    executor_->PostDelayedTask(delay, location, std::move(callable));
  }
  void RunInContext(const Location& location,
                    std::function<void(ExecutionContext*)> function) {
    executor_->RunInContext(location, std::move(function));
  }

  // See ThreadExecutor.
  void Pause(std::function<void()> hook) { executor_->Pause(std::move(hook)); }
  bool IsPaused() const { return executor_->IsPaused(); }
  void Unpause() { executor_->Unpause(); }

  std::shared_ptr<TaskExecutor> executor() const { return executor_; }

  // The operating system's id of the thread.
  std::uint32_t thread_id() const { return executor_->thread_id(); }

  // The handle of the runtime thread that calls it; null on other threads.
  static ExecutorThread* Current();

  // Handles constructed and not yet stopped, in the whole process.
  static std::int32_t LiveCount();

 private:
  const std::shared_ptr<ThreadExecutor> executor_;
  absl::Mutex mutex_;
  bool detach_on_stop_ ABSL_GUARDED_BY(mutex_) = false;
  bool stopped_ ABSL_GUARDED_BY(mutex_) = false;   // a Stop has begun
  bool released_ ABSL_GUARDED_BY(mutex_) = false;  // joined or detached
  // Joined or detached only by the Stop call that set `stopped_`.
  std::thread thread_;
  // The id of `thread_`, kept apart so that Stop can read it while another
  // call joins or detaches `thread_`.
  const std::thread::id thread_key_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_EXECUTOR_THREAD_H_
