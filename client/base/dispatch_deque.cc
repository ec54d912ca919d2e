#include "client/base/dispatch_deque.h"

#include <utility>

#include "absl/cleanup/cleanup.h"
#include "client/base/alive_token.h"

namespace pelko {

// Clears the dispatching mark when the target drops a drain without running
// it (a pool after Shutdown, a stopped executor), so that the next push
// starts a new one instead of queueing for ever.
class DispatchDeque::UnrunDrainGuard {
 public:
  UnrunDrainGuard(DispatchDeque* deque, AliveWatch alive)
      : deque_(deque), alive_(std::move(alive)) {}
  UnrunDrainGuard(const UnrunDrainGuard&) = delete;
  UnrunDrainGuard& operator=(const UnrunDrainGuard&) = delete;
  ~UnrunDrainGuard() {
    if (armed_ && !alive_.expired()) deque_->dispatching_ = false;
  }

  void Disarm() { armed_ = false; }

 private:
  DispatchDeque* const deque_;
  const AliveWatch alive_;
  bool armed_ = true;
};

// The function a drain runs in its execution context. Copies share one
// guard: the drain counts as run once any copy is called.
class DispatchDeque::Drain {
 public:
  explicit Drain(DispatchDeque* deque)
      : deque_(deque),
        alive_(deque->alive_),
        unrun_guard_(std::make_shared<UnrunDrainGuard>(deque, alive_)) {}

  void operator()(ExecutionContext* context) const {
    unrun_guard_->Disarm();
    // A deque destroyed between the dispatch and now is never touched.
    if (alive_.expired()) return;
    const absl::Cleanup clear_dispatching = [this] {
      if (!alive_.expired()) deque_->dispatching_ = false;
    };
    while (!deque_->callbacks_.empty()) {
      const Callback callback = std::move(deque_->callbacks_.front());
      deque_->callbacks_.pop_front();
      const haldo::ds::Status status = callback(context);
      if (alive_.expired()) return;  // the callback destroyed the deque
      deque_->thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
      if (status == haldo::ds::INTERRUPTED || deque_->paused_) break;
    }
  }

 private:
  DispatchDeque* const deque_;
  const AliveWatch alive_;
  const std::shared_ptr<UnrunDrainGuard> unrun_guard_;
};

DispatchDeque::DispatchDeque(ExecutionContextPool* pool)
    : dispatcher_([pool](const Location& location,
                         std::function<void(ExecutionContext*)> function) {
        pool->Run(location, std::move(function));
      }) {}

DispatchDeque::DispatchDeque(TaskExecutor* executor)
    : dispatcher_([executor](const Location& location,
                             std::function<void(ExecutionContext*)> function) {
        executor->RunInContext(location, std::move(function));
      }) {}

DispatchDeque::~DispatchDeque() = default;

void DispatchDeque::Push(std::vector<Callback> callbacks) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  for (Callback& callback : callbacks) {
    callbacks_.push_back(std::move(callback));
  }
  MaybeDispatch();
}

void DispatchDeque::Push(Callback callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  callbacks_.push_back(std::move(callback));
  MaybeDispatch();
}

void DispatchDeque::PushFront(Callback callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  callbacks_.push_front(std::move(callback));
  MaybeDispatch();
}

void DispatchDeque::Pause() { paused_ = true; }

void DispatchDeque::Resume() {
  paused_ = false;
  MaybeDispatch();
}

void DispatchDeque::MaybeDispatch() {
  if (dispatching_ || paused_) return;
  dispatching_ = true;
  dispatcher_(PELKO_HERE, Drain(this));
}

}  // namespace pelko
