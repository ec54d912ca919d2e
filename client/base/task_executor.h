#ifndef PELKO_CLIENT_BASE_TASK_EXECUTOR_H_
#define PELKO_CLIENT_BASE_TASK_EXECUTOR_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "absl/time/time.h"
#include "client/base/function_invoker.h"
#include "client/base/location.h"
#include "client/base/tracer.h"

namespace pelko {

class ExecutionContext;
class ExecutionContextPool;

// This abstract class implements a basic executor that supports tracing of
// posted and executed tasks.  Clients should subclass this and implement
// ScheduleWork() at least.
//
// Every task posted through PostTask or PostDelayedTask is wrapped by
// RunTask: it is counted in the executor's shared State, skipped once the
// State is stopped, and traced when the executor has a tracer.
//
//   executor->PostDelayedTask(absl::Seconds(1), PELKO_HERE, [this] { Retry();
//   });
class TaskExecutor {
 public:
  // Shared by the executor and every task it posted; the thread watcher
  // reads it from its own thread.
  struct State {
    std::atomic<bool> stopped{false};  // while set, tasks are skipped
    std::atomic<bool> busy{false};     // a task's callable is running
    std::atomic<std::int64_t> tasks_run{0};
  };

  // `tracer` is borrowed and may be null; it must outlive the executor and
  // every task the executor posted.
  explicit TaskExecutor(Tracer* tracer = nullptr);
  TaskExecutor(const TaskExecutor&) = delete;
  TaskExecutor& operator=(const TaskExecutor&) = delete;
  virtual ~TaskExecutor();

  // Schedules the provided closure to be run reasonably soon: after at least
  // `delay` (zero or negative: as soon as possible), never inside this call,
  // on the thread the executor serves. Callable from any thread.
  virtual void ScheduleWork(absl::Duration delay, const Location& location,
                            std::function<void()> closure) = 0;

  // Posts a task that, when it runs, starts `function` on an execution
  // context of the running thread's pool (GetExecutionContextPool, asked
  // then). The task ends when the function first yields or finishes. On a
  // thread without a pool the function is dropped with an ERROR line.
  virtual void RunInContext(const Location& location,
                            std::function<void(ExecutionContext*)> function);

  // The pool that the executor keeps on the thread it runs tasks on; null
  // here, and on executors without one.
  virtual ExecutionContextPool* GetExecutionContextPool();

  template <typename F>
  void PostTask(const Location& location, F callable) {
    PostDelayedTask(absl::ZeroDuration(), location, std::move(callable));
  }

  template <typename F>
  void PostDelayedTask(absl::Duration delay, const Location& location,
                       F callable) {
    ScheduleWork(
        delay, location,
        internal::MakeFunctionInvoker(&TaskExecutor::RunTask<F>, state_,
                                      location, std::move(callable), tracer_));
  }

  // The body of every posted task. Unless `state` is stopped: opens a task
  // trace "RunTask" (nothing with a null tracer), counts the task and runs
  // `callable` with `busy` set. `busy` is cleared however the callable
  // returns; an exception it throws leaves RunTask after the trace closes.
  template <typename F>
  static void RunTask(const std::shared_ptr<State>& state,
                      const Location& location, F callable, Tracer* tracer);

  Tracer* tracer() const { return tracer_; }
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  // Keeps `busy` set for the life of the scope.
  class BusyScope {
   public:
    explicit BusyScope(State& state) : state_(state) {
      state_.busy.exchange(true);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() { state_.busy.exchange(false); }

   private:
    State& state_;
  };

  Tracer* const tracer_;
  const std::shared_ptr<State> state_;
};

template <typename F>
void TaskExecutor::RunTask(const std::shared_ptr<State>& state,
                           const Location& location, F callable,
                           Tracer* tracer) {
  if (state->stopped.load()) return;
  const std::shared_ptr<TraceImpl> trace =
      CreateTaskTrace(tracer, location, "RunTask", {});
  state->tasks_run.fetch_add(1);
  const BusyScope busy(*state);
  callable();
}

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TASK_EXECUTOR_H_
