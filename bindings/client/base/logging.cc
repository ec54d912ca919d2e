// The host's control of the logger: the global default level, which applies
// to every log site whose source file has no level of its own.

#include <pybind11/pybind11.h>

#include <cstdint>

#include "bindings/units.h"
#include "client/base/log_level.h"
#include "client/base/logger.h"

namespace pelko {
namespace bindings {
namespace {

// The runtime stores only the five named levels. A number that names none
// acts on the sites as its nearest level would: below FINE lets every
// statement through, above UNASSIGNED lets none.
LogLevel StorableLevel(LogLevel level) {
  const auto number = static_cast<std::int32_t>(level);
  if (IsValidLogLevel(number)) return level;
  return number < 0 ? LogLevel::FINE : LogLevel::NONE;
}

}  // namespace
}  // namespace bindings
}  // namespace pelko

void init_logging(const pybind11::module_& m) {
  namespace py = pybind11;

  m.doc() = "logging bindings.";
  py::class_<pelko::Logger>(m, "Logger", "Global logger API.")
      .def_static(
          "SetGlobalLogLevel",
          [](pelko::LogLevel accepted) {
            pelko::SetGlobalLogLevel(pelko::bindings::StorableLevel(accepted));
          },
          "Sets the level below which log messages are ignored. This applies "
          "only to those modules that SetLogLevel() wasn't called for.",
          py::arg("accepted"));
}
