/*
 * Runs a push channel over one of two transports chosen at construction, keeping a state that
 * gates its operations. Initialize, Connect and PurgeAuthData first disconnect a live connection,
 * and then rerun themselves from the disconnect callback once the transport confirms it. Connect
 * gives the transport status, message, drain and error callbacks bound through alive_: a drain
 * reconnects, and an error either finishes a disconnection or ends the attempt. Incoming
 * notifications are acknowledged one at a time, with later ones queued in pending_acks_.
 * Subscription requests are queued as well and sent one per token-bucket grant; a failure shrinks
 * the bucket's capacity and a success grows it.
 */
#include "invalidations/wtp.h"

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "absl/cleanup/cleanup.h"
#include "apps/haldo/pelko/client/proto/options.pb.h"
#include "client/base/logging.h"
#include "client/base/status_text.h"
#include "client/common/soft_check.h"
#include "invalidations/check_ids.h"
#include "invalidations/kmq_connection.h"
#include "invalidations/kmq_stream.h"
#include "invalidations/wempe_subscription_delegate.h"
#include "invalidations/wtp_http_status.h"
#include "invalidations/wtp_notification.h"
#include "invalidations/wtp_subscription_request.h"

namespace pelko::invalidations {
namespace {

using ::haldo::ds::Status;

namespace ids = check_ids::wtp;

// The states in which Initialize, Connect and PurgeAuthData first close the
// connection.
bool IsConnectionState(WTP::State state) {
  return state == WTP::State::kConnecting || state == WTP::State::kConnected ||
         state == WTP::State::kDisconnecting;
}

// Subscriptions are rare: about one request every eleven seconds.
options::TokenBucketOptions SubscriptionPacing() {
  options::TokenBucketOptions options;
  options.set_min_qps(0.09f);
  options.set_max_qps(0.11f);
  return options;
}

}  // namespace

WTP::WTP(WtpImplementationType wtp_implementation_type,
         const std::string& wtp_web_api_key, const std::string& app_identifier,
         const std::string& wtp_authorized_entity,
         const std::string& kmq_stream_base_uri,
         const std::string& kmq_connection_base_uri,
         const std::string& device_checkin_base_uri,
         const std::string& device_registration_base_uri,
         absl::Duration wtp_token_ttl, absl::Duration kmq_stream_max_idle,
         absl::Duration kmq_connection_max_idle,
         const std::string& wempe_base_uri, NetworkDelegate* network_delegate,
         MetricsDelegate* metrics_delegate, TaskExecutor* task_executor,
         HttpClient* http_client)
    : wtp_implementation_type_(wtp_implementation_type),
      authorized_entity_(wtp_authorized_entity),
      wempe_base_uri_(wempe_base_uri),
      network_delegate_(network_delegate),
      metrics_delegate_(metrics_delegate),
      http_client_(http_client) {
  // Only KMQ_CONNECTION picks the connection transport; every other value, known or not, builds
  // the stream transport.
  if (wtp_implementation_type == KMQ_CONNECTION) {
    PELKO_LOG(INFO) << "Using KMQ Connection implementation.";
    wtp_implementation_ = std::make_unique<internal::KmqConnection>(
        wtp_web_api_key, app_identifier, wtp_authorized_entity,
        kmq_connection_base_uri, device_checkin_base_uri,
        device_registration_base_uri, wtp_token_ttl, kmq_connection_max_idle,
        network_delegate, metrics_delegate, http_client);
  } else {
    if (wtp_implementation_type != KMQ_STREAM) {
      // Numbers that name no transport get the default one.
      PELKO_LOG(INFO)
          << "WTP implementation unknown, defaulting to KMQ Stream.";
    }
    PELKO_LOG(INFO) << "Using KMQ Stream implementation.";
    wtp_implementation_ = std::make_unique<internal::KmqStream>(
        wtp_authorized_entity, kmq_stream_base_uri, wtp_token_ttl,
        kmq_stream_max_idle, network_delegate, metrics_delegate, http_client);
  }
  // Records the check id on the metrics delegate if no transport was created.
  PELKO_SOFT_CHECK(metrics_delegate_, wtp_implementation_,
                   ids::kImplementationCreated);
  // The bucket paces subscription requests; see AskForSubscriptionToken and OnSubscribeComplete.
  token_bucket_ = TokenBucket::Create(task_executor, SubscriptionPacing());
}

WTP::~WTP() = default;

void WTP::Initialize(const WtpAuthData& auth_data,
                     const InitializeCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // Soft checks only record a check id for a state they reject, and the call still goes on.
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kInitializing,
                   ids::kInitializeNotInitializing);
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kDraining,
                   ids::kInitializeNotDraining);
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kPurgingAuthData,
                   ids::kInitializeNotPurging);
  // Waiting subscription requests hear CANCELLED before anything else happens. False means a
  // callback dropped the channel, so nothing of this object may be touched.
  if (!CancelOutstandingSubscriptions()) return;
  if (IsConnectionState(state_)) {
    // The deferred call reruns this method from the top. CompleteDisconnection has set
    // kInitialized by then, so the rerun does not disconnect again.
    Disconnect(
        [this, auth_data, callback] { Initialize(auth_data, callback); });
    return;
  }
  // Set before the transport is called, so the soft checks in Connect and PurgeAuthData see an
  // initialization in progress.
  state_ = State::kInitializing;
  wtp_implementation_->Initialize(
      auth_data, alive_.Bind([callback](WTP& self, Status status,
                                        const WtpAuthData& new_auth_data) {
        if (status == haldo::ds::SUCCESS) {
          self.state_ = State::kInitialized;
          PELKO_LOG(INFO) << "WTP successfully initiated.";
        } else {
          self.state_ = State::kUninitialized;
          PELKO_LOG(ERROR) << "WTP initialize failure: " << StatusText(status);
        }
        callback(status, new_auth_data);
      }));
}

