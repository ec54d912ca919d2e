#ifndef PELKO_CLIENT_BASE_EXECUTION_CONTEXT_POOL_H_
#define PELKO_CLIENT_BASE_EXECUTION_CONTEXT_POOL_H_

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "client/base/execution_context.h"
#include "client/base/location.h"
#include "client/base/thread_checker.h"

namespace pelko {

// Starts functions on execution contexts of one thread and keeps finished
// contexts for reuse, so that steady operation makes no new stacks. Has no
// size limit: a context is made whenever none is free. Every operation
// belongs to the constructing thread (a soft check), and the pool must not
// be shut down or destroyed from code running on one of its contexts.
class ExecutionContextPool {
 public:
  ExecutionContextPool();
  ExecutionContextPool(const ExecutionContextPool&) = delete;
  ExecutionContextPool& operator=(const ExecutionContextPool&) = delete;
  // Shutdown.
  ~ExecutionContextPool();

  // Starts `function` on a free context (the one freed longest ago) or a new
  // one, and returns when the function first yields or finishes. Rethrows an
  // exception that escapes the function before that. After Shutdown drops
  // the function.
  void Run(const Location& location,
           std::function<void(ExecutionContext*)> function);

  // Destroys every context in creation order, interrupting suspended ones
  // (see ~ExecutionContext); later Run calls do nothing.
  void Shutdown();

  // Turns the thread check off for good.
  void DisableThreadCheck() { checker_.Disable(); }

 private:
  friend class ExecutionContext;

  // A context to run on, its location set to `location`.
  ExecutionContext* Acquire(const Location& location);

  // Called by a context whose run has finished and that has been reset.
  void Release(ExecutionContext* context) { free_.push_back(context); }

  std::deque<ExecutionContext*> free_;                       // oldest first
  std::vector<std::unique_ptr<ExecutionContext>> contexts_;  // creation order
  bool shut_down_ = false;
  ThreadChecker checker_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_EXECUTION_CONTEXT_POOL_H_
