// TaskExecutor as Python sees it: the host subclasses it and defines
// ScheduleWork, through which every task that native code posts arrives.

#include "client/base/task_executor.h"

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "absl/time/time.h"
#include "bindings/client/base/py_task_executor.h"
#include "bindings/units.h"
#include "client/base/location.h"

// Registers TaskExecutor on the module. pybind11/functional.h lets schedule_work_closure convert
// between Python callables and std::function in both directions.
void init_task_executor(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::Location;
  using pelko::TaskExecutor;

  m.doc() = "task_executor bindings.";
  // PyTaskExecutor is the alias through which Python subclasses override ScheduleWork. init_alias
  // builds it even for TaskExecutor() itself, so a plain instance has no usable ScheduleWork.
  py::class_<TaskExecutor, pelko::bindings::PyTaskExecutor>(
      m, "TaskExecutor",
      "This abstract class implements a basic executor that supports tracing "
      "of posted and executed tasks.  Clients should subclass this and "
      "implement ScheduleWork() at least.")
      .def(py::init_alias<>(), "Constructor.")
      .def(
          "ScheduleWork",
          [](TaskExecutor& self, int64_t delay_ms, const Location& location,
             std::function<void()> schedule_work_closure) {
            // The call is virtual, so it goes to the alias, which looks up a Python override.
            // There a whole-millisecond Duration converts back to the same delay_ms.
            self.ScheduleWork(absl::Milliseconds(delay_ms), location,
                              std::move(schedule_work_closure));
          },
          "Schedules the provided closure to be run reasonably soon.",
          py::arg("delay_ms"), py::arg("location"),
          py::arg("schedule_work_closure"));
}