bool WTP::CanReuseAuthData(const WtpAuthData& auth_data) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  return wtp_implementation_->CanReuseAuthData(auth_data);
}

void WTP::Connect(const WtpAuthData& auth_data,
                  const StatusCallback& connect_callback,
                  const NotificationCallback& notification_callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kInitializing,
                   ids::kConnectNotInitializing);
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kPurgingAuthData,
                   ids::kConnectNotPurging);
  if (IsConnectionState(state_)) {
    Disconnect([this, auth_data, connect_callback, notification_callback] {
      Connect(auth_data, connect_callback, notification_callback);
    });
    return;
  }
  // A reconnection after a drain does not report its success again.
  const bool was_draining = state_ == State::kDraining;
  // Set before the auth check so that OnConnectError, which soft-checks for a connection state,
  // finds one on this path too.
  state_ = State::kConnecting;
  if (!CanReuseAuthData(auth_data)) {
    PELKO_LOG(ERROR) << "WTP connect failure: auth data is not valid";
    OnConnectError(connect_callback, haldo::ds::AUTH_ERROR);
    return;
  }
  // A status that arrives while disconnecting is dropped; the transport's error or drain callback
  // finishes the disconnection instead.
  auto on_status = [was_draining, connect_callback](WTP& self, Status status) {
    if (self.state_ == State::kDisconnecting) return;
    if (status != haldo::ds::SUCCESS) {
      // The transport's error callback ends the attempt.
      PELKO_LOG(ERROR) << "WTP connect failure: " << StatusText(status);
      return;
    }
    self.state_ = State::kConnected;
    PELKO_LOG(INFO) << "WTP successfully connected.";
    // The token is a credential: it never reaches a log line.
    PELKO_LOG(FINE) << "WTP token = <Redacted>";
    if (!was_draining) connect_callback(haldo::ds::SUCCESS);
  };
  auto on_message = [auth_data, notification_callback](
                        WTP& self, const std::string& message_id,
                        const std::string& topic, const Json::Value& data) {
    self.OnNotification(auth_data, message_id, topic, data,
                        notification_callback);
  };
  auto on_drain = [auth_data, connect_callback,
                   notification_callback](WTP& self) {
    self.OnConnectDrain(auth_data, connect_callback, notification_callback);
  };
  auto on_error = [connect_callback](WTP& self, Status status) {
    self.OnConnectError(connect_callback, status);
  };
  // The returned flag is what Disconnect sets to stop this connection. A drain or an error resets
  // it.
  should_disconnect_ = wtp_implementation_->Connect(
      auth_data, alive_.Bind(std::move(on_status)),
      alive_.Bind(std::move(on_message)), alive_.Bind(std::move(on_drain)),
      alive_.Bind(std::move(on_error)));
}

