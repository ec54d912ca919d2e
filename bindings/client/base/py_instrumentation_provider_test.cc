/*
 * Drives PyInstrumentationProvider from native code against small Python subclasses and checks
 * what they receive. Trace events arrive as opaque copies, field events keep their full 64-bit
 * ids, and log lines arrive as raw bytes, even from threads without the interpreter lock. A
 * missing operation gives a runtime_error, while a failed Log gives an unraisable report. The
 * Python side is built once per process.
 */
#include "bindings/client/base/py_instrumentation_provider.h"

#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "apps/haldo/pelko/client/proto/field_event.pb.h"
#include "apps/haldo/pelko/client/proto/trace_event.pb.h"
#include "bindings/testing/embedded_package.h"
#include "bindings/units.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/log_level.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

// Recorder keeps every call as a tuple, RaisingLog fails in Log with the line as the error value,
// and Bare defines nothing. The hook collects unraisable reports instead of printing them.
constexpr char kProviders[] = R"(
import sys

class Recorder(InstrumentationProvider):
    def __init__(self):
        InstrumentationProvider.__init__(self)
        self.calls = []

    def RecordTraceEvent(self, event):
        self.calls.append(("trace", event))

    def BeginFieldEvent(self, event, id):
        self.calls.append(("begin", event, id))

    def EndFieldEvent(self, event, cancelled, id):
        self.calls.append(("end", event, cancelled, id))

    def Log(self, log_level, line):
        self.calls.append(("log", log_level, line))

class RaisingLog(Recorder):
    def Log(self, log_level, line):
        raise ValueError(line)

class Bare(InstrumentationProvider):
    pass

unraisable = []
sys.unraisablehook = unraisable.append
)";

// The units run once per process.
const py::dict& Providers() {
  // Registers the event message modules and the instrumentation module, then runs the Python
  // classes in a namespace that is never freed, so later tests reuse it.
  static const py::dict* const providers = [] {
    init_trace_event_proto(EmbeddedSubmodule("client.proto.trace_event_proto"));
    init_field_event_proto(EmbeddedSubmodule("client.proto.field_event_proto"));
    const py::module_ module = EmbeddedSubmodule("client.base.instrumentation");
    init_instrumentation(module);
    auto* scope = new py::dict(module.attr("__dict__"));
    py::exec(kProviders, *scope);
    return scope;
  }();
  return *providers;
}

// Builds a NUL-terminated line in the form the logger hands over. make_unique value-initializes
// the array, so the last byte is zero.
std::unique_ptr<char[]> Line(const std::string& text) {
  auto line = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(line.get(), text.data(), text.size());
  return line;
}

class PyInstrumentationProviderTest : public testing::Test {
 protected:
  // The report list is shared by all tests, so each test starts with it empty.
  void SetUp() override { Providers()["unraisable"].attr("clear")(); }

  static py::object Make(const char* class_name) {
    return Providers()[class_name]();
  }

  static py::list Calls(const py::object& provider) {
    return provider.attr("calls");
  }
};

TEST_F(PyInstrumentationProviderTest, TraceEventArrivesAsAnOwnedCopy) {
  const py::object provider = Make("Recorder");
  {
    // The event lives only in this block, so the checks after it read only what Python kept.
    TraceEvent event;
    event.set_name("RunTask");
    event.set_id(7);
    provider.cast<InstrumentationProvider*>()->RecordTraceEvent(event);
  }
  const py::tuple call = Calls(provider)[0];
  EXPECT_EQ(call[0].cast<std::string>(), "trace");
  const TraceEvent& received = call[1].cast<const TraceEvent&>();
  EXPECT_EQ(received.name(), "RunTask");
  EXPECT_EQ(received.id(), 7u);
  // Opaque to Python: nothing of the message is readable.
  EXPECT_FALSE(py::hasattr(call[1], "name"));
}

