// The host's handle on an HTTP delegate: it operates the native delegates that
// Execute hands it, and subclasses HttpDelegate to write delegates of its own.
// The request body reaches Python as bytes, so binary bodies cross intact.

#include "client/common/http_delegate.h"

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "bindings/client/common/py_http_delegate.h"
#include "bindings/units.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

// The first `count` bytes of a buffer the delegate wrote into; a count beyond
// the buffer reads as zero bytes.
py::bytes WrittenBytes(std::string buffer, uint64_t count) {
  // `resize` cuts the buffer to the count the delegate reported. For example, a 16-byte buffer
  // with count 5 gives 5 bytes.
  buffer.resize(count);
  // The bytes object is built from the string's full length, so zero bytes inside the data
  // survive.
  return py::bytes(buffer);
}

// The Python shape of the synchronous read. A zero-filled buffer of `size` bytes goes to the
// native delegate, and the pair of its count and the first count bytes comes back. For size 8 and
// a delegate that writes 3 bytes and returns 3, Python gets 3 and a 3-byte bytes object.
std::pair<uint64_t, py::bytes> RequestData(HttpDelegate& self, uint64_t size) {
  std::string buffer(size, '\0');
  // The delegate may report fewer bytes than `size`. Only the reported count is handed on.
  const uint64_t count = self.OnRequestDataRequested(buffer.data(), size);
  return {count, WrittenBytes(std::move(buffer), count)};
}

void RequestDataAsync(HttpDelegate& self, uint64_t size,
                      std::function<void(uint64_t, py::bytes)> callback) {
  // The delegate may complete later: the buffer lives with the completion.
  auto buffer = std::make_shared<std::string>(size, '\0');
  // The pointer is taken before the shared pointer moves into the completion. The string itself
  // does not move, so the pointer stays valid while the completion holds it.
  char* data = buffer->data();
  self.OnRequestDataRequestedAsync(
      data, size,
      [buffer = std::move(buffer),
       callback = std::move(callback)](uint64_t count) {
        // The completion may run on a thread that does not hold the interpreter lock. Building
        // bytes and calling the Python callback both need that lock.
        py::gil_scoped_acquire gil;
        // `WrittenBytes` works on a copy, so the shared buffer is left unchanged.
        callback(count, WrittenBytes(*buffer, count));
      });
}

// Lets Python hand a chunk over as plain bytes or str. The data becomes a single `Buffer` inside a
// new `ChunkedBuffer`.
void ReceiveChunk(HttpDelegate& self, const std::string& bytes) {
  self.OnResponseDataChunkReceived(
      ChunkedBuffer(Buffer(bytes.data(), static_cast<int64_t>(bytes.size()))));
}

}  // namespace
}  // namespace bindings
}  // namespace pelko

void init_http_delegate(const pybind11::module_& m) {
  namespace py = pybind11;
  using pelko::HttpDelegate;
  using pelko::bindings::PyHttpDelegate;

  m.doc() = "http_delegate bindings.";
  // `PyHttpDelegate` serves as the trampoline. When native code calls a virtual method on a Python
  // subclass, it reaches that subclass's method of the same name.
  py::class_<HttpDelegate, PyHttpDelegate>(
      m, "HttpDelegate",
      "This is used for interacting with requests executed by the "
      "HttpClient.")
      .def(py::init<>(), "Constructor.")
      .def(py::init([](const HttpDelegate& delegate) {
             // The Python-side delegate is constructed from the given delegate's
             // `should_cancel_request()` rather than from a default.
             return new PyHttpDelegate(delegate.should_cancel_request());
           }),
           "Python-only overloaded constructor to allow overriding "
           "should_cancel_request without having to mess with shared_ptr and "
           "atomic.",
           py::arg("delegate"))
      .def("OnRequestDataRequested", &pelko::bindings::RequestData,
           "Returns request data.  Note that original method modifies a char* "
           "buffer argument instead, so it was changed to work in Python.",
           py::arg("size"))
      .def("OnRequestDataRequestedAsync", &pelko::bindings::RequestDataAsync,
           "Gets request data from async reader, calling callback with the "
           "read bytes and data when done.  Note that original method "
           "modifies a char* buffer argument instead, so it  was changed to "
           "work in Python by passing the data to the callback called when "
           "done.",
           py::arg("size"), py::arg("callback"))
      .def("OnResponseCodeReceived", &HttpDelegate::OnResponseCodeReceived,
           "Called with the response code, when received.",
           py::arg("http_code"))
      .def("OnResponseHeaderReceived", &HttpDelegate::OnResponseHeaderReceived,
           "Called with a response header, every time one is received.",
           py::arg("key"), py::arg("value"))
      .def(
          "OnResponseDataChunkReceived",
          [](HttpDelegate& self, pelko::ChunkedBuffer& buffer) {
            // The Python object passed in is left moved-from. This overload is tried first; an
            // argument that is not a `ChunkedBuffer`, such as bytes or str, falls through to the
            // overload below.
            self.OnResponseDataChunkReceived(std::move(buffer));
          },
          "Called with a response data chunk, everytime one is received.  "
          "Note it will move the passed ChunkedBuffer instance, so it is not "
          "safe to use it afterwards.",
          py::arg("buffer"))
      .def("OnResponseDataChunkReceived", &pelko::bindings::ReceiveChunk,
           "Python-only overloaded instance method (doesn't need an "
           "intermediate ChunkedBuffer instance).",
           py::arg("buffer"))
      .def("FlushReceivedDataChunksAsync",
           &HttpDelegate::FlushReceivedDataChunksAsync,
           "Called to flush the data chunks received.", py::arg("callback"))
      .def("OnResponseComplete", &HttpDelegate::OnResponseComplete,
           "Called when the response is complete.", py::arg("transport_status"))
      .def("IsOnline", &HttpDelegate::IsOnline,
           "Returns True if online, False otherwise.")
      .def("ShouldCancelRequest", &HttpDelegate::ShouldCancelRequest,
           "Returns True if the request was cancelled and execution should "
           "stop.");
}