void WTP::PurgeAuthData(const WtpAuthData& auth_data,
                        const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kInitializing,
                   ids::kPurgeAuthDataNotInitializing);
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kDraining,
                   ids::kPurgeAuthDataNotDraining);
  PELKO_SOFT_CHECK(metrics_delegate_, state_ != State::kPurgingAuthData,
                   ids::kPurgeAuthDataNotPurging);
  if (!CancelOutstandingSubscriptions()) return;
  if (IsConnectionState(state_)) {
    Disconnect(
        [this, auth_data, callback] { PurgeAuthData(auth_data, callback); });
    return;
  }
  state_ = State::kPurgingAuthData;
  wtp_implementation_->PurgeAuthData(
      auth_data, alive_.Bind([callback](WTP& self, Status status) {
        self.state_ = State::kUninitialized;
        if (status == haldo::ds::SUCCESS) {
          PELKO_LOG(INFO) << "WTP auth data successfully purged.";
        } else {
          PELKO_LOG(ERROR) << "WTP auth data purging failure: "
                           << StatusText(status);
        }
        callback(status);
      }));
}

void WTP::Disconnect(const std::function<void()>& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_,
                   state_ == State::kConnecting ||
                       state_ == State::kConnected ||
                       state_ == State::kDisconnecting,
                   ids::kDisconnectWhileConnection);
  PELKO_LOG(INFO) << "Signaling WTP connection to disconnect";
  state_ = State::kDisconnecting;
  // Only the latest callback is kept: a second Disconnect before completion replaces the first
  // one's.
  disconnect_callback_ = callback;
  // Setting the flag only asks. The state stays kDisconnecting until the transport's error or
  // drain callback reaches CompleteDisconnection.
  if (should_disconnect_) {
    // The transport's error callback completes the disconnection.
    should_disconnect_->exchange(true);
    return;
  }
  PELKO_LOG(ERROR) << "WTP::should_disconnect_ is null on state "
                   << static_cast<int>(state_);
  PELKO_SOFT_CHECK(metrics_delegate_, false, ids::kDisconnectUnexpectedState);
  // Nothing to wait for: complete the disconnection now.
  OnConnectError([](Status) {}, haldo::ds::UNKNOWN_STATUS);
}

void WTP::OnConnectError(const StatusCallback& connect_callback,
                         Status status) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_,
                   state_ == State::kConnecting ||
                       state_ == State::kConnected ||
                       state_ == State::kDisconnecting,
                   ids::kOnConnectErrorWhileConnection);
  // Acknowledgements of a connection that is over are not sent.
  pending_acks_.clear();
  // Timeouts alone are counted separately; every failing status still goes on below.
  if (status == haldo::ds::TIMEOUT_EXCEEDED) {
    network_delegate_->RecordSparrineConnectionTimeout(
        wtp_implementation_type_);
  }
  // A disconnection in progress: its deferred operation runs, and connect_callback is not told of
  // the error.
  if (state_ == State::kDisconnecting) {
    CompleteDisconnection();
    return;
  }
  PELKO_SOFT_CHECK(metrics_delegate_, !disconnect_callback_,
                   ids::kOnConnectErrorWithoutDisconnectCallback);
  PELKO_LOG(ERROR) << "WTP connection error: " << StatusText(status);
  // Back to kInitialized, so a later Connect needs no new Initialize. The flag and any disconnect
  // callback are dropped with the connection.
  state_ = State::kInitialized;
  should_disconnect_.reset();
  disconnect_callback_ = nullptr;
  connect_callback(status);
}

