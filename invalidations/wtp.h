#ifndef PELKO_INVALIDATIONS_WTP_H_
#define PELKO_INVALIDATIONS_WTP_H_

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/alive_token.h"
#include "client/base/thread_checker.h"
#include "client/common/http_client.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "client/common/token_bucket.h"
#include "invalidations/wtp_auth_data.h"
#include "invalidations/wtp_implementation.h"

namespace pelko {
class TaskExecutor;
}  // namespace pelko

namespace pelko::invalidations {

// The push channel to the cloud messaging service. It owns one transport,
// chosen at construction, and runs a connection state machine over it:
// initialise (obtain credentials and a token), connect (keep the message
// stream open, reconnecting when the server drains it), and purge the
// device's registration. Every message that arrives is acknowledged and then
// reported with its topic and change-log version. Independently of the
// connection it sends per-user topic subscriptions, one at a time, paced by
// a token bucket.
//
//   WTP wtp(options.wtp_implementation_type, ..., &network, &metrics,
//           &executor, &http_client);
//   wtp.Initialize(WtpAuthData(), [&](Status status, const WtpAuthData& auth) {
//     if (status == haldo::ds::SUCCESS) wtp.Connect(auth, on_status,
//     on_change);
//   });
//
// WTP does no I/O of its own: requests go through the host's HttpClient and
// every callback runs inside an event that the host reports. It never
// retries; every failure reaches the callback of its operation once.
//
// Thread-confined: construct it and call it on one thread, and have the host
// report HTTP events and run executor tasks there; a call from another
// thread is logged and carried out all the same. It may go before the
// requests and token grants it started, also from inside one of its
// callbacks: what they report afterwards reaches nobody, and no host object
// is asked.
class WTP {
 public:
  enum class State : std::int32_t {
    kUninitialized = 0,    // built, initialisation failed, or purged
    kInitializing = 1,     // the transport's Initialize runs
    kInitialized = 2,      // initialised, or a connection ended
    kConnecting = 3,       // the server has not accepted the connection yet
    kDraining = 4,         // the server drained; reconnecting
    kConnected = 5,        // the server accepted the connection
    kDisconnecting = 6,    // closing the connection for a deferred operation
    kPurgingAuthData = 7,  // the transport's PurgeAuthData runs
  };

  enum class SubscriptionType : std::int32_t {
    UNSUBSCRIBE = 0,
    SUBSCRIBE = 1,
  };

  // (status, auth data to use from now on).
  using InitializeCallback =
      std::function<void(haldo::ds::Status, const WtpAuthData&)>;
  using StatusCallback = std::function<void(haldo::ds::Status)>;
  // (status of the acknowledgement, topic, change-log version).
  using NotificationCallback = std::function<void(
      haldo::ds::Status, const std::string& topic, std::int64_t version)>;

  // `wtp_implementation_type` chooses the transport: KMQ_CONNECTION the
  // connection transport, anything else the stream transport. The type is
  // kept as given and tags the network delegate's reports. The four host
  // objects are borrowed and must outlive the channel; `task_executor` only
  // runs the token bucket's delayed grants.
  WTP(WtpImplementationType wtp_implementation_type,
      const std::string& wtp_web_api_key, const std::string& app_identifier,
      const std::string& wtp_authorized_entity,
      const std::string& kmq_stream_base_uri,
      const std::string& kmq_connection_base_uri,
      const std::string& device_checkin_base_uri,
      const std::string& device_registration_base_uri,
      absl::Duration wtp_token_ttl, absl::Duration kmq_stream_max_idle,
      absl::Duration kmq_connection_max_idle, const std::string& wempe_base_uri,
      NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate,
      TaskExecutor* task_executor, HttpClient* http_client);
  WTP(const WTP&) = delete;
  WTP& operator=(const WTP&) = delete;

  // Drops queued subscriptions and acknowledgements unrun and releases the
  // cancel flag without setting it; no callback is called, then or later.
  ~WTP();

  // Obtains what `auth_data` lacks, through the transport, and calls
  // `callback` once with the outcome and the auth data to use from now on.
  // Queued subscription requests end with CANCELLED first; an open
  // connection is closed first, without a report to its callbacks.
  void Initialize(const WtpAuthData& auth_data,
                  const InitializeCallback& callback);

  // Whether the transport can connect and acknowledge with `auth_data`
  // without a new Initialize.
  bool CanReuseAuthData(const WtpAuthData& auth_data);

  // Opens the message stream; an open connection is closed first, without a
  // report to its callbacks. `connect_callback` receives SUCCESS once the
  // server accepts (not again after a drain and reconnection) and then, or
  // instead, one failure status when the connection ends or cannot start
  // (AUTH_ERROR for auth data the transport will not reuse).
  // `notification_callback` receives each message once its acknowledgement
  // has completed.
  void Connect(const WtpAuthData& auth_data,
               const StatusCallback& connect_callback,
               const NotificationCallback& notification_callback);