TEST_F(PyInstrumentationProviderTest, FieldEventsArriveWithTheirIds) {
  const py::object provider = Make("Recorder");
  auto* native = provider.cast<InstrumentationProvider*>();
  constexpr std::uint64_t kLargestId =
      std::numeric_limits<std::uint64_t>::max();
  native->BeginFieldEvent(static_cast<FieldEvent>(5), kLargestId);
  native->EndFieldEvent(static_cast<FieldEvent>(5), true, 3);

  const py::list calls = Calls(provider);
  EXPECT_EQ(py::repr(calls).cast<std::string>(),
            "[('begin', <FieldEvent.???: 5>, 18446744073709551615), "
            "('end', <FieldEvent.???: 5>, True, 3)]");
}

TEST_F(PyInstrumentationProviderTest, EveryOperationButLogIsRequired) {
  const py::object provider = Make("Bare");
  auto* native = provider.cast<InstrumentationProvider*>();
  // Name-and-call pairs. The lambdas capture nothing, so each converts to a plain function
  // pointer. Log is left out because it reports errors rather than throwing.
  const struct {
    const char* name;
    void (*call)(InstrumentationProvider*);
  } kOperations[] = {
      {"RecordTraceEvent",
       [](InstrumentationProvider* p) { p->RecordTraceEvent(TraceEvent()); }},
      {"BeginFieldEvent",
       [](InstrumentationProvider* p) {
         p->BeginFieldEvent(static_cast<FieldEvent>(2), 1);
       }},
      {"EndFieldEvent",
       [](InstrumentationProvider* p) {
         p->EndFieldEvent(static_cast<FieldEvent>(2), false, 1);
       }},
  };
  for (const auto& operation : kOperations) {
    try {
      operation.call(native);
      ADD_FAILURE() << operation.name << " returned";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), std::string("Tried to call pure virtual function "
                                          "\"InstrumentationProvider::") +
                                  operation.name + "\"");
    }
  }
}

// The logger delivers on whatever thread logged, which need not hold the
// interpreter lock.
TEST_F(PyInstrumentationProviderTest, LogFromAThreadWithoutTheLock) {
  const py::object provider = Make("Recorder");
  auto* native = provider.cast<InstrumentationProvider*>();
  {
    // The main thread drops the lock so that the worker's Log can take it. The join must happen
    // inside this block, since joining while still holding the lock would wait forever.
    const py::gil_scoped_release release;
    std::thread([native] {
      native->Log(LogLevel::ERROR, Line("a\xff line"));
    }).join();
  }
  // The 0xFF byte arrives untouched because the line goes over as bytes, not as text.
  EXPECT_EQ(py::repr(Calls(provider)).cast<std::string>(),
            "[('log', <LogLevel.kError: 2>, b'a\\xff line')]");
}

TEST_F(PyInstrumentationProviderTest, FailedLogDropsTheLineAsUnraisable) {
  // RaisingLog raises from its override. Bare has no Log, so the lookup fails and its
  // runtime_error becomes a RuntimeError report.
  for (const char* class_name : {"RaisingLog", "Bare"}) {
    const py::object provider = Make(class_name);
    auto* native = provider.cast<InstrumentationProvider*>();
    {
      const py::gil_scoped_release release;
      std::thread([native] {
        native->Log(LogLevel::INFO, Line("dropped"));
      }).join();
    }
    // Log leaves no Python error pending for its caller to find.
    EXPECT_FALSE(PyErr_Occurred());
  }
  const py::list reports = Providers()["unraisable"];
  ASSERT_EQ(reports.size(), 2u);
  // The ValueError's value is the line as bytes, so its text is b'dropped'.
  EXPECT_EQ(py::str(reports[0].attr("exc_value")).cast<std::string>(),
            "b'dropped'");
  EXPECT_EQ(py::str(reports[1].attr("exc_value")).cast<std::string>(),
            "Tried to call pure virtual function "
            "\"InstrumentationProvider::Log\"");
}

}  // namespace
}  // namespace bindings
}  // namespace pelko
