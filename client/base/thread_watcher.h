#ifndef PELKO_CLIENT_BASE_THREAD_WATCHER_H_
#define PELKO_CLIENT_BASE_THREAD_WATCHER_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "absl/container/node_hash_map.h"
#include "absl/time/time.h"
#include "client/base/executor_thread.h"
#include "client/base/repeating_timer.h"
#include "client/base/steady_clock.h"
#include "client/base/task_executor.h"
#include "client/base/tracer.h"

namespace pelko {

// Reports task executors that have been busy with one and the same task for
// at least a threshold. A check on the watcher's own thread,
// "watcher_thread", looks at every watched executor's TaskExecutor::State
// each period (a tenth of the threshold, at least one second):
//
//   ThreadWatcher watcher(nullptr, absl::Seconds(30), std::move(delegate));
//   watcher.Watch(executor, /*id=*/7);  // OnHung({7}) if a task hangs
//   ...
//   watcher.Unwatch(executor);          // before the executor goes
//
// A task is reported hung at the first check at least one threshold after
// the first check that saw it running, then at the next two checks; once it
// ends, or its executor starts another task, the executor is reported in
// one OnHangEnded. An executor whose task count moves between checks is
// never reported, however long it stays busy.
class ThreadWatcher {
 public:
  // Receives the reports, on the watcher thread, with the watcher's lock
  // held: it may call Watch and Unwatch.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // Every executor over the threshold at this check, also those already
    // reported three times for their task.
    virtual void OnHung(const std::vector<std::uint64_t>& ids) = 0;
    // The reported executors that have moved on since the last check.
    virtual void OnHangEnded(const std::vector<std::uint64_t>& ids) = 0;
  };

  // Starts the watcher thread and its periodic check. `tracer` may be null;
  // it must outlive the watcher.
  ThreadWatcher(Tracer* tracer, absl::Duration threshold,
                std::unique_ptr<Delegate> delegate);
  ThreadWatcher(const ThreadWatcher&) = delete;
  ThreadWatcher& operator=(const ThreadWatcher&) = delete;
  // Stops the watcher thread first: no check runs afterwards.
  ~ThreadWatcher();

  // The period of the checks for `threshold`: a tenth of it, at least 1 s.
  static absl::Duration CheckPeriod(absl::Duration threshold);

  // Starts watching `executor` under `id`, reported back unchanged. An
  // executor already watched keeps its first id. The executor is borrowed:
  // Unwatch it before it is destroyed. Callable from any thread.
  void Watch(TaskExecutor* executor, std::uint64_t id);

  // Stops watching `executor`, if it is watched. Callable from any thread.
  void Unwatch(TaskExecutor* executor);

  // The periodic check; runs on the watcher thread.
  void Check();

 private:
  struct Entry {
    std::uint64_t id;
    std::int64_t last_tasks_run = 0;  // tasks_run when the task was first seen
    TimePoint last_progress = TimePointMin();  // then; Min: not timing
    std::uint64_t report_count = 0;  // hung reports caused by this task
  };

  // A task may cause this many hung reports, at consecutive checks.
  static constexpr std::uint64_t kMaxReportsPerTask = 3;

  const absl::Duration threshold_;
  const std::unique_ptr<Delegate> delegate_;
  const std::unique_ptr<ExecutorThread> thread_;
  RepeatingTimer checker_;
  std::recursive_mutex mutex_;  // recursive: the delegate may call back in
  absl::node_hash_map<TaskExecutor*, Entry> entries_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_THREAD_WATCHER_H_
