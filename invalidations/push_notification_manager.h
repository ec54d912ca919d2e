#ifndef PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_H_
#define PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_H_

#include <cstdint>
#include <functional>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/alive_token.h"
#include "client/base/thread_checker.h"
#include "client/base/timer.h"
#include "client/common/http_client.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/online_status_tracker.h"
#include "invalidations/push_notification_manager_http_client.h"
#include "invalidations/push_notification_manager_options.h"
#include "invalidations/wtp.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko {
class TaskExecutor;
}  // namespace pelko

namespace pelko::invalidations {

// Keeps the host informed of changes on the server. It runs the push channel
// through its two phases, initialise (credentials and a push token) and
// connect (the message stream), reports every connection result and every
// change notification to the host, retries failures with exponential
// backoff, and waits for the network while the machine is offline.
//
//   PushNotificationManager manager(options, &network, &metrics, &executor,
//                                   &http_client);
//   manager.Start(stored_auth_data, /*max_retries=*/5,
//                 [](Status status, const WtpAuthData& auth_data) {
//                   if (status == haldo::ds::SUCCESS) Store(auth_data);
//                 },
//                 [](const std::string& topic, int64_t version) { ... },
//                 [](Status status) { /* the cycle is over */ });
//
// The manager does no I/O and starts no thread: requests go to the host's
// HTTP client, delays to its task executor. It is single-threaded: build
// it, call it and have the host report HTTP events, run executor tasks and
// report network changes, all on one thread; a call from another thread is
// logged and carried out all the same.
//
// The four host objects are borrowed and must outlive the manager. The
// manager itself may go first, also from inside one of its callbacks: its
// retries, its network listener, the completions it hands the push channel
// and the channel's exchanges then do nothing, and ask no host object.
class PushNotificationManager {
 public:
  using ConnectionCallback =
      std::function<void(haldo::ds::Status, const WtpAuthData&)>;
  using NotificationCallback =
      std::function<void(const std::string& topic, std::int64_t version)>;
  using StatusCallback = std::function<void(haldo::ds::Status)>;

  // Builds the push channel and the retry timer from `options` and reports
  // each option that cannot work through a soft check; construction goes on
  // regardless. Then reads the network state and listens for its changes.
  PushNotificationManager(const PushNotificationManagerOptions& options,
                          NetworkDelegate* network_delegate,
                          MetricsDelegate* metrics_delegate,
                          TaskExecutor* task_executor, HttpClient* http_client);
  PushNotificationManager(const PushNotificationManager&) = delete;
  PushNotificationManager& operator=(const PushNotificationManager&) = delete;

  // Cancels every HTTP exchange still open, so that the host ends each one
  // with CANCELLED instead of keeping the connection up for nobody.
  ~PushNotificationManager();

  // Begins the connection cycle with `auth_data` (stored from an earlier
  // run, or empty): initialises unless the transport can reuse them, then
  // connects and stays connected.
  //
  // `on_connection_callback` receives every connection result, failures
  // included, with the auth data that the attempt used, before the manager
  // acts on it; after SUCCESS the host stores those auth data.
  // `notification_callback` receives the topic and change-log version of
  // every message whose acknowledgement completed, successful or not.
  // `failure_callback` receives the status that ends the cycle: CANCELLED,
  // an AUTH_ERROR that a fresh initialisation cannot cure, or the status
  // that exceeded `max_retries` consecutive retries (-1: no limit).
  // Callbacks replace those of an earlier Start; an empty one is not called.
  void Start(const WtpAuthData& auth_data, std::int64_t max_retries,
             ConnectionCallback on_connection_callback,
             NotificationCallback notification_callback,
             StatusCallback failure_callback);

  // Begins a new cycle from empty auth data, with the callbacks and limit of
  // the last Start. An open connection closes without a report.
  void Restart();

  // Subscribes the user to the topic of their own space. Failures are
  // retried without limit, so `callback` receives exactly one of SUCCESS,
  // AUTH_ERROR and CANCELLED (a request cancelled by a new initialisation or
  // a purge).
  void SubscribeToMyHaldo(const std::string& access_token,
                          const std::string& subscriber_token,
                          const StatusCallback& callback);

  // The same for the topic of the shared space `team_haldo_id`, and its
  // withdrawal.
  void SubscribeToTeamHaldo(const std::string& access_token,
                            const std::string& subscriber_token,
                            const std::string& team_haldo_id,
                            const StatusCallback& callback);
  void UnsubscribeFromTeamHaldo(const std::string& access_token,
                                const std::string& subscriber_token,
                                const std::string& team_haldo_id,
                                const StatusCallback& callback);

  // Deletes the device's registration with the messaging service, closing
  // an open connection first without a report; the cycle does not restart.
  // Retries failures up to `max_retries` times; `callback` receives the
  // final status, or UNAVAILABLE_WHILE_OFFLINE at once while offline.
  void PurgeAuthData(const WtpAuthData& auth_data, std::int64_t max_retries,
                     StatusCallback callback);

 private:
  // Connects when the transport can reuse `auth_data`, else initialises.
  void Initialize(const WtpAuthData& auth_data);
  void OnInitialize(haldo::ds::Status status, const WtpAuthData& auth_data);
  void Connect(const WtpAuthData& auth_data);
  // Applies the retry policy to a connection or acknowledgement result.
  void HandleConnectStatus(const WtpAuthData& auth_data,
                           haldo::ds::Status status);
  void OnPurgeAuthData(haldo::ds::Status status, const WtpAuthData& auth_data,
                       std::int64_t max_retries,
                       const StatusCallback& callback);

  // The completion of a subscription request: `repeat` sends it again.
  StatusCallback SubscriptionCompletion(
      std::function<void(PushNotificationManager&)> repeat,
      StatusCallback callback);

  ThreadChecker thread_checker_;
  // The push channel's way to the host's HTTP client.
  internal::CancellableHttpClient http_client_;
  WTP wtp_;
  BackoffTimer backoff_timer_;
  ConnectionCallback on_connection_callback_;
  NotificationCallback notification_callback_;
  StatusCallback failure_callback_;
  OnlineStatusTracker online_status_tracker_;
  MetricsDelegate* const metrics_delegate_;
  // Until the first Start, a cycle begun by Restart stops at its first
  // counted failure.
  std::int64_t max_retries_ = 0;
  // Consecutive counted failures of initialisation and connection.
  std::int64_t connection_retry_count_ = 0;
  // Consecutive counted failures of credential purges.
  std::int64_t purge_retry_count_ = 0;
  // Work that can outlive the manager is bound through it; declared last,
  // so it expires before anything is torn down.
  const AliveToken<PushNotificationManager> alive_{this};
};

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_H_
