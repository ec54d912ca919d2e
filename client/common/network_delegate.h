#ifndef PELKO_CLIENT_COMMON_NETWORK_DELEGATE_H_
#define PELKO_CLIENT_COMMON_NETWORK_DELEGATE_H_

#include <cstdint>
#include <functional>

#include "apps/haldo/pelko/client/proto/invalidations.pb.h"

namespace pelko::invalidations {

// The host's view of network connectivity, and the sink of the push
// channel's transport error reports. Every holder keeps a plain pointer; the
// host keeps the delegate alive as long as any push-notification manager
// built with it. All calls come from the thread that built the manager.
class NetworkDelegate {
 public:
  virtual ~NetworkDelegate() = default;

  // True when the machine is online.
  virtual bool IsOnline() = 0;

  // An HTTP response code other than 200 on an exchange of the transport
  // `type`. Also codes of 0 and below. `type` is the configured one and may
  // name no transport.
  virtual void RecordSparrineHttpError(WtpImplementationType type,
                                       std::int32_t http_code) = 0;

  // A connection of the transport `type` ended with TIMEOUT_EXCEEDED.
  virtual void RecordSparrineConnectionTimeout(WtpImplementationType type) = 0;

  // Notifies every time there is a network status change (true: online).
  // Must run the callback once when called, with the current state, and again
  // at every change of connectivity, on the thread that built the manager.
  // `callback` is valid only during this call: an implementation that calls
  // back later keeps a copy, and stops calling it before the manager is
  // destroyed.
  virtual void ListenForNetworkStatusChange(
      const std::function<void(bool)>& callback) = 0;
};

}  // namespace pelko::invalidations

#endif  // PELKO_CLIENT_COMMON_NETWORK_DELEGATE_H_
