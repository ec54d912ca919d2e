#ifndef PELKO_BINDINGS_CLIENT_BASE_PY_TASK_EXECUTOR_H_
#define PELKO_BINDINGS_CLIENT_BASE_PY_TASK_EXECUTOR_H_

#include <functional>

#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/task_executor.h"

namespace pelko {
namespace bindings {

// The native face of the host's executor, with no tracer: ScheduleWork takes
// the interpreter lock and calls the Python ScheduleWork(delay_ms, location,
// schedule_work_closure), which every subclass must define. The delay goes
// as whole milliseconds, cut toward zero and held at the 64-bit limits; the
// closure goes over whole, so native code keeps nothing of the task.
class PyTaskExecutor : public TaskExecutor {
 public:
  PyTaskExecutor() = default;

  void ScheduleWork(absl::Duration delay, const Location& location,
                    std::function<void()> closure) override;
};

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_CLIENT_BASE_PY_TASK_EXECUTOR_H_
