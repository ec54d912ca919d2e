#ifndef PELKO_CLIENT_COMMON_METRICS_DELEGATE_H_
#define PELKO_CLIENT_COMMON_METRICS_DELEGATE_H_

#include <cstdint>

#include "client/base/location.h"

namespace pelko {

// The host's sink for metrics, and the switch that decides whether a failed
// internal check stops in the debugger. Every operation does nothing by
// default, so a plain instance ignores every report.
//
// The host owns the delegate and keeps it alive as long as the
// push-notification manager; everything below the manager holds a plain,
// non-null pointer to it.
class MetricsDelegate {
 public:
  MetricsDelegate() = default;
  MetricsDelegate(const MetricsDelegate&) = delete;
  MetricsDelegate& operator=(const MetricsDelegate&) = delete;
  virtual ~MetricsDelegate();

  // An assertion occurred at `location`. Only the host calls it.
  virtual void RecordAssertion(const Location& location);

  // A failed internal check (PELKO_SOFT_CHECK), named by the fixed
  // identifier of its check site. Called on the thread that ran the check.
  virtual void RecordAssertionId(std::uint32_t id);

  // Whether a failed check breaks into the debugger after its report.
  bool break_on_assertion() const { return break_on_assertion_; }

 protected:
  // Whether the host wants metrics at all; nothing in the module reads it.
  bool enabled_ = true;
  bool break_on_assertion_ = false;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_METRICS_DELEGATE_H_
