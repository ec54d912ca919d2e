/*
 * Passes each scheduled task to the Python subclass's ScheduleWork. Unlike the instrumentation
 * Log, nothing is caught here, so a missing override or a Python exception reaches the native
 * poster.
 */
#include "bindings/client/base/py_task_executor.h"

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include <utility>

namespace pelko {
namespace bindings {

void PyTaskExecutor::ScheduleWork(absl::Duration delay,
                                  const Location& location,
                                  std::function<void()> closure) {
  PYBIND11_OVERRIDE_PURE(void, TaskExecutor, ScheduleWork,
                         absl::ToInt64Milliseconds(delay), location,
                         std::move(closure));
}

}  // namespace bindings
}  // namespace pelko