void WTP::CompleteDisconnection() {
  PELKO_LOG(INFO)
      << "WTP connection successfully disconnected, running callback";
  state_ = State::kInitialized;
  should_disconnect_.reset();
  // Taken out before running, because the deferred operation may disconnect again and store a new
  // callback.
  const std::function<void()> deferred =
      std::exchange(disconnect_callback_, nullptr);
  deferred();
}

void WTP::OnConnectDrain(const WtpAuthData& auth_data,
                         const StatusCallback& connect_callback,
                         const NotificationCallback& notification_callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // A drain in kConnecting is recorded by this check and still reconnects below.
  PELKO_SOFT_CHECK(metrics_delegate_, state_ == State::kConnected,
                   ids::kOnConnectDrainWhileConnected);
  if (state_ == State::kDisconnecting) {
    // The server ended the connection as the channel was closing it: the
    // disconnection is complete, and the operation waiting for it runs
    // instead of a reconnection.
    pending_acks_.clear();
    CompleteDisconnection();
    return;
  }
  PELKO_LOG(INFO) << "WTP connection drained, re-connecting";
  // In kDraining, the Connect below does not disconnect first and does not report success a second
  // time. The flag is dropped because it belongs to the connection that just drained.
  state_ = State::kDraining;
  should_disconnect_.reset();
  Connect(auth_data, connect_callback, notification_callback);
}

void WTP::OnNotification(const WtpAuthData& auth_data,
                         const std::string& message_id, std::string topic,
                         const Json::Value& data,
                         NotificationCallback notification_callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_, !message_id.empty(),
                   ids::kOnNotificationMessageId);
  PELKO_SOFT_CHECK(metrics_delegate_, !data.empty(), ids::kOnNotificationData);
  // The topic passed on is whatever NotificationTopic makes of the data and the transport's topic;
  // it may replace the one given.
  topic = internal::NotificationTopic(data, std::move(topic));
  PELKO_SOFT_CHECK(metrics_delegate_, !topic.empty(),
                   ids::kOnNotificationTopic);
  const std::optional<std::int64_t> change_log =
      internal::NotificationVersion(data);
  if (!change_log) {
    PELKO_LOG(ERROR) << "Notification didn't contain change log, using 0";
  }
  // A missing version is reported as 0.
  const std::int64_t version = change_log.value_or(0);
  // One acknowledgement at a time: while one is out, this message waits in pending_acks_ and is
  // sent from OnAckComplete.
  if (ack_in_flight_) {
    pending_acks_.push_back([this, auth_data, message_id, topic, version,
                             notification_callback] {
      AckChange(auth_data, message_id, topic, version, notification_callback);
    });
    return;
  }
  AckChange(auth_data, message_id, topic, version,
            std::move(notification_callback));
}

void WTP::AckChange(const WtpAuthData& auth_data, const std::string& message_id,
                    const std::string& topic, std::int64_t version,
                    NotificationCallback notification_callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // Set before the auth check, because the failure path also goes through OnAckComplete, which
  // clears it.
  ack_in_flight_ = true;
  if (!CanReuseAuthData(auth_data)) {
    PELKO_LOG(ERROR) << "WTP ack failure: auth data is not valid";
    OnAckComplete(haldo::ds::AUTH_ERROR, topic, version,
                  std::move(notification_callback));
    return;
  }
  wtp_implementation_->Ack(
      auth_data, message_id,
      alive_.Bind(
          [topic, version, notification_callback](WTP& self, Status status) {
            self.OnAckComplete(status, topic, version, notification_callback);
          }));
}

