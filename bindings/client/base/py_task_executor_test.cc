/*
 * Posts tasks through PyTaskExecutor to Python subclasses and checks each argument the override
 * gets: the delay as a whole-millisecond int, the location, and a callable that runs the task. It
 * also checks that posting works without the interpreter lock, and that a missing override or a
 * Python error reaches the poster as an exception. The Python classes are built once per process.
 */
#include "bindings/client/base/py_task_executor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>

#include "absl/time/time.h"
#include "bindings/testing/embedded_package.h"
#include "bindings/units.h"
#include "client/base/location.h"
#include "client/base/task_executor.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

// RecordingExecutor keeps every post as a (delay_ms, location, closure) tuple, FailingExecutor
// raises KeyError, and BareExecutor has no ScheduleWork.
constexpr char kExecutors[] = R"(
class RecordingExecutor(TaskExecutor):
    def __init__(self):
        TaskExecutor.__init__(self)
        self.posted = []

    def ScheduleWork(self, delay_ms, location, schedule_work_closure):
        self.posted.append((delay_ms, location, schedule_work_closure))

class FailingExecutor(TaskExecutor):
    def ScheduleWork(self, delay_ms, location, schedule_work_closure):
        raise KeyError("no room")

class BareExecutor(TaskExecutor):
    pass
)";

// The units run once per process, however many suites use them.
const py::dict& Executors() {
  // Location is registered because every post hands one to Python, which needs its type to convert
  // it.
  static const py::dict* const executors = [] {
    init_location(EmbeddedSubmodule("client.base.location"));
    const py::module_ module = EmbeddedSubmodule("client.base.task_executor");
    init_task_executor(module);
    auto* scope = new py::dict(module.attr("__dict__"));
    py::exec(kExecutors, *scope);
    return scope;
  }();
  return *executors;
}

class PyTaskExecutorTest : public testing::Test {
 protected:
  static py::object Make(const char* class_name) {
    return Executors()[class_name]();
  }

  // The (delay_ms, location, schedule_work_closure) of the last post.
  static py::tuple LastPost(const py::object& executor) {
    // Index -1 picks the newest post.
    return executor.attr("posted")[py::int_(-1)];
  }
};

struct DelayCase {
  absl::Duration delay;
  int64_t delay_ms;
};

class PostedDelayTest : public PyTaskExecutorTest,
                        public testing::WithParamInterface<DelayCase> {};

// PostDelayedTask reaches ScheduleWork with its delay converted as in the cases below.
TEST_P(PostedDelayTest, ArrivesInWholeMilliseconds) {
  const py::object executor = Make("RecordingExecutor");
  executor.cast<TaskExecutor*>()->PostDelayedTask(GetParam().delay, PELKO_HERE,
                                                  [] {});
  const py::object delay_ms = LastPost(executor)[0];
  ASSERT_TRUE(py::isinstance<py::int_>(delay_ms));
  EXPECT_EQ(delay_ms.cast<int64_t>(), GetParam().delay_ms);
}

// Delays are cut toward zero, so 1900 µs gives 1 ms and -1500 µs gives -1. Infinite delays hold at
// the int64 limits. So does int64 max / 2 seconds, about 4.6e21 ms, which is far past the int64
// range, so it holds at max.
INSTANTIATE_TEST_SUITE_P(
    TruncatedAndSaturated, PostedDelayTest,
    testing::Values(DelayCase{absl::Microseconds(1900), 1},
                    DelayCase{absl::Microseconds(500), 0},
                    DelayCase{absl::Microseconds(-1500), -1},
                    DelayCase{absl::InfiniteDuration(),
                              std::numeric_limits<int64_t>::max()},
                    DelayCase{-absl::InfiniteDuration(),
                              std::numeric_limits<int64_t>::min()},
                    DelayCase{
                        absl::Seconds(std::numeric_limits<int64_t>::max() / 2),
                        std::numeric_limits<int64_t>::max()}));

