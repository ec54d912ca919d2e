/*
 * Runs posted closures on the one thread that calls Run. ScheduleWork can be called from any
 * thread and queues each closure under the mutex: in a deque when it is due now, or in a heap
 * keyed by its steady-clock due time otherwise. Run loops through Wait and RunBatches until Quit
 * has been called and the deque is empty, and then runs the exit closure. Pause stops tasks from
 * running, while a pause hook lets them run and is called after each batch.
 */
#include "client/base/thread_executor.h"

#include <memory>
#include <utility>

#include "client/base/execution_context_pool.h"
#include "client/base/thread_identity.h"

namespace pelko {
namespace {

// Creates a pool on the calling thread and publishes it in `slot` for as
// long as it lives.
class PublishedPool {
 public:
  explicit PublishedPool(std::atomic<ExecutionContextPool*>* slot)
      : slot_(slot) {
    slot_->store(pool_.get());
  }
  PublishedPool(const PublishedPool&) = delete;
  PublishedPool& operator=(const PublishedPool&) = delete;
  // Clears the slot before pool_ is destroyed, so the slot stops naming the pool before the pool
  // goes away.
  ~PublishedPool() { slot_->store(nullptr); }

 private:
  std::atomic<ExecutionContextPool*>* const slot_;
  const std::unique_ptr<ExecutionContextPool> pool_ =
      std::make_unique<ExecutionContextPool>();
};

}  // namespace

ThreadExecutor::ThreadExecutor(std::string name, Tracer* tracer)
    : TaskExecutor(tracer), name_(std::move(name)) {}

ThreadExecutor::~ThreadExecutor() = default;

void ThreadExecutor::ScheduleWork(absl::Duration delay,
                                  const Location& /*location*/,
                                  std::function<void()> closure) {
  absl::MutexLock lock(&mutex_);
  if (quit_) return;  // `closure` goes with the call, after the unlock
  // A zero or negative delay runs in the next batch, ahead of that batch's delayed tasks.
  if (delay > absl::ZeroDuration()) {
    delayed_tasks_.Push(std::move(closure), TimePointPlus(SteadyNow(), delay));
  } else {
    immediate_tasks_.push_back(std::move(closure));
  }
}

ExecutionContextPool* ThreadExecutor::GetExecutionContextPool() {
  return context_pool_.load();
}

void ThreadExecutor::Run() {
  thread_id_ = CurrentThreadId();
  // thread_id_ is written before the notification, so thread_id() reads it only after it is set.
  thread_started_.Notify();
  {
    const PublishedPool pool(&context_pool_);
    while (true) {
      Wait();
      RunBatches();
      absl::MutexLock lock(&mutex_);
      // Delayed tasks still queued do not keep the loop alive after Quit.
      if (quit_ && immediate_tasks_.empty()) break;
    }
  }
  std::function<void()> on_exit;
  {
    absl::MutexLock lock(&mutex_);
    on_exit = std::move(on_exit_);
  }
  if (on_exit) on_exit();
}

void ThreadExecutor::Wait() {
  absl::MutexLock lock(&mutex_);
  // A delayed task posted during the wait wakes the loop, since that task may be due before the
  // timeout computed here.
  const std::size_t delayed_count = delayed_tasks_.size();
  const bool idle_pause = paused_ && !pause_hook_;
  const auto has_work = [&]() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_) {
    if (idle_pause) return quit_ || !paused_;
    // With a hook set, a pause counts as work, so Wait returns at once and every round calls the
    // hook.
    return quit_ || !immediate_tasks_.empty() ||
           delayed_tasks_.size() > delayed_count || paused_;
  };
  const absl::Condition condition(&has_work);
  // Paused without a hook, nothing may run when a task comes due.
  if (delayed_tasks_.empty() || idle_pause) {
    mutex_.Await(condition);
  } else {
    mutex_.AwaitWithTimeout(
        condition, TimePointDiff(delayed_tasks_.earliest_due(), SteadyNow()));
  }
}

void ThreadExecutor::RunBatches() {
  while (!RunBatch()) {
  }
}

bool ThreadExecutor::RunBatch() {
  std::deque<std::function<void()>> immediate;
  DelayedTaskHeap delayed;
  {
    absl::MutexLock lock(&mutex_);
    if (MayRunTasks()) {
      immediate.swap(immediate_tasks_);
      delayed.swap(delayed_tasks_);
    }
  }
  // Immediate tasks run unlocked so that they can post; whatever they post waits for a later
  // batch.
  for (; !immediate.empty(); immediate.pop_front()) immediate.front()();
  bool ran_delayed = false;
  while (true) {
    {
      // A task may have posted one due before the batch's next.
      absl::MutexLock lock(&mutex_);
      if (MayRunTasks()) delayed.Merge(std::move(delayed_tasks_));
    }
    if (delayed.empty() || delayed.earliest_due() > SteadyNow()) break;
    delayed.PopEarliest()();
    ran_delayed = true;
  }
  std::function<void()> pause_hook;
  bool done = false;
  {
    absl::MutexLock lock(&mutex_);
    delayed_tasks_.Merge(std::move(delayed));
    pause_hook = pause_hook_;
    // Another batch follows when this one ran a delayed task or left immediate work queued, unless
    // the executor is paused.
    done = paused_ || (!ran_delayed && immediate_tasks_.empty());
  }
  if (pause_hook) pause_hook();
  return done;
}

bool ThreadExecutor::MayRunTasks() const { return !paused_ || pause_hook_; }

void ThreadExecutor::Quit() {
  absl::MutexLock lock(&mutex_);
  quit_ = true;
  // Clearing the pause lets a paused loop wake and run the queued immediate tasks before it
  // leaves.
  paused_ = false;
}

void ThreadExecutor::Pause(std::function<void()> hook) {
  absl::MutexLock lock(&mutex_);
  paused_ = true;
  pause_hook_.swap(hook);
}  // the replaced hook goes with `hook`, after the unlock

bool ThreadExecutor::IsPaused() const {
  absl::MutexLock lock(&mutex_);
  return paused_ && !pause_hook_;
}

void ThreadExecutor::Unpause() {
  absl::MutexLock lock(&mutex_);
  paused_ = false;
}

void ThreadExecutor::SetOnExit(std::function<void()> closure) {
  absl::MutexLock lock(&mutex_);
  on_exit_.swap(closure);
}  // the replaced closure goes with `closure`, after the unlock

std::uint32_t ThreadExecutor::thread_id() const {
  thread_started_.WaitForNotification();
  return thread_id_;
}

}  // namespace pelko