  // Deletes the device's registration where the transport has one and calls
  // `callback` once with the outcome; the channel is then uninitialised.
  // Queued subscription requests end with CANCELLED first; an open
  // connection is closed first, without a report to its callbacks.
  void PurgeAuthData(const WtpAuthData& auth_data,
                     const StatusCallback& callback);

  // Subscribe the user to `topic`, or unsubscribe them, at the topic
  // subscription service. Requests go out one at a time as the token bucket
  // grants them, the newest waiting request first; `callback` receives the
  // request's status once, or CANCELLED when it is cancelled unsent.
  void Subscribe(const std::string& access_token,
                 const std::string& subscriber_token, const std::string& topic,
                 const StatusCallback& callback);
  void Unsubscribe(const std::string& access_token,
                   const std::string& subscriber_token,
                   const std::string& topic, const StatusCallback& callback);

  // The connection state, for tests and diagnostics.
  State state() const { return state_; }

 private:
  // Closes the connection: sets its cancel flag and runs `callback` once
  // the transport reports the end through OnConnectError.
  void Disconnect(const std::function<void()>& callback);

  // The transport's error callback: the end of a connection, or a connect
  // that could not start.
  void OnConnectError(const StatusCallback& connect_callback,
                      haldo::ds::Status status);

  // Ends a requested disconnection: runs the operation that waited for it.
  void CompleteDisconnection();

  // The transport's drain callback: the server ended the stream in order;
  // connect again, unless the channel was closing the connection anyway.
  void OnConnectDrain(const WtpAuthData& auth_data,
                      const StatusCallback& connect_callback,
                      const NotificationCallback& notification_callback);

  // The transport's message callback: acknowledges the message, or queues
  // the acknowledgement while another is in flight.
  void OnNotification(const WtpAuthData& auth_data,
                      const std::string& message_id, std::string topic,
                      const Json::Value& data,
                      NotificationCallback notification_callback);
  void AckChange(const WtpAuthData& auth_data, const std::string& message_id,
                 const std::string& topic, std::int64_t version,
                 NotificationCallback notification_callback);
  // Reports the message, then starts the newest queued acknowledgement, or
  // drops them all when this one failed.
  void OnAckComplete(haldo::ds::Status status, const std::string& topic,
                     std::int64_t version,
                     NotificationCallback notification_callback);

  // Queues one subscription request and asks for a token when none is in
  // flight.
  void QueueSubscription(SubscriptionType type, const std::string& access_token,
                         const std::string& subscriber_token,
                         const std::string& topic,
                         const StatusCallback& callback);
  // Sends the request when `granted`, else completes it with CANCELLED.
  void SubscribeInternal(bool granted, SubscriptionType type,
                         const std::string& access_token,
                         const std::string& subscriber_token,
                         const std::string& topic,
                         const StatusCallback& callback);
  // The token bucket's grant: sends the newest waiting request.
  void OnSubscriptionToken();
  // Reports the request; then a success asks for the next grant and tunes
  // the bucket up, a failure tunes it down.
  void OnSubscribeComplete(haldo::ds::Status status,
                           const StatusCallback& callback);
  // Asks the token bucket for a grant, which goes to OnSubscriptionToken.
  void AskForSubscriptionToken();
  // Completes every waiting request with CANCELLED, newest first. False
  // when a callback dropped the channel: the caller stops at once. Should a
  // callback throw, the requests not reached yet stay waiting.
  bool CancelOutstandingSubscriptions();

  ThreadChecker thread_checker_;
  // As given, also when it names no transport.
  const WtpImplementationType wtp_implementation_type_;
  const std::string authorized_entity_;
  const std::string wempe_base_uri_;
  State state_ = State::kUninitialized;
  // The cancel flag of the current connection; empty when there is none.
  std::shared_ptr<std::atomic<bool>> should_disconnect_;
  // What runs once a requested disconnection has completed.
  std::function<void()> disconnect_callback_;
  bool ack_in_flight_ = false;
  // Deferred acknowledgements; the newest (the back) goes next.
  std::deque<std::function<void()>> pending_acks_;
  // From a burst's first request until the pacing has nothing left to do.
  bool subscription_in_flight_ = false;
  // Deferred subscription requests, each taking whether to send (true) or
  // cancel (false); the newest (the back) goes next.
  std::deque<std::function<void(bool)>> pending_subscriptions_;
  std::unique_ptr<TokenBucket> token_bucket_;
  std::unique_ptr<internal::WtpImplementation> wtp_implementation_;
  NetworkDelegate* const network_delegate_;
  MetricsDelegate* const metrics_delegate_;
  HttpClient* const http_client_;
  // Watched by every continuation and delegate the channel hands out;
  // declared last.
  const AliveToken<WTP> alive_{this};
};

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_WTP_H_