// The executor receives a Location whose text matches the one that was posted.
TEST_F(PyTaskExecutorTest, LocationArrivesAsACopy) {
  const py::object executor = Make("RecordingExecutor");
  const Location location{"Schedule", "timer", 112};
  executor.cast<TaskExecutor*>()->PostTask(location, [] {});
  EXPECT_EQ(LastPost(executor)[1].attr("ToString")().cast<std::string>(),
            "timer:112:Schedule");
}

TEST_F(PyTaskExecutorTest, ClosureRunsTheTaskOnEveryCall) {
  py::object executor = Make("RecordingExecutor");
  auto* native = executor.cast<TaskExecutor*>();
  const auto state = native->state();
  int runs = 0;
  native->PostTask(PELKO_HERE, [&runs] { ++runs; });
  const py::object closure = LastPost(executor)[2];

  // The closure given to Python is not the bare task. Each call also adds to the state's
  // tasks_run, and busy is false again afterwards.
  closure();
  executor = py::none();  // the task does not need its executor
  EXPECT_TRUE(closure().is_none());

  EXPECT_EQ(runs, 2);
  EXPECT_EQ(state->tasks_run.load(), 2);
  EXPECT_FALSE(state->busy.load());
}

TEST_F(PyTaskExecutorTest, BoundScheduleWorkReachesTheOverride) {
  const py::object executor = Make("RecordingExecutor");
  int runs = 0;
  // A Python call with keywords: the names match the override's parameters, and the C++ lambda
  // arrives as a callable that runs it.
  executor.attr("ScheduleWork")(
      py::arg("delay_ms") = -3,
      py::arg("location") = Location{"Schedule", "timer", 112},
      py::arg("schedule_work_closure") = py::cpp_function([&runs] { ++runs; }));
  const py::tuple post = LastPost(executor);
  EXPECT_EQ(post[0].cast<int64_t>(), -3);
  EXPECT_EQ(post[1].attr("ToString")().cast<std::string>(),
            "timer:112:Schedule");
  post[2]();
  EXPECT_EQ(runs, 1);
}

TEST_F(PyTaskExecutorTest, EmptyClosureArrivesAsNone) {
  const py::object executor = Make("RecordingExecutor");
  // An empty std::function converts to None, not to a callable.
  executor.cast<TaskExecutor*>()->ScheduleWork(absl::ZeroDuration(), PELKO_HERE,
                                               nullptr);
  EXPECT_TRUE(LastPost(executor)[2].is_none());
}

TEST_F(PyTaskExecutorTest, PostsFromAThreadWithoutTheInterpreterLock) {
  const py::object executor = Make("RecordingExecutor");
  auto* native = executor.cast<TaskExecutor*>();
  {
    // Released so the worker thread can take the lock; the override call acquires it on the worker
    // before touching Python.
    const py::gil_scoped_release release;
    std::thread([native] {
      native->PostDelayedTask(absl::Milliseconds(7), PELKO_HERE, [] {});
    }).join();
  }
  EXPECT_EQ(LastPost(executor)[0].cast<int64_t>(), 7);
}

TEST_F(PyTaskExecutorTest, ScheduleWorkIsRequired) {
  // TaskExecutor itself counts as bare, because its constructor builds the alias, which finds no
  // Python override.
  for (const char* class_name : {"BareExecutor", "TaskExecutor"}) {
    const py::object executor = Make(class_name);
    try {
      executor.cast<TaskExecutor*>()->PostTask(PELKO_HERE, [] {});
      ADD_FAILURE() << class_name << " posted a task";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(),
                   "Tried to call pure virtual function "
                   "\"TaskExecutor::ScheduleWork\"");
    }
  }
}

TEST_F(PyTaskExecutorTest, PythonErrorReachesThePoster) {
  const py::object executor = Make("FailingExecutor");
  try {
    executor.cast<TaskExecutor*>()->PostTask(PELKO_HERE, [] {});
    ADD_FAILURE() << "no error";
  } catch (const py::error_already_set& error) {
    // The KeyError is not caught on the native side.
    EXPECT_TRUE(error.matches(PyExc_KeyError));
  }
}

}  // namespace
}  // namespace bindings
}  // namespace pelko
