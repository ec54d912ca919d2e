/*
 * Gives Run a context, either the oldest free one or a newly made one, and starts the function on
 * it. Contexts come back through Release, called by a context's ReturnToPool once its run has
 * ended and it has been reset. free_ therefore holds reset contexts in the order they finished,
 * while contexts_ owns every context.
 */
#include "client/base/execution_context_pool.h"

#include <utility>

namespace pelko {

ExecutionContextPool::ExecutionContextPool() = default;

ExecutionContextPool::~ExecutionContextPool() { Shutdown(); }

void ExecutionContextPool::Run(
    const Location& location, std::function<void(ExecutionContext*)> function) {
  checker_.AssertCalledOnConstructionThread(location);
  // After Shutdown the function is dropped without running.
  if (shut_down_) return;
  ExecutionContext* const context = Acquire(location);
  context->Start(
      [context, function = std::move(function)] { function(context); });
}

void ExecutionContextPool::Shutdown() {
  checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  shut_down_ = true;
  // Each reset runs ~ExecutionContext, which interrupts a suspended run before its stack is freed.
  for (std::unique_ptr<ExecutionContext>& context : contexts_) context.reset();
  // Emptied last: an interrupted run may still resume, and so free, a
  // context that is destroyed after it.
  std::deque<ExecutionContext*>().swap(free_);
  std::vector<std::unique_ptr<ExecutionContext>>().swap(contexts_);
}

ExecutionContext* ExecutionContextPool::Acquire(const Location& location) {
  ExecutionContext* context = nullptr;
  if (free_.empty()) {
    // The pool has no limit, so each new context commits a new stack.
    contexts_.push_back(
        std::unique_ptr<ExecutionContext>(new ExecutionContext(this)));
    context = contexts_.back().get();
  } else {
    context = free_.front();
    free_.pop_front();
  }
  context->location_ = location;
  return context;
}

}  // namespace pelko
