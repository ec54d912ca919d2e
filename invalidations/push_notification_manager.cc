/*
 * Runs the push channel's cycle: Start stores the host's callbacks and retry limit, then
 * Initialize either connects at once with reusable auth data or has the channel initialise, and
 * OnInitialize connects on success. Connect hands every connection and notification result to the
 * host first and then to HandleConnectStatus. Retry decisions go through the two HandleStatus
 * forms below. They share one backoff timer and the online tracker: the counted form tracks
 * consecutive failures against a limit, then hands over to the uncounted form. That one resets or
 * backs off the timer, and while offline it waits for the network. Every completion that can run
 * later is bound through alive_, so it does nothing once the manager is gone.
 */
#include "invalidations/push_notification_manager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/logging.h"
#include "client/base/status_text.h"
#include "client/common/soft_check.h"
#include "invalidations/check_ids.h"
#include "invalidations/retry_policy.h"

namespace pelko::invalidations {
namespace {

using ::haldo::ds::Status;

namespace ids = check_ids::push_notification_manager;

// The topic of the user's own space.
constexpr char kMyHaldoTopic[] = "Haldo";

// Builds the topic of a shared space, e.g. id "42" gives "team-haldo-42"; an empty id, reported by
// the callers' soft checks, still yields "team-haldo-".
std::string TeamHaldoTopic(const std::string& team_haldo_id) {
  return absl::StrCat("team-haldo-", team_haldo_id);
}

// Calls `callback` unless it is empty: a host passes None for a callback it
// does not want.
template <typename Callback, typename... Args>
void CallIfSet(const Callback& callback, const Args&... args) {
  if (callback) callback(args...);
}

}  // namespace

// The channel is given the wrapping client rather than the host's, so the destructor can cancel
// every exchange the channel opened; the wrapper is declared before wtp_ and so is built first.
// The soft checks only report bad options: construction continues with them.
PushNotificationManager::PushNotificationManager(
    const PushNotificationManagerOptions& options,
    NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate,
    TaskExecutor* task_executor, HttpClient* http_client)
    : http_client_(http_client),
      wtp_(options.wtp_implementation_type, options.wtp_web_api_key,
           options.app_identifier, options.wtp_authorized_entity,
           options.kmq_stream_base_uri, options.kmq_connection_base_uri,
           options.device_checkin_base_uri,
           options.device_registration_base_uri, options.wtp_token_ttl,
           options.kmq_stream_max_idle, options.kmq_connection_max_idle,
           options.wempe_base_uri, network_delegate, metrics_delegate,
           task_executor, &http_client_),
      backoff_timer_(options.exponential_backoff_start,
                     options.exponential_backoff_limit,
                     options.exponential_backoff_multiplier, task_executor),
      metrics_delegate_(metrics_delegate) {
  PELKO_SOFT_CHECK(metrics_delegate_, !options.wtp_authorized_entity.empty(),
                   ids::kAuthorizedEntityGiven);
  PELKO_SOFT_CHECK(metrics_delegate_, !options.kmq_stream_base_uri.empty(),
                   ids::kKmqStreamBaseUriGiven);
  PELKO_SOFT_CHECK(metrics_delegate_,
                   options.exponential_backoff_start != absl::ZeroDuration(),
                   ids::kBackoffStartNotZero);
  PELKO_SOFT_CHECK(metrics_delegate_,
                   options.exponential_backoff_limit != absl::ZeroDuration(),
                   ids::kBackoffLimitNotZero);
  // The multiplier is tested as a boolean, so only a zero multiplier fails.
  PELKO_SOFT_CHECK(metrics_delegate_, options.exponential_backoff_multiplier,
                   ids::kBackoffMultiplierNotZero);
  // Seeds the tracker with the current state before any request can fail, so an offline start
  // waits for the network instead of backing off; the listener is bound through alive_ and does
  // nothing after the manager is gone.
  online_status_tracker_.OnNetworkStatusChange(network_delegate->IsOnline());
  network_delegate->ListenForNetworkStatusChange(
      alive_.Bind([](PushNotificationManager& self, bool online) {
        self.online_status_tracker_.OnNetworkStatusChange(online);
      }));
}

PushNotificationManager::~PushNotificationManager() {
  http_client_.CancelOpenExchanges();
}

void PushNotificationManager::Start(const WtpAuthData& auth_data,
                                    std::int64_t max_retries,
                                    ConnectionCallback on_connection_callback,
                                    NotificationCallback notification_callback,
                                    StatusCallback failure_callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // The first two checks report a repeated Start, which still proceeds and replaces the earlier
  // callbacks.
  PELKO_SOFT_CHECK(metrics_delegate_, !on_connection_callback_,
                   ids::kStartWithoutConnectionCallback);
  PELKO_SOFT_CHECK(metrics_delegate_, !notification_callback_,
                   ids::kStartWithoutNotificationCallback);
  PELKO_SOFT_CHECK(metrics_delegate_, on_connection_callback,
                   ids::kStartConnectionCallbackGiven);
  PELKO_SOFT_CHECK(metrics_delegate_, notification_callback,
                   ids::kStartNotificationCallbackGiven);
  // Stored before Initialize, because any retry decision made from here on reads max_retries_.
  max_retries_ = max_retries;
  on_connection_callback_ = std::move(on_connection_callback);
  notification_callback_ = std::move(notification_callback);
  failure_callback_ = std::move(failure_callback);
  Initialize(auth_data);
}

// The checks report a Restart before any Start; it proceeds anyway, with a limit of 0 until Start
// has set one.
void PushNotificationManager::Restart() {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_, on_connection_callback_,
                   ids::kRestartWithConnectionCallback);
  PELKO_SOFT_CHECK(metrics_delegate_, notification_callback_,
                   ids::kRestartWithNotificationCallback);
  // Never reusable, so the channel initialises afresh.
  Initialize(WtpAuthData());
}

