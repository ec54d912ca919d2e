#include "client/base/simple_message_loop.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "client/base/logging.h"
#include "client/base/message_loop.h"
#include "client/base/steady_clock.h"

namespace pelko {
namespace {

// The wake event's watch id; user watches follow.
constexpr std::int64_t kWakeWatchId = 1;

// kWatchOneShot and the value above it, which acts as it (see MessageLoop),
// are one-shot; every other value is persistent.
bool IsOneShot(int mode) {
  return mode == MessageLoop::kWatchOneShot ||
         mode == MessageLoop::kWatchOneShot + 1;
}

// The wake mask of a pumping wait: all input and every posted message.
constexpr DWORD kPumpWakeMask = QS_ALLINPUT | QS_ALLPOSTMESSAGE;

// Takes and dispatches every message of the thread; whether one was WM_QUIT.
bool PumpMessages() {
  bool quit_received = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) quit_received = true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return quit_received;
}

}  // namespace

DWORD WaitTimeoutMilliseconds(absl::Duration timeout) {
  if (timeout < absl::ZeroDuration()) return INFINITE;
  // Capped: a far due time must not truncate to INFINITE.
  return static_cast<DWORD>(
      std::min<std::int64_t>(absl::ToInt64Milliseconds(timeout), INFINITE - 1));
}

bool WaitForWatchedHandles(absl::Duration timeout, bool pump_messages,
                           const std::vector<SimpleMessageLoop::Watch>& watches,
                           std::vector<std::size_t>* signalled,
                           bool* quit_received) {
  std::vector<HANDLE> handles;
  handles.reserve(watches.size());
  for (const SimpleMessageLoop::Watch& watch : watches) {
    handles.push_back(watch.handle);
  }
  const DWORD count = static_cast<DWORD>(handles.size());
  const DWORD milliseconds = WaitTimeoutMilliseconds(timeout);
  const DWORD result =
      pump_messages
          ? MsgWaitForMultipleObjects(count, handles.data(), FALSE,
                                      milliseconds, kPumpWakeMask)
          : WaitForMultipleObjects(count, handles.data(), FALSE, milliseconds);
  if (result == WAIT_FAILED) return false;
  *quit_received = false;
  if (result - WAIT_OBJECT_0 < count) {
    signalled->push_back(result - WAIT_OBJECT_0);
  } else if (pump_messages) {
    *quit_received = PumpMessages();
  }
  return true;
}

SimpleMessageLoop::SimpleMessageLoop(bool pump_messages)
    : pump_messages_(pump_messages) {}

SimpleMessageLoop::~SimpleMessageLoop() {
  // Tasks go first, while the loop they may post to on destruction is whole.
  Clear();
}

bool SimpleMessageLoop::Init() {
  if (!wake_event_.Init()) return false;
  absl::MutexLock lock(&mutex_);
  watches_.push_back({++last_watch_id_, wake_event_.handle(),
                      /*one_shot=*/false, nullptr});
  return true;
}

void SimpleMessageLoop::ScheduleWork(absl::Duration delay,
                                     std::function<void()> task) {
  if (!task) {
    PELKO_LOG(ERROR) << "ScheduleWork called with an empty task";
    return;
  }
  bool refused = false;
  bool wake = false;
  {
    absl::MutexLock lock(&mutex_);
    refused = state_ == State::kDisabled && !running_;
    if (refused) {
      // `task` goes with the call, after the unlock.
    } else {
      if (delay != absl::ZeroDuration()) {
        delayed_tasks_.Push(std::move(task), TimePointPlus(SteadyNow(), delay));
      } else {
        immediate_tasks_.push_back(std::move(task));
      }
      wake = !wake_pending_;
      wake_pending_ = true;
    }
  }
  if (refused) {
    PELKO_LOG(ERROR) << "Tried to ScheduleWork on a disabled MessageLoop!";
    return;
  }
  if (wake) wake_event_.Set();
}

std::int64_t SimpleMessageLoop::WatchHandle(HANDLE handle, int mode,
                                            std::function<void()> callback) {
  ThreadChecker* checker = nullptr;
  {
    absl::MutexLock lock(&mutex_);
    checker = thread_checker_.get();
  }
  if (checker != nullptr) checker->AssertCalledOnConstructionThread(PELKO_HERE);
  if (handle == INVALID_HANDLE_VALUE || !callback) {
    PELKO_LOG(ERROR)
        << "WatchHandle called with an invalid handle or an empty callback";
    return 0;
  }
  std::int64_t id = 0;
  {
    absl::MutexLock lock(&mutex_);
    id = ++last_watch_id_;
    watches_.push_back({id, handle, IsOneShot(mode), std::move(callback)});
  }
  // A waiting loop takes the new handle into its next wait.
  wake_event_.Set();
  return id;
}

void SimpleMessageLoop::UnwatchHandle(std::int64_t id) {
  ThreadChecker* checker = nullptr;
  {
    absl::MutexLock lock(&mutex_);
    checker = thread_checker_.get();
  }
  if (checker != nullptr) {
    checker->AssertCalledOnConstructionThread(PELKO_HERE);
  }
  if (id == kWakeWatchId) {
    PELKO_LOG(ERROR) << "UnwatchHandle called with the wake event's id";
    return;
  }
  Watch removed{};  // destroyed after the unlock
  {
    absl::MutexLock lock(&mutex_);
    const auto found =
        std::find_if(watches_.begin(), watches_.end(),
                     [id](const Watch& watch) { return watch.id == id; });
    if (found != watches_.end()) {
      removed = std::move(*found);
      if (found != watches_.end() - 1) *found = std::move(watches_.back());
      watches_.pop_back();
    }
  }
  wake_event_.Set();
}

