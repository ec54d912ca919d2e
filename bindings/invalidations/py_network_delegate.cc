/*
 * Each override hands its call to the Python subclass through pybind11's pure-override lookup,
 * converting the arguments and the result; when the Python object defines no such method, pybind11
 * throws std::runtime_error into the native caller rather than running any base behaviour.
 */
#include "bindings/invalidations/py_network_delegate.h"

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

namespace pelko {
namespace bindings {

using invalidations::NetworkDelegate;

bool PyNetworkDelegate::IsOnline() {
  PYBIND11_OVERRIDE_PURE(bool, NetworkDelegate, IsOnline, );
}

void PyNetworkDelegate::RecordSparrineHttpError(WtpImplementationType type,
                                                std::int32_t http_code) {
  // The arguments after the method name reach the Python method by position, in this order.
  PYBIND11_OVERRIDE_PURE(void, NetworkDelegate, RecordSparrineHttpError, type,
                         http_code);
}

void PyNetworkDelegate::RecordSparrineConnectionTimeout(
    WtpImplementationType type) {
  PYBIND11_OVERRIDE_PURE(void, NetworkDelegate, RecordSparrineConnectionTimeout,
                         type);
}

void PyNetworkDelegate::ListenForNetworkStatusChange(
    const std::function<void(bool)>& callback) {
  PYBIND11_OVERRIDE_PURE(void, NetworkDelegate, ListenForNetworkStatusChange,
                         callback);
}

}  // namespace bindings
}  // namespace pelko
