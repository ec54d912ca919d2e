#ifndef PELKO_CLIENT_COMMON_TESTING_RECORDING_NETWORK_DELEGATE_H_
#define PELKO_CLIENT_COMMON_TESTING_RECORDING_NETWORK_DELEGATE_H_

// A NetworkDelegate for tests: IsOnline answers what the test scripted, every
// call from the module is recorded in order, and the test fires the network
// status change when it wants.
//
//   RecordingNetworkDelegate network;
//   network.set_online(false);
//   PushNotificationManager manager(..., &network, ...);
//   EXPECT_THAT(network.calls(),
//               ElementsAre("IsOnline()", "ListenForNetworkStatusChange()"));
//   network.NotifyNetworkStatusChange(true);

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/common/network_delegate.h"

namespace pelko::invalidations {

class RecordingNetworkDelegate : public NetworkDelegate {
 public:
  // What ListenForNetworkStatusChange reports before it returns.
  enum class InitialReport {
    kOnlineState,  // the scripted state, as the contract asks
    kOnline,       // true, whatever IsOnline answered
    kOffline,      // false, whatever IsOnline answered
    kNothing,      // a host that never calls back
  };

  // IsOnline's answer; true until set.
  void set_online(bool online) { online_ = online; }

  void set_initial_report(InitialReport report) { initial_report_ = report; }

  // Sets the scripted state and calls the status callback with it; false
  // when nothing has listened yet.
  bool NotifyNetworkStatusChange(bool online) {
    online_ = online;
    if (!callback_) return false;
    callback_(online);
    return true;
  }

  // The module's calls, in order: "IsOnline()",
  // "RecordSparrineHttpError(<type>, <code>)",
  // "RecordSparrineConnectionTimeout(<type>)" and
  // "ListenForNetworkStatusChange()", types as numbers.
  const std::vector<std::string>& calls() const { return calls_; }

  bool IsOnline() override {
    calls_.push_back("IsOnline()");
    return online_;
  }

  void RecordSparrineHttpError(WtpImplementationType type,
                               std::int32_t http_code) override {
    calls_.push_back(absl::StrCat("RecordSparrineHttpError(",
                                  static_cast<int>(type), ", ", http_code,
                                  ")"));
  }

  void RecordSparrineConnectionTimeout(WtpImplementationType type) override {
    calls_.push_back(absl::StrCat("RecordSparrineConnectionTimeout(",
                                  static_cast<int>(type), ")"));
  }

  void ListenForNetworkStatusChange(
      const std::function<void(bool)>& callback) override {
    calls_.push_back("ListenForNetworkStatusChange()");
    callback_ = callback;
    switch (initial_report_) {
      case InitialReport::kOnlineState:
        callback_(online_);
        break;
      case InitialReport::kOnline:
        callback_(true);
        break;
      case InitialReport::kOffline:
        callback_(false);
        break;
      case InitialReport::kNothing:
        break;
    }
  }

 private:
  bool online_ = true;
  InitialReport initial_report_ = InitialReport::kOnlineState;
  std::function<void(bool)> callback_;
  std::vector<std::string> calls_;
};

}  // namespace pelko::invalidations

#endif  // PELKO_CLIENT_COMMON_TESTING_RECORDING_NETWORK_DELEGATE_H_