void WTP::OnAckComplete(Status status, const std::string& topic,
                        std::int64_t version,
                        NotificationCallback notification_callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // Over before it is reported: should the report throw, no acknowledgement
  // is left in flight, and the next message is acknowledged as usual.
  ack_in_flight_ = false;
  // The watch is taken before the report, since the notification callback may destroy the channel;
  // after that nothing of this object may be touched.
  const AliveWatch alive = alive_.watch();
  notification_callback(status, topic, version);
  if (alive.expired()) return;  // the report dropped the channel
  if (status != haldo::ds::SUCCESS) {
    // After a failed acknowledgement the waiting ones are not sent.
    pending_acks_.clear();
    return;
  }
  // A message that arrived during the report went out at once.
  if (ack_in_flight_ || pending_acks_.empty()) return;
  // Taken from the back, so the most recently queued message is acknowledged next: with three
  // waiting, the third goes first.
  const std::function<void()> next = std::move(pending_acks_.back());
  pending_acks_.pop_back();
  next();
}

void WTP::Subscribe(const std::string& access_token,
                    const std::string& subscriber_token,
                    const std::string& topic, const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  QueueSubscription(SubscriptionType::SUBSCRIBE, access_token, subscriber_token,
                    topic, callback);
}

void WTP::Unsubscribe(const std::string& access_token,
                      const std::string& subscriber_token,
                      const std::string& topic,
                      const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  QueueSubscription(SubscriptionType::UNSUBSCRIBE, access_token,
                    subscriber_token, topic, callback);
}

void WTP::QueueSubscription(SubscriptionType type,
                            const std::string& access_token,
                            const std::string& subscriber_token,
                            const std::string& topic,
                            const StatusCallback& callback) {
  // The queue always takes the request. The bucket is asked only when nothing was in flight;
  // otherwise a later grant or completion sends it.
  const bool was_in_flight = subscription_in_flight_;
  subscription_in_flight_ = true;
  pending_subscriptions_.push_back([this, type, access_token, subscriber_token,
                                    topic, callback](bool granted) {
    SubscribeInternal(granted, type, access_token, subscriber_token, topic,
                      callback);
  });
  if (!was_in_flight) AskForSubscriptionToken();
}

void WTP::SubscribeInternal(bool granted, SubscriptionType type,
                            const std::string& access_token,
                            const std::string& subscriber_token,
                            const std::string& topic,
                            const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // A request taken by CancelOutstandingSubscriptions reports CANCELLED and sends nothing.
  if (!granted) {
    callback(haldo::ds::CANCELLED);
    return;
  }
  PELKO_SOFT_CHECK(metrics_delegate_,
                   type == SubscriptionType::SUBSCRIBE ||
                       type == SubscriptionType::UNSUBSCRIBE,
                   ids::kSubscribeInternalKnownType);
  internal::SubscriptionRequest request = internal::BuildSubscriptionRequest(
      type, wempe_base_uri_, authorized_entity_, access_token, subscriber_token,
      topic);
  // The delegate gets a watch on the channel, and its completion is bound through alive_, so the
  // result reaches OnSubscribeComplete.
  http_client_->Execute(
      std::move(request.context),
      std::make_unique<internal::WempeSubscriptionDelegate>(
          alive_.watch(), network_delegate_, metrics_delegate_,
          std::move(request.body), wtp_implementation_type_,
          alive_.Bind([callback](WTP& self, Status status) {
            self.OnSubscribeComplete(status, callback);
          })));
}

void WTP::OnSubscriptionToken() {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // A grant that finds the queue empty leaves the channel idle; the next Subscribe or Unsubscribe
  // asks for a grant again.
  subscription_in_flight_ = false;
  if (pending_subscriptions_.empty()) return;
  // As with acknowledgements, the newest waiting request goes first.
  const std::function<void(bool)> next =
      std::move(pending_subscriptions_.back());
  pending_subscriptions_.pop_back();
  subscription_in_flight_ = true;
  next(true);
}

