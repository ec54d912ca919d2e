/*
 * Holds TaskExecutor's non-template members. The constructor creates the State that every posted
 * task shares, RunInContext wraps a function in an ordinary posted task, and the base
 * GetExecutionContextPool reports no pool.
 */
#include "client/base/task_executor.h"

#include <utility>

#include "client/base/execution_context_pool.h"
#include "client/base/logging.h"

namespace pelko {

TaskExecutor::TaskExecutor(Tracer* tracer)
    : tracer_(tracer), state_(std::make_shared<State>()) {}

TaskExecutor::~TaskExecutor() = default;

void TaskExecutor::RunInContext(
    const Location& location, std::function<void(ExecutionContext*)> function) {
  // The task captures `this` and asks for the pool only when it runs, so the executor must still
  // exist then. A pool set after posting is still used.
  PostTask(location, [this, location, function = std::move(function)] {
    ExecutionContextPool* const pool = GetExecutionContextPool();
    if (pool == nullptr) {
      PELKO_LOG(ERROR) << "No ExecutionContextPool on this thread; dropping "
                          "the function posted at "
                       << location.ToString();
      return;
    }
    pool->Run(location, function);
  });
}

ExecutionContextPool* TaskExecutor::GetExecutionContextPool() {
  // Subclasses that keep a pool on their thread override this; callers must handle null.
  return nullptr;
}

}  // namespace pelko