void PushNotificationManager::Initialize(const WtpAuthData& auth_data) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // Only auth data the channel cannot reuse costs an initialisation round; reusable data go
  // straight to Connect.
  if (!wtp_.CanReuseAuthData(auth_data)) {
    wtp_.Initialize(auth_data,
                    alive_.Bind([](PushNotificationManager& self, Status status,
                                   const WtpAuthData& new_auth_data) {
                      self.OnInitialize(status, new_auth_data);
                    }));
    return;
  }
  PELKO_LOG(INFO) << "Reusing WTP auth_data";
  Connect(auth_data);
}

void PushNotificationManager::OnInitialize(Status status,
                                           const WtpAuthData& auth_data) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // Initialisation and connection share connection_retry_count_, so their failures count toward
  // one limit. On failure, an AUTH_ERROR with non-empty auth data starts over once from empty
  // data, and a second AUTH_ERROR, now with empty data, reaches the failure callback. The retry
  // initialises again with the data the channel returned, which the soft check expects to be
  // non-reusable so that the retry does not turn into a connect.
  internal::HandleStatus(
      backoff_timer_, online_status_tracker_, status, max_retries_,
      connection_retry_count_,
      [&] {
        // Auth data that the service refused may be stale: start afresh.
        if (status == haldo::ds::AUTH_ERROR && auth_data != WtpAuthData()) {
          Initialize(WtpAuthData());
          return;
        }
        CallIfSet(failure_callback_, status);
      },
      alive_.Bind([auth_data](PushNotificationManager& self) {
        PELKO_SOFT_CHECK(self.metrics_delegate_,
                         !self.wtp_.CanReuseAuthData(auth_data),
                         ids::kInitializeRetryAuthDataNotReusable);
        self.Initialize(auth_data);
      }),
      [&] {
        PELKO_LOG(INFO) << "Successfully initialized PushNotificationManager.";
        Connect(auth_data);
      });
}

void PushNotificationManager::Connect(const WtpAuthData& auth_data) {
  // report_connection captures the auth data of this attempt, which is what the host is given to
  // store after SUCCESS.
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // The host hears of each result before the manager acts on it, and may
  // drop the manager meanwhile: each step checks on its own.
  const auto report_connection =
      alive_.Bind([auth_data](PushNotificationManager& self, Status status) {
        CallIfSet(self.on_connection_callback_, status, auth_data);
      });
  const auto report_notification =
      alive_.Bind([](PushNotificationManager& self, const std::string& topic,
                     std::int64_t version) {
        CallIfSet(self.notification_callback_, topic, version);
      });
  const auto handle_status =
      alive_.Bind([auth_data](PushNotificationManager& self, Status status) {
        self.HandleConnectStatus(auth_data, status);
      });
  // Both completions feed the same status handling, so a failed acknowledgement reconnects with
  // the same auth data, just as a failed connection does.
  wtp_.Connect(
      auth_data,
      [report_connection, handle_status](Status status) {
        report_connection(status);
        handle_status(status);
      },
      [report_notification, handle_status](
          Status status, const std::string& topic, std::int64_t version) {
        report_notification(topic, version);
        handle_status(status);
      });
}

