// The host's side of the runtime's instrumentation: the severity enumeration,
// the provider interface that the host implements to receive log lines, and
// the global calls that install a provider as the logger's sink and destroy
// the logger.

#include <pybind11/pybind11.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "bindings/client/base/py_instrumentation_provider.h"
#include "bindings/units.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/log_level.h"
#include "client/base/logger.h"

namespace pelko {
namespace bindings {

// Carries the static calls of `Instrumentation`; never instantiated.
class Instrumentation {
 public:
  Instrumentation() = delete;
};

}  // namespace bindings
}  // namespace pelko

void init_instrumentation(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::InstrumentationProvider;
  using pelko::LogLevel;

  m.doc() = "instrumentation bindings.";
  py::enum_<LogLevel>(m, "LogLevel",
                      "Represents the severity of the logged message.")
      .value("kFine", LogLevel::FINE)
      .value("kInfo", LogLevel::INFO)
      .value("kError", LogLevel::ERROR)
      .value("kNone", LogLevel::NONE)
      .value("kUnassigned", LogLevel::UNASSIGNED);

  // Shared, so that the logger can hold the provider weakly: the host's
  // reference alone keeps it alive.
  py::class_<InstrumentationProvider,
             pelko::bindings::PyInstrumentationProvider,
             std::shared_ptr<InstrumentationProvider>>(
      m, "InstrumentationProvider",
      "An interface which provides low level instrumentation capability.")
      .def(py::init<>(), "Constructor.")
      .def("RecordTraceEvent", &InstrumentationProvider::RecordTraceEvent,
           "Called to record a low level trace event.", py::arg("event"))
      .def("BeginFieldEvent", &InstrumentationProvider::BeginFieldEvent,
           "In case field event recording is enabled, this is called when the "
           "event identified by |event| begins.",
           py::arg("event"), py::arg("id"))
      .def("EndFieldEvent", &InstrumentationProvider::EndFieldEvent,
           "Called when the field event identified by |event| ends (only when "
           "event recording is enabled).  The cancelled flag means that the "
           "event did not complete successfully.",
           py::arg("event"), py::arg("cancelled"), py::arg("id"))
      .def(
          "Log",
          [](InstrumentationProvider& self, LogLevel log_level,
             const py::bytes& line) {
            const auto text = static_cast<std::string_view>(line);
            auto owned = std::make_unique<char[]>(text.size() + 1);
            std::memcpy(owned.get(), text.data(), text.size());
            self.Log(log_level, std::move(owned));
          },
          "Low level log recording.", py::arg("log_level"), py::arg("line"));

  py::class_<pelko::bindings::Instrumentation>(m, "Instrumentation",
                                               "Global instrumentation API.")
      .def_static(
          "Initialize",
          [](const std::shared_ptr<InstrumentationProvider>& provider) {
            pelko::Logger::SetSink(provider);
          },
          "Initializes the global instrumentation instance.  Must only be "
          "called once.",
          py::arg("provider"))
      .def_static("Cleanup", &pelko::Logger::Cleanup,
                  "Deletes the global instrumentation instance.");
}
