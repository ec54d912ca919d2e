#ifndef PELKO_BINDINGS_INVALIDATIONS_PY_NETWORK_DELEGATE_H_
#define PELKO_BINDINGS_INVALIDATIONS_PY_NETWORK_DELEGATE_H_

#include <cstdint>
#include <functional>

#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/common/network_delegate.h"

namespace pelko {
namespace bindings {

// The native face of the host's network delegate: each operation takes the
// interpreter lock and calls the Python method of the same name, which every
// subclass must define.
class PyNetworkDelegate : public invalidations::NetworkDelegate {
 public:
  bool IsOnline() override;
  void RecordSparrineHttpError(WtpImplementationType type,
                               std::int32_t http_code) override;
  void RecordSparrineConnectionTimeout(WtpImplementationType type) override;
  // Python receives a callable holding its own copy of `callback`, so the
  // host may keep it and report later changes.
  void ListenForNetworkStatusChange(
      const std::function<void(bool)>& callback) override;
};

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_INVALIDATIONS_PY_NETWORK_DELEGATE_H_