void PushNotificationManager::HandleConnectStatus(const WtpAuthData& auth_data,
                                                  Status status) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // SUCCESS needs no further step, as the connection stays up. Retries reconnect with the same
  // auth data. An AUTH_ERROR keeps only the credentials and reinitialises, so the push token is
  // renewed, while CANCELLED ends the cycle through the failure callback.
  internal::HandleStatus(
      backoff_timer_, online_status_tracker_, status, max_retries_,
      connection_retry_count_,
      [&] {
        if (status == haldo::ds::AUTH_ERROR) {
          // The token was refused; the credentials may still be good.
          WtpAuthData credentials_only;
          credentials_only.credentials = auth_data.credentials;
          Initialize(credentials_only);
          return;
        }
        CallIfSet(failure_callback_, status);
      },
      alive_.Bind([auth_data](PushNotificationManager& self) {
        self.Connect(auth_data);
      }),
      [] {});
}

void PushNotificationManager::SubscribeToMyHaldo(
    const std::string& access_token, const std::string& subscriber_token,
    const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_, !access_token.empty(),
                   ids::kSubscribeToMyHaldoAccessToken);
  PELKO_SOFT_CHECK(metrics_delegate_, !subscriber_token.empty(),
                   ids::kSubscribeToMyHaldoSubscriberToken);
  // The repeat lambda copies the tokens and the callback, since the references passed in do not
  // outlive this call and the retry may run much later.
  wtp_.Subscribe(access_token, subscriber_token, kMyHaldoTopic,
                 SubscriptionCompletion(
                     [=](PushNotificationManager& self) {
                       self.SubscribeToMyHaldo(access_token, subscriber_token,
                                               callback);
                     },
                     callback));
}

void PushNotificationManager::SubscribeToTeamHaldo(
    const std::string& access_token, const std::string& subscriber_token,
    const std::string& team_haldo_id, const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_, !access_token.empty(),
                   ids::kSubscribeToTeamHaldoAccessToken);
  PELKO_SOFT_CHECK(metrics_delegate_, !subscriber_token.empty(),
                   ids::kSubscribeToTeamHaldoSubscriberToken);
  PELKO_SOFT_CHECK(metrics_delegate_, !team_haldo_id.empty(),
                   ids::kSubscribeToTeamHaldoTeamId);
  wtp_.Subscribe(access_token, subscriber_token, TeamHaldoTopic(team_haldo_id),
                 SubscriptionCompletion(
                     [=](PushNotificationManager& self) {
                       self.SubscribeToTeamHaldo(access_token, subscriber_token,
                                                 team_haldo_id, callback);
                     },
                     callback));
}

void PushNotificationManager::UnsubscribeFromTeamHaldo(
    const std::string& access_token, const std::string& subscriber_token,
    const std::string& team_haldo_id, const StatusCallback& callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  PELKO_SOFT_CHECK(metrics_delegate_, !access_token.empty(),
                   ids::kUnsubscribeFromTeamHaldoAccessToken);
  PELKO_SOFT_CHECK(metrics_delegate_, !subscriber_token.empty(),
                   ids::kUnsubscribeFromTeamHaldoSubscriberToken);
  PELKO_SOFT_CHECK(metrics_delegate_, !team_haldo_id.empty(),
                   ids::kUnsubscribeFromTeamHaldoTeamId);
  wtp_.Unsubscribe(
      access_token, subscriber_token, TeamHaldoTopic(team_haldo_id),
      SubscriptionCompletion(
          [=](PushNotificationManager& self) {
            self.UnsubscribeFromTeamHaldo(access_token, subscriber_token,
                                          team_haldo_id, callback);
          },
          callback));
}

PushNotificationManager::StatusCallback
PushNotificationManager::SubscriptionCompletion(
    std::function<void(PushNotificationManager&)> repeat,
    StatusCallback callback) {
  // Uses the uncounted HandleStatus, so any status other than SUCCESS, AUTH_ERROR and CANCELLED is
  // retried, or waits for the network. `report` serves as both the failure and success handler.
  // `repeat` is bound through alive_ again, so a delayed retry does nothing once the manager is
  // gone.
  return alive_.Bind([repeat = std::move(repeat),
                      callback = std::move(callback)](
                         PushNotificationManager& self, Status status) {
    // Retried without limit: the callback hears only the final status.
    const auto report = [&] { CallIfSet(callback, status); };
    internal::HandleStatus(self.backoff_timer_, self.online_status_tracker_,
                           status, report, self.alive_.Bind(repeat), report);
  });
}

void PushNotificationManager::PurgeAuthData(const WtpAuthData& auth_data,
                                            std::int64_t max_retries,
                                            StatusCallback callback) {
  thread_checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  // The completion captures the limit and callback by value, as both must survive until
  // OnPurgeAuthData and any retries.
  wtp_.PurgeAuthData(
      auth_data,
      alive_.Bind([auth_data, max_retries, callback = std::move(callback)](
                      PushNotificationManager& self, Status status) {
        self.OnPurgeAuthData(status, auth_data, max_retries, callback);
      }));
}

