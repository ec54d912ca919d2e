/*
 * Tests the metrics trampoline against Python subclasses run in an embedded interpreter. The tests
 * cover how an id crosses, how an override that calls the base behaves, what happens with no
 * override, how a Python exception propagates, and calls from a thread without the interpreter
 * lock. The bindings and the test classes are set up once and shared by every test.
 */
#include "bindings/client/common/py_metrics_delegate.h"

#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <thread>

#include "bindings/testing/embedded_package.h"
#include "bindings/units.h"
#include "client/base/location.h"
#include "client/common/metrics_delegate.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

// `RecordingDelegate` keeps each report in `reports`, and its `RecordAssertion` also calls the
// base. `FailingDelegate` raises on every id. `SilentDelegate` overrides nothing.
constexpr char kDelegates[] = R"(
class RecordingDelegate(MetricsDelegate):
    def __init__(self):
        MetricsDelegate.__init__(self)
        self.reports = []

    def RecordAssertionId(self, id):
        self.reports.append(id)

    def RecordAssertion(self, location):
        self.reports.append(location.ToString())
        MetricsDelegate.RecordAssertion(self, location)

class FailingDelegate(MetricsDelegate):
    def RecordAssertionId(self, id):
        raise KeyError(id)

class SilentDelegate(MetricsDelegate):
    pass
)";

// The units run once per process, however many suites use them.
const py::dict& Delegates() {
  // The dictionary is allocated and never freed, so it is not destroyed at static destruction.
  static const py::dict* const delegates = [] {
    // `Location` is bound first so the location argument can cross to Python and `ToString` can be
    // called on it.
    init_location(EmbeddedSubmodule("client.base.location"));
    const py::module_ module =
        EmbeddedSubmodule("client.common.metrics_delegate");
    init_metrics_delegate(module);
    // The script runs in the module's namespace, where `MetricsDelegate` is defined, so its
    // classes can subclass it by name.
    auto* scope = new py::dict(module.attr("__dict__"));
    py::exec(kDelegates, *scope);
    return scope;
  }();
  return *delegates;
}

class PyMetricsDelegateTest : public testing::Test {
 protected:
  static py::object Make(const char* class_name) {
    return Delegates()[class_name]();
  }

  static py::list Reports(const py::object& delegate) {
    return delegate.attr("reports");
  }
};

struct IdCase {
  uint32_t id;
  const char* text;  // as Python writes the integer it receives
};

class AssertionIdTest : public PyMetricsDelegateTest,
                        public testing::WithParamInterface<IdCase> {};

TEST_P(AssertionIdTest, ArrivesUnsigned) {
  const py::object delegate = Make("RecordingDelegate");
  // The call goes through the native virtual, as the engine's own calls would, and lands in the
  // trampoline.
  delegate.cast<MetricsDelegate*>()->RecordAssertionId(GetParam().id);
  ASSERT_EQ(Reports(delegate).size(), 1u);
  EXPECT_EQ(py::repr(Reports(delegate)[0]).cast<std::string>(),
            GetParam().text);
}

// The first and last ids have the top bit set, so a signed reading would print them negative. The
// middle id does not have it.
INSTANTIATE_TEST_SUITE_P(CheckIds, AssertionIdTest,
                         testing::Values(IdCase{0xF6F03174u, "4142936436"},
                                         IdCase{0x070754BCu, "117920956"},
                                         IdCase{0xFFFFFFFFu, "4294967295"}));

// The Python override calls the base method, which dispatches back through the trampoline. The
// override lookup sees it is already inside the override and runs the native default, so there is
// one report and no recursion.
TEST_F(PyMetricsDelegateTest, OverrideCallingTheBaseReachesTheDefaultOnce) {
  const py::object delegate = Make("RecordingDelegate");
  delegate.cast<MetricsDelegate*>()->RecordAssertion({"Run", "task", 3});
  ASSERT_EQ(Reports(delegate).size(), 1u);
  EXPECT_EQ(Reports(delegate)[0].cast<std::string>(), "task:3:Run");
}

// Without a Python override, both reports fall back to the native defaults, which record nothing
// and leave `break_on_assertion` false.
TEST_F(PyMetricsDelegateTest, ReportsWithoutOverridesDoNothing) {
  for (const char* class_name : {"SilentDelegate", "MetricsDelegate"}) {
    const py::object delegate = Make(class_name);
    auto* native = delegate.cast<MetricsDelegate*>();
    native->RecordAssertionId(0xF6F03174u);
    native->RecordAssertion({"Run", "task", 3});
    EXPECT_FALSE(native->break_on_assertion()) << class_name;
  }
}

// A Python exception raised in the override comes out of the native call as `error_already_set`,
// keeping its Python type.
TEST_F(PyMetricsDelegateTest, PythonErrorReachesTheReporter) {
  const py::object delegate = Make("FailingDelegate");
  try {
    delegate.cast<MetricsDelegate*>()->RecordAssertionId(1);
    ADD_FAILURE() << "no error";
  } catch (const py::error_already_set& error) {
    EXPECT_TRUE(error.matches(PyExc_KeyError));
  }
}

TEST_F(PyMetricsDelegateTest, ReportsFromAThreadWithoutTheInterpreterLock) {
  const py::object delegate = Make("RecordingDelegate");
  auto* native = delegate.cast<MetricsDelegate*>();
  {
    // The lock is released only until the thread joins, so the trampoline must take the lock
    // itself on the new thread.
    const py::gil_scoped_release release;
    std::thread([native] { native->RecordAssertionId(5); }).join();
  }
  EXPECT_EQ(Reports(delegate)[0].cast<int64_t>(), 5);
}

}  // namespace
}  // namespace bindings
}  // namespace pelko
