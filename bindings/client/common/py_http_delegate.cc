/*
 * Implements the Python-backed `HttpDelegate`. For each operation it looks up the Python method of
 * the same name and fails if there is none. For the request body, it copies the bytes Python
 * returns into the buffer the native caller supplied, clamped to that buffer's size.
 */
#include "bindings/client/common/py_http_delegate.h"

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

// The Python method `name` of the delegate's object. Every operation is
// required: a class without it fails as a pure virtual call would.
py::function RequiredOverride(const HttpDelegate* self, const char* name) {
  // Comes back empty when the Python class defines no method of that name.
  py::function override = py::get_override(self, name);
  if (!override) {
    // Throws, so the native caller sees an error rather than a silent no-op.
    py::pybind11_fail(
        std::string("Tried to call pure virtual function \"HttpDelegate::") +
        name + "\"");
  }
  return override;
}

// Copies as much of `data` as the native caller's buffer holds.
void CopyInto(const py::bytes& data, char* buffer, uint64_t size) {
  const auto bytes = static_cast<std::string_view>(data);
  // Python may return more bytes than asked for. For example, 10 bytes for size 8 copies only 8,
  // and the count it returned is passed on unchanged.
  std::copy_n(bytes.data(), std::min<uint64_t>(bytes.size(), size), buffer);
}

}  // namespace

uint64_t PyHttpDelegate::OnRequestDataRequested(char* buffer, uint64_t size) {
  py::gil_scoped_acquire gil;
  // Python must return a pair that converts to an integer and bytes; otherwise the cast throws.
  const auto [count, data] =
      RequiredOverride(this, "OnRequestDataRequested")(size)
          .cast<std::pair<uint64_t, py::bytes>>();
  CopyInto(data, buffer, size);
  return count;
}

void PyHttpDelegate::OnRequestDataRequestedAsync(
    char* buffer, uint64_t size, std::function<void(uint64_t)> callback) {
  // The lock is held while the method is looked up, the callback is wrapped and Python is called.
  py::gil_scoped_acquire gil;
  py::function override = RequiredOverride(this, "OnRequestDataRequestedAsync");
  // Python sees an empty native callback as None.
  std::function<void(uint64_t, py::bytes)> fill;
  // When the native callback is empty, `fill` stays empty too, so Python receives None instead of
  // a callable.
  if (callback) {
    // The raw buffer pointer is captured, so the native caller's buffer must outlive the moment
    // Python calls back.
    fill = [buffer, size, callback = std::move(callback)](uint64_t count,
                                                          py::bytes data) {
      CopyInto(data, buffer, size);
      callback(count);
    };
  }
  override(size, std::move(fill));
}

void PyHttpDelegate::OnResponseCodeReceived(int http_code) {
  PYBIND11_OVERRIDE_PURE(void, HttpDelegate, OnResponseCodeReceived, http_code);
}

void PyHttpDelegate::OnResponseHeaderReceived(std::string key,
                                              std::string value) {
  PYBIND11_OVERRIDE_PURE(void, HttpDelegate, OnResponseHeaderReceived,
                         std::move(key), std::move(value));
}

void PyHttpDelegate::OnResponseDataChunkReceived(ChunkedBuffer buffer) {
  PYBIND11_OVERRIDE_PURE(void, HttpDelegate, OnResponseDataChunkReceived,
                         std::move(buffer));
}

void PyHttpDelegate::FlushReceivedDataChunksAsync(
    std::function<void()> callback) {
  PYBIND11_OVERRIDE_PURE(void, HttpDelegate, FlushReceivedDataChunksAsync,
                         std::move(callback));
}

void PyHttpDelegate::OnResponseComplete(haldo::ds::Status transport_status) {
  PYBIND11_OVERRIDE_PURE(void, HttpDelegate, OnResponseComplete,
                         transport_status);
}

bool PyHttpDelegate::IsOnline() {
  // The trailing comma stands for an empty argument list.
  PYBIND11_OVERRIDE_PURE(bool, HttpDelegate, IsOnline, );
}

}  // namespace bindings
}  // namespace pelko