void PushNotificationManager::OnPurgeAuthData(Status status,
                                              const WtpAuthData& auth_data,
                                              std::int64_t max_retries,
                                              const StatusCallback& callback) {
  // Offline, the host decides when to purge again.
  if (status == haldo::ds::UNAVAILABLE_WHILE_OFFLINE) {
    CallIfSet(callback, status);
    return;
  }
  const auto report = [&] { CallIfSet(callback, status); };
  // Purges count in purge_retry_count_, apart from the connection count, so they never use up
  // connection retries; each retry calls PurgeAuthData again with the same limit and callback.
  internal::HandleStatus(backoff_timer_, online_status_tracker_, status,
                         max_retries, purge_retry_count_, report,
                         alive_.Bind([auth_data, max_retries,
                                      callback](PushNotificationManager& self) {
                           self.PurgeAuthData(auth_data, max_retries, callback);
                         }),
                         report);
}

}  // namespace pelko::invalidations

// The retry policy, defined here so that its lines are the manager's (see
// retry_policy.h).
namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;

// A max_retries of -1 disables the limit check in the counted HandleStatus.
constexpr std::int64_t kNoRetryLimit = -1;

}  // namespace

// SUCCESS, AUTH_ERROR and CANCELLED reset the timer and end with the success or failure handler.
// UNAVAILABLE_WHILE_OFFLINE waits for the network only while the tracker also sees it offline. If
// the tracker sees the network as up, it falls through to a backoff retry without the error log,
// just as every other status does.
void HandleStatus(BackoffTimer& backoff_timer,
                  OnlineStatusTracker& online_status_tracker, Status status,
                  absl::FunctionRef<void()> on_failure,
                  std::function<void()> retry,
                  absl::FunctionRef<void()> on_success) {
  switch (status) {
    case haldo::ds::SUCCESS:
      // Resetting here means the next failure's backoff starts from the configured start delay.
      backoff_timer.Reset();
      on_success();
      return;
    case haldo::ds::AUTH_ERROR:
    case haldo::ds::CANCELLED:
      backoff_timer.Reset();
      on_failure();
      return;
    case haldo::ds::UNAVAILABLE_WHILE_OFFLINE:
      if (!online_status_tracker.IsOnline()) {
        // The retry runs as soon as the network is back.
        backoff_timer.Reset();
        online_status_tracker.RunWhenOnline(std::move(retry));
        return;
      }
      break;
    default:
      PELKO_LOG(ERROR) << "WTP failed with error " << StatusText(status)
                       << ", schedule retry";
      break;
  }
  // Each scheduled retry first calls Backoff on the timer built from the options' start, limit and
  // multiplier; only the reset cases above undo it.
  backoff_timer.Backoff();
  backoff_timer.Schedule(PELKO_HERE, std::move(retry));
}

// SUCCESS, AUTH_ERROR and CANCELLED zero the count, and an offline status is never counted. Any
// other status stops once the count has reached the limit. With max_retries 2, the first two
// failures raise the count to 1 and 2 and retry; the third sees 2 >= 2 and calls on_failure. With
// 0, the first failure stops; with -1, none does.
void HandleStatus(BackoffTimer& backoff_timer,
                  OnlineStatusTracker& online_status_tracker, Status status,
                  std::int64_t max_retries, std::int64_t& retry_count,
                  absl::FunctionRef<void()> on_failure,
                  std::function<void()> retry,
                  absl::FunctionRef<void()> on_success) {
  switch (status) {
    case haldo::ds::SUCCESS:
    case haldo::ds::AUTH_ERROR:
    case haldo::ds::CANCELLED:
      retry_count = 0;
      break;
    case haldo::ds::UNAVAILABLE_WHILE_OFFLINE:
      break;
    default:
      if (max_retries != kNoRetryLimit && retry_count >= max_retries) {
        PELKO_LOG(ERROR) << "WTP failed with error " << StatusText(status)
                         << " and exceeded maximum number of retries ("
                         << max_retries << "), stop";
        // The count and the timer are cleared so that a later cycle starts with a full allowance
        // of retries and the start delay.
        retry_count = 0;
        backoff_timer.Reset();
        on_failure();
        return;
      }
      ++retry_count;
      break;
  }
  // Counting only decides whether to stop; timer handling, offline waiting and scheduling all
  // happen in the uncounted form.
  HandleStatus(backoff_timer, online_status_tracker, status, on_failure,
               std::move(retry), on_success);
}

}  // namespace pelko::invalidations::internal
