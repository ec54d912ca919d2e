// Location as Python sees it: handed out by native code with posted tasks
// and assertion reports, never built by Python, read only as text.

#include "client/base/location.h"

#include <pybind11/pybind11.h>

#include "bindings/units.h"

void init_location(const pybind11::module_& m) {
  using pelko::Location;

  m.doc() = "location bindings.";
  pybind11::class_<Location>(m, "Location",
                             "A code location for trace or logging purposes.")
      .def("ToString", &Location::ToString,
           "Returns the code location as a string.");
}
