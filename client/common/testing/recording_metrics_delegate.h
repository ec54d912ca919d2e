#ifndef PELKO_CLIENT_COMMON_TESTING_RECORDING_METRICS_DELEGATE_H_
#define PELKO_CLIENT_COMMON_TESTING_RECORDING_METRICS_DELEGATE_H_

// A MetricsDelegate for tests: keeps the identifier of every failed check in
// order.
//
//   RecordingMetricsDelegate metrics;
//   ...
//   EXPECT_THAT(metrics.ids(),
//               ElementsAre(check_ids::wtp::kConnectNotPurging));

#include <cstdint>
#include <vector>

#include "client/common/metrics_delegate.h"

namespace pelko {

class RecordingMetricsDelegate : public MetricsDelegate {
 public:
  void RecordAssertionId(std::uint32_t id) override { ids_.push_back(id); }

  const std::vector<std::uint32_t>& ids() const { return ids_; }

 private:
  std::vector<std::uint32_t> ids_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_TESTING_RECORDING_METRICS_DELEGATE_H_