void WTP::OnSubscribeComplete(Status status, const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // Idle before the callback runs: should it throw, waiting requests stay
  // until the next Subscribe or Unsubscribe asks for a grant again, as after
  // a failure.
  subscription_in_flight_ = false;
  const AliveWatch alive = alive_.watch();
  callback(status);
  if (alive.expired()) return;  // the callback dropped the channel
  if (status != haldo::ds::SUCCESS) {
    // A failure makes the bucket grant more sparingly, and no further request is started; the
    // waiting ones stay queued until the next Subscribe or Unsubscribe asks for a grant.
    token_bucket_->DecreaseCapacity();
    return;
  }
  // A success lets the bucket grant more freely.
  token_bucket_->IncreaseCapacity();
  // The next waiting request goes with the next grant, unless a request of
  // the callback's own has asked for it already.
  if (!subscription_in_flight_) {
    subscription_in_flight_ = true;
    AskForSubscriptionToken();
  }
}

// Each grant the bucket gives runs OnSubscriptionToken through alive_.
void WTP::AskForSubscriptionToken() {
  token_bucket_->GetToken(
      alive_.Bind([](WTP& self) { self.OnSubscriptionToken(); }));
}

bool WTP::CancelOutstandingSubscriptions() {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // Only the requests waiting now: a callback that subscribes again queues a
  // request that this call leaves alone.
  std::deque<std::function<void(bool)>> cancelled;
  cancelled.swap(pending_subscriptions_);
  const AliveWatch alive = alive_.watch();
  // Should a callback throw, the requests it did not reach wait on, ahead
  // of any queued since, as if this call had never taken them.
  absl::Cleanup keep_unreached = [this, &cancelled, &alive] {
    if (alive.expired()) return;
    pending_subscriptions_.insert(pending_subscriptions_.begin(),
                                  std::make_move_iterator(cancelled.begin()),
                                  std::make_move_iterator(cancelled.end()));
  };
  while (!cancelled.empty()) {
    // Checked before each callback. Once the channel is gone, the cleanup above leaves the queue
    // alone, and false tells the caller to stop.
    if (alive.expired()) return false;  // a callback dropped the channel
    const std::function<void(bool)> request = std::move(cancelled.back());
    cancelled.pop_back();
    request(false);
  }
  // False when the last callback dropped the channel.
  return !alive.expired();
}

}  // namespace pelko::invalidations

namespace pelko::invalidations::internal {

// Maps the HTTP code of a push-layer request to a status. A 200 is SUCCESS and records nothing.
// Any other code is soft-checked as positive and reported to the network delegate. Then 400 gives
// INVALID_ARGUMENT and 429 TEMPORARILY_UNAVAILABLE. Any other code from 401 to 499 gives
// AUTH_ERROR. Anything else, such as 204, 500 or 0, is logged under `name` and gives
// TEMPORARILY_UNAVAILABLE.
haldo::ds::Status GetAndRecordStatusFromSparrineHttpCode(
    absl::string_view name, WtpImplementationType type, int http_code,
    NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate) {
  if (http_code == 200) return haldo::ds::SUCCESS;

  PELKO_SOFT_CHECK(metrics_delegate, http_code > 0,
                   check_ids::sparrine_http_status::kHttpCodePositive);
  network_delegate->RecordSparrineHttpError(type, http_code);

  if (http_code == 400) return haldo::ds::INVALID_ARGUMENT;
  if (http_code == 429) return haldo::ds::TEMPORARILY_UNAVAILABLE;
  // Reached only after 400 and 429 are handled, so 401, 403 and 404, for example, give AUTH_ERROR.
  if (http_code >= 401 && http_code <= 499) return haldo::ds::AUTH_ERROR;
  PELKO_LOG(ERROR) << "Sparrine " << name << " got unexpected response code "
                   << http_code;
  return haldo::ds::TEMPORARILY_UNAVAILABLE;
}

}  // namespace pelko::invalidations::internal
