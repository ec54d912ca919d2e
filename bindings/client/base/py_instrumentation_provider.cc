/*
 * Forwards each provider call to the Python subclass. The three event methods use pybind11's
 * pure-override macro, so a missing method throws std::runtime_error and a Python exception
 * propagates to the native caller. Log instead catches both errors and reports them.
 */
#include "bindings/client/base/py_instrumentation_provider.h"

#include <pybind11/pybind11.h>

#include <exception>

namespace pelko {
namespace bindings {

namespace py = pybind11;

void PyInstrumentationProvider::RecordTraceEvent(const TraceEvent& event) {
  PYBIND11_OVERRIDE_PURE(void, InstrumentationProvider, RecordTraceEvent,
                         event);
}

void PyInstrumentationProvider::BeginFieldEvent(FieldEvent event,
                                                std::uint64_t id) {
  PYBIND11_OVERRIDE_PURE(void, InstrumentationProvider, BeginFieldEvent, event,
                         id);
}

void PyInstrumentationProvider::EndFieldEvent(FieldEvent event, bool cancelled,
                                              std::uint64_t id) {
  PYBIND11_OVERRIDE_PURE(void, InstrumentationProvider, EndFieldEvent, event,
                         cancelled, id);
}

void PyInstrumentationProvider::Log(LogLevel level,
                                    std::unique_ptr<char[]> line) {
  static constexpr char kContext[] = "InstrumentationProvider.Log";
  // Taken before the lookup because the logger may call from a thread that does not hold the lock.
  py::gil_scoped_acquire gil;
  try {
    py::function override = py::get_override(
        static_cast<const InstrumentationProvider*>(this), "Log");
    // Empty when the Python class does not define Log itself.
    if (!override) {
      py::pybind11_fail(
          "Tried to call pure virtual function "
          "\"InstrumentationProvider::Log\"");
    }
    // The line's text up to its first NUL.
    override(level, py::bytes(line.get()));
  } catch (py::error_already_set& error) {
    // This clause must come before the std::exception one, because error_already_set derives from
    // std::exception. With the clauses swapped, Python errors would be rewrapped as RuntimeError.
    error.discard_as_unraisable(kContext);
  } catch (const std::exception& error) {
    // Turns the C++ error, such as the missing-override one, into a pending RuntimeError so that
    // it is reported the same way.
    PyErr_SetString(PyExc_RuntimeError, error.what());
    py::error_already_set().discard_as_unraisable(kContext);
  }
}

}  // namespace bindings
}  // namespace pelko
