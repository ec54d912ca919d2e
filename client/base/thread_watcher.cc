/*
 * Detects hangs: a repeating timer on the watcher's own executor thread calls Check, which
 * compares each watched executor's busy flag and task count with those seen at the previous check.
 * An executor busy on an unchanged count is timed from the check that first saw it. The recursive
 * mutex guards the entry map in Watch, Unwatch and Check, and delegate calls happen while Check
 * holds it.
 */
#include "client/base/thread_watcher.h"

#include <utility>

namespace pelko {

ThreadWatcher::ThreadWatcher(Tracer* tracer, absl::Duration threshold,
                             std::unique_ptr<Delegate> delegate)
    : threshold_(threshold),
      delegate_(std::move(delegate)),
      thread_(std::make_unique<ExecutorThread>("watcher_thread", tracer)),
      checker_(thread_->executor().get()) {
  checker_.Start(CheckPeriod(threshold_), PELKO_HERE, [this] { Check(); });
}

ThreadWatcher::~ThreadWatcher() { thread_->Stop(); }

absl::Duration ThreadWatcher::CheckPeriod(absl::Duration threshold) {
  const absl::Duration period = threshold / 10;
  return period > absl::Seconds(1) ? period : absl::Seconds(1);
}

void ThreadWatcher::Watch(TaskExecutor* executor, std::uint64_t id) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  entries_.try_emplace(executor, Entry{id});
}

void ThreadWatcher::Unwatch(TaskExecutor* executor) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  entries_.erase(executor);
}

void ThreadWatcher::Check() {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  const TimePoint now = SteadyNow();
  std::vector<std::uint64_t> hung;
  std::vector<std::uint64_t> ended;
  bool report = false;
  for (auto& [executor, entry] : entries_) {
    const TaskExecutor::State& state = *executor->state();
    const bool busy = state.busy.load();
    const std::int64_t tasks_run = state.tasks_run.load();
    if (busy && tasks_run == entry.last_tasks_run) {
      // Still the task seen at an earlier check.
      if (entry.last_progress == TimePointMin() ||
          TimePointDiff(now, entry.last_progress) < threshold_) {
        continue;
      }
      hung.push_back(entry.id);
      if (entry.report_count < kMaxReportsPerTask) {
        ++entry.report_count;
        report = true;
      }
      continue;
    }
    // Idle, or another task since the last check.
    if (entry.report_count != 0) ended.push_back(entry.id);
    entry.report_count = 0;
    // Recording the count only while busy starts timing this task from now; an idle executor
    // resets the entry, so the next busy check starts afresh.
    entry.last_tasks_run = busy ? tasks_run : 0;
    entry.last_progress = busy ? SteadyNow() : TimePointMin();
  }
  // Hang ends are reported before new hangs, and OnHung is skipped once every hung entry has used
  // up its three reports.
  if (!ended.empty()) delegate_->OnHangEnded(ended);
  if (report) delegate_->OnHung(hung);
}

}  // namespace pelko
