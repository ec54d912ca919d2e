// ChunkedBuffer as Python sees it: one chunk, taken from a Buffer or from
// text, handed on to native code.

#include "client/base/chunked_buffer.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <utility>

#include "bindings/units.h"
#include "client/base/buffer.h"

void init_chunked_buffer(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::Buffer;
  using pelko::ChunkedBuffer;

  m.doc() = "chunked_buffer bindings.";
  py::class_<ChunkedBuffer>(m, "ChunkedBuffer",
                            "Move-only multi-chunk buffer of bytes.")
      // The bytes move without a copy; the Python Buffer stays usable and
      // holds an empty buffer afterwards.
      .def(py::init(
               [](Buffer& buffer) { return ChunkedBuffer(std::move(buffer)); }),
           "Constructor.  Note that the passed Buffer instance will be moved, "
           "so it is not safe to use afterwards.",
           py::arg("buffer"))
      .def(py::init([](const std::string& buffer) {
             return ChunkedBuffer(
                 Buffer(buffer.data(), static_cast<int64_t>(buffer.size())));
           }),
           "Python-only overloaded constructor (doesn't need an intermediate "
           "Buffer instance).",
           py::arg("buffer"));
}
