// Buffer as Python sees it: built from text and handed on to native code;
// Python never reads it back.

#include "client/base/buffer.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "bindings/client/base/text_or_none.h"
#include "bindings/units.h"

namespace {

// `size` bytes of `buf` and the zero byte after its text; None has no bytes.
// The native constructor reads `size` bytes at the data pointer, so a larger
// size is refused rather than read past the text. A negative size is left to
// the allocation, which fails with MemoryError.
pelko::Buffer BufferFromPrefix(const pelko::bindings::TextOrNone& buf,
                               int64_t size) {
  const int64_t readable =
      buf.bytes ? static_cast<int64_t>(buf.bytes->size()) + 1 : 0;
  if (size > readable) {
    throw pybind11::value_error("size " + std::to_string(size) +
                                " exceeds the " + std::to_string(readable) +
                                " bytes that buf provides");
  }
  return pelko::Buffer(buf.bytes ? buf.bytes->c_str() : nullptr, size);
}

}  // namespace

void init_buffer(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::Buffer;

  m.doc() = "buffer bindings.";
  py::class_<Buffer>(m, "Buffer", "Wraps a move-only dynamic array of bytes.")
      .def(py::init(&BufferFromPrefix), "Constructor.", py::arg("buf"),
           py::arg("size"))
      .def(py::init([](const std::string& buffer) {
             return Buffer(buffer.data(), static_cast<int64_t>(buffer.size()));
           }),
           "Python-only overloaded constructor (doesn't need buffer size).",
           py::arg("buffer"));
}
