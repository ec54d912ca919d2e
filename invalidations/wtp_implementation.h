#ifndef PELKO_INVALIDATIONS_WTP_IMPLEMENTATION_H_
#define PELKO_INVALIDATIONS_WTP_IMPLEMENTATION_H_

#include <json/value.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations::internal {

// A transport of the push channel to the cloud messaging service. The
// channel owns one and calls it on one thread; the transport keeps no state
// that the channel reads, and the channel passes the auth data into every
// call. Every failure reaches the caller as a status through a callback;
// callbacks may run before the operation returns.
class WtpImplementation {
 public:
  using InitializeCallback =
      std::function<void(haldo::ds::Status, const WtpAuthData&)>;
  using StatusCallback = std::function<void(haldo::ds::Status)>;
  // (message id, topic, data). The data is normally an object of texts and
  // null when the message carries none. The references live for the call.
  using MessageCallback =
      std::function<void(const std::string& message_id,
                         const std::string& topic, const Json::Value& data)>;
  using DrainCallback = std::function<void()>;

  virtual ~WtpImplementation() = default;

  // Whether `auth_data` is complete enough to connect and acknowledge without
  // a new Initialize. No side effects.
  virtual bool CanReuseAuthData(const WtpAuthData& auth_data) = 0;

  // Obtains what `auth_data` lacks (credentials, token) and calls `callback`
  // once with the outcome and the auth data to use from now on.
  virtual void Initialize(const WtpAuthData& auth_data,
                          InitializeCallback callback) = 0;

  // Opens the long-lived downstream request and returns its cancel flag;
  // setting it stops the request. Then, in order: `status_callback` at most
  // once when the server answers; `message_callback` once per data message;
  // finally exactly one of `drain_callback` (an orderly end: reconnect) and
  // `error_callback` (any other end, cancellation included).
  virtual std::shared_ptr<std::atomic<bool>> Connect(
      const WtpAuthData& auth_data, StatusCallback status_callback,
      MessageCallback message_callback, DrainCallback drain_callback,
      StatusCallback error_callback) = 0;

  // Acknowledges the message `message_id`; calls `callback` once.
  virtual void Ack(const WtpAuthData& auth_data, const std::string& message_id,
                   StatusCallback callback) = 0;

  // Deletes the device's registration where the transport has one; calls
  // `callback` once.
  virtual void PurgeAuthData(const WtpAuthData& auth_data,
                             StatusCallback callback) = 0;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_WTP_IMPLEMENTATION_H_
