#ifndef PELKO_CLIENT_BASE_DISPATCH_DEQUE_H_
#define PELKO_CLIENT_BASE_DISPATCH_DEQUE_H_

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/execution_context.h"
#include "client/base/execution_context_pool.h"
#include "client/base/location.h"
#include "client/base/task_executor.h"
#include "client/base/thread_checker.h"

namespace pelko {

// Runs callbacks strictly one after another, each in an ExecutionContext, so
// that a callback may yield while the ones queued behind it wait for it:
//
//   DispatchDeque deque(&pool);
//   deque.Push([&](ExecutionContext* context) {
//     context->Yield(PELKO_HERE, &handle, [&] { StartRead(&handle); });
//     return haldo::ds::SUCCESS;
//   });
//   deque.Push(next);  // runs once the read above has finished
//
// One drain at a time takes callbacks from the front. A callback returning
// INTERRUPTED, or a Pause, stops it after that callback; the rest stay
// queued until the next Push, PushFront or Resume. Callbacks pushed while a
// drain runs are taken by that drain; one put in front runs next.
//
// Bound to the constructing thread (a soft check). A callback may destroy
// the deque: its drain then stops without touching it again. An exception
// escaping a callback leaves the drain and the rest of the queue in place.
class DispatchDeque {
 public:
  using Callback = std::function<haldo::ds::Status(ExecutionContext*)>;

  // Drains start at once, on the calling thread, in a context of `pool`.
  explicit DispatchDeque(ExecutionContextPool* pool);
  // Drains are posted to `executor` (TaskExecutor::RunInContext), whose
  // thread must be the constructing one.
  // The target is borrowed and must outlive the deque.
  explicit DispatchDeque(TaskExecutor* executor);
  DispatchDeque(const DispatchDeque&) = delete;
  DispatchDeque& operator=(const DispatchDeque&) = delete;
  // Destroys the queued callbacks unrun.
  ~DispatchDeque();

  // Appends at the back, in order, and starts a drain unless one is running
  // or the deque is paused. An empty vector still starts a drain.
  void Push(std::vector<Callback> callbacks);
  void Push(Callback callback);

  // Puts `callback` in front of every queued one, then as Push.
  void PushFront(Callback callback);

  // Stops draining after the running callback; pushes only queue meanwhile.
  void Pause();
  // Ends a Pause and starts a drain unless one is running.
  void Resume();

 private:
  class Drain;
  class UnrunDrainGuard;

  using Dispatcher = std::function<void(
      const Location&, std::function<void(ExecutionContext*)>)>;

  void MaybeDispatch();

  const Dispatcher dispatcher_;
  ThreadChecker thread_checker_;
  bool dispatching_ = false;  // a drain is handed out and not finished
  bool paused_ = false;
  std::deque<Callback> callbacks_;
  // Expires with the deque; every drain holds a weak copy.
  const std::shared_ptr<const void> alive_ = std::make_shared<bool>(false);
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_DISPATCH_DEQUE_H_