void SimpleMessageLoop::Run() {
  bool quit = false;
  bool new_run = false;
  ThreadChecker* checker = nullptr;
  {
    absl::MutexLock lock(&mutex_);
    quit = state_ != State::kRunning;
    if (!quit) {
      if (thread_checker_ == nullptr) {
        thread_checker_ = std::make_unique<ThreadChecker>();
      } else {
        checker = thread_checker_.get();
      }
      // Still set only when an earlier Run was left by an exception: its
      // pool is kept.
      new_run = !running_;
      running_ = true;
    }
  }
  if (quit) {
    PELKO_LOG(ERROR) << "Run called on MessageLoop that's already been Quit!";
    return;
  }
  if (checker != nullptr) checker->AssertCalledOnConstructionThread(PELKO_HERE);
  if (new_run) {
    pool_.reset();
    pool_ = std::make_unique<ExecutionContextPool>();
  }

  std::vector<std::function<void()>> batch;
  bool go_on = true;
  while (go_on) {
    batch.clear();
    go_on = CollectBatch(&batch);
    for (std::function<void()>& task : batch) task();
  }
  pool_.reset();

  Contents cleared;  // destroyed after the unlock
  absl::MutexLock lock(&mutex_);
  running_ = false;
  if (state_ == State::kDisabled) cleared = ClearLocked();
}

bool SimpleMessageLoop::CollectBatch(
    std::vector<std::function<void()>>* batch) {
  std::vector<Watch> watches;
  std::optional<TimePoint> earliest_due;
  {
    absl::MutexLock lock(&mutex_);
    if (immediate_tasks_.empty() && state_ != State::kRunning) return false;
    // Watches registered during the wait collect in the emptied list.
    watches.swap(watches_);
    if (!delayed_tasks_.empty()) earliest_due = delayed_tasks_.earliest_due();
  }

  absl::Duration timeout = -absl::InfiniteDuration();
  if (earliest_due) {
    timeout = std::max(TimePointDiff(*earliest_due, SteadyNow()),
                       absl::ZeroDuration());
  }
  std::vector<std::size_t> signalled;
  bool quit_received = false;
  if (!WaitForWatchedHandles(timeout, pump_messages_, watches, &signalled,
                             &quit_received)) {
    absl::MutexLock lock(&mutex_);
    RestoreWatchesLocked(std::move(watches));
    return false;
  }
  if (quit_received) {
    {
      absl::MutexLock lock(&mutex_);
      if (state_ != State::kDisabled) state_ = State::kQuit;
    }
    wake_event_.Set();
  }

  DelayedTaskHeap delayed;
  {
    absl::MutexLock lock(&mutex_);
    batch->swap(immediate_tasks_);
    delayed.swap(delayed_tasks_);
    // Only here, and only while running: a quit loop keeps waking, and a
    // wake-up set after this reset is never lost.
    if (state_ == State::kRunning && !signalled.empty() &&
        signalled.front() == 0) {
      wake_event_.Reset();
      wake_pending_ = false;
    }
  }

  if (!delayed.empty()) {
    const TimePoint now = SteadyNow();
    while (!delayed.empty() && delayed.earliest_due() <= now) {
      batch->push_back(delayed.PopEarliest());
    }
  }
  for (const std::size_t index : signalled) {
    if (index == 0) continue;
    Watch& watch = watches[index];
    if (!watch.one_shot) {
      batch->push_back(watch.callback);
      continue;
    }
    batch->push_back(std::move(watch.callback));
    if (index != watches.size() - 1) watch = std::move(watches.back());
    watches.pop_back();
  }

  absl::MutexLock lock(&mutex_);
  delayed_tasks_.Merge(std::move(delayed));
  RestoreWatchesLocked(std::move(watches));
  return true;
}

void SimpleMessageLoop::RestoreWatchesLocked(std::vector<Watch> watches) {
  if (!watches_.empty()) {
    watches.insert(watches.end(), std::make_move_iterator(watches_.begin()),
                   std::make_move_iterator(watches_.end()));
  }
  watches_ = std::move(watches);
}

void SimpleMessageLoop::Quit() {
  {
    absl::MutexLock lock(&mutex_);
    if (state_ != State::kDisabled) state_ = State::kQuit;
  }
  wake_event_.Set();
}

void SimpleMessageLoop::ResetQuit() {
  {
    absl::MutexLock lock(&mutex_);
    if (state_ != State::kDisabled) state_ = State::kRunning;
  }
  wake_event_.Set();
}

void SimpleMessageLoop::Disable() {
  Contents cleared;  // destroyed after the unlock
  {
    absl::MutexLock lock(&mutex_);
    if (state_ != State::kDisabled) {
      state_ = State::kDisabled;
      if (!running_) cleared = ClearLocked();
    }
  }
  wake_event_.Set();
}

void SimpleMessageLoop::Clear() {
  Contents cleared;  // destroyed after the unlock
  absl::MutexLock lock(&mutex_);
  cleared = ClearLocked();
}

SimpleMessageLoop::Contents SimpleMessageLoop::ClearLocked() {
  Contents cleared;
  cleared.immediate_tasks.swap(immediate_tasks_);
  cleared.delayed_tasks.swap(delayed_tasks_);
  // Only the wake event stays; while Run waits it is out of the list with
  // the watches it waits on, and every watch here was added meanwhile.
  cleared.watches.swap(watches_);
  if (!cleared.watches.empty() && cleared.watches.front().id == kWakeWatchId) {
    watches_.push_back(std::move(cleared.watches.front()));
  }
  if (state_ != State::kDisabled) state_ = State::kRunning;
  return cleared;
}

}  // namespace pelko
