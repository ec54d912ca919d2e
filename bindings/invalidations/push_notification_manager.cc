// The push-notification manager and its options record as the host sees
// them. The manager borrows the four host objects it is built with; the host
// keeps them alive for as long as the manager and anything it started.

#include "invalidations/push_notification_manager.h"

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>

#include "absl/time/time.h"
#include "bindings/units.h"
#include "client/base/task_executor.h"
#include "client/common/http_client.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/push_notification_manager_options.h"

namespace {

namespace py = pybind11;
using pelko::invalidations::PushNotificationManagerOptions;

// Exposes the duration `field` as a whole count of `unit`: read cut toward
// zero, written exactly.
void DefDurationProperty(py::class_<PushNotificationManagerOptions>& options,
                         const char* name,
                         absl::Duration PushNotificationManagerOptions::*field,
                         absl::Duration unit) {
  // The property reads and writes a plain integer while the field keeps its `absl::Duration`.
  options.def_property(
      name,
      [field, unit](const PushNotificationManagerOptions& self) {
        absl::Duration remainder;
        // The quotient is cut toward zero and the remainder is dropped. With unit one second, 1500
        // ms reads 1 and -1500 ms reads -1.
        return absl::IDivDuration(self.*field, unit, &remainder);
      },
      [field, unit](PushNotificationManagerOptions& self, std::int64_t count) {
        // Multiplying by the unit is exact. For example, 250 with unit one millisecond stores 250
        // ms, and a product beyond the Duration range saturates to infinity.
        self.*field = count * unit;
      });
}

void BindOptions(const py::module_& m) {
  using Options = PushNotificationManagerOptions;
  py::class_<Options> options(m, "PushNotificationManagerOptions",
                              "Push notification manager options.");
  // wtp_authorized_entity stays native: the host has no say in it.
  options.def(py::init<>(), "Constructor.")
      .def_readwrite("wtp_implementation_type",
                     &Options::wtp_implementation_type)
      .def_readwrite("wtp_web_api_key", &Options::wtp_web_api_key)
      .def_readwrite("app_identifier", &Options::app_identifier)
      .def_readwrite("kmq_stream_base_uri", &Options::kmq_stream_base_uri)
      .def_readwrite("kmq_connection_base_uri",
                     &Options::kmq_connection_base_uri)
      .def_readwrite("device_checkin_base_uri",
                     &Options::device_checkin_base_uri)
      .def_readwrite("device_registration_base_uri",
                     &Options::device_registration_base_uri);
  // The three `_secs` properties count whole seconds.
  DefDurationProperty(options, "wtp_token_ttl_secs", &Options::wtp_token_ttl,
                      absl::Seconds(1));
  DefDurationProperty(options, "kmq_stream_max_idle_secs",
                      &Options::kmq_stream_max_idle, absl::Seconds(1));
  DefDurationProperty(options, "kmq_connection_max_idle_secs",
                      &Options::kmq_connection_max_idle, absl::Seconds(1));
  options.def_readwrite("wempe_base_uri", &Options::wempe_base_uri);
  // The two `_ms` properties count whole milliseconds, so a backoff set to 1500 reads back as
  // 1500.
  DefDurationProperty(options, "exponential_backoff_start_ms",
                      &Options::exponential_backoff_start,
                      absl::Milliseconds(1));
  DefDurationProperty(options, "exponential_backoff_limit_ms",
                      &Options::exponential_backoff_limit,
                      absl::Milliseconds(1));
  // The multiplier is a plain field with no unit conversion.
  options.def_readwrite("exponential_backoff_multiplier",
                        &Options::exponential_backoff_multiplier);
}

void BindManager(const py::module_& m) {
  using pelko::HttpClient;
  using pelko::MetricsDelegate;
  using pelko::TaskExecutor;
  using pelko::invalidations::NetworkDelegate;
  using pelko::invalidations::PushNotificationManager;

  // The factory returns a `unique_ptr`, which matches the class's default holder, so Python owns
  // the manager.
  py::class_<PushNotificationManager>(m, "PushNotificationManager",
                                      "Push notification manager.")
      // The host objects are taken by reference so that None is refused:
      // the manager dereferences them without a check.
      .def(py::init([](const PushNotificationManagerOptions& options,
                       NetworkDelegate& network_delegate,
                       MetricsDelegate& metrics_delegate,
                       TaskExecutor& task_executor, HttpClient& http_client) {
             // Only addresses are passed. No keep-alive is declared, so these pointers hold no
             // reference on the Python objects.
             return std::make_unique<PushNotificationManager>(
                 options, &network_delegate, &metrics_delegate, &task_executor,
                 &http_client);
           }),
           "Constructor.", py::arg("options"), py::arg("network_delegate"),
           py::arg("metrics_delegate"), py::arg("task_executor"),
           py::arg("http_client"))
      .def("Start", &PushNotificationManager::Start,
           "Starts push notification manager.", py::arg("auth_data"),
           py::arg("max_retries"), py::arg("on_connection_callback"),
           py::arg("notification_callback"), py::arg("failure_callback"))
      .def("Restart", &PushNotificationManager::Restart,
           "Restarts a running push manager forcing a re-request of KMQ token.")
      .def("SubscribeToMyHaldo", &PushNotificationManager::SubscribeToMyHaldo,
           "Listens to changes for the user's My Haldo.",
           py::arg("access_token"), py::arg("subscriber_token"),
           py::arg("callback"))
      .def("PurgeAuthData", &PushNotificationManager::PurgeAuthData,
           "Purges WTP auth data from KMQ servers.  Note it will disconnect if "
           "manager is currently connected.",
           py::arg("auth_data"), py::arg("max_retries"), py::arg("callback"));
}

}  // namespace

void init_push_notification_manager(const py::module_& m) {
  m.doc() = "push_notification_manager bindings.";
  // Options are bound before the manager, so the manager constructor's signature can name the
  // options type.
  BindOptions(m);
  BindManager(m);
}
