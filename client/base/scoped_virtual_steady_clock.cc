#include "client/base/scoped_virtual_steady_clock.h"

namespace pelko {

ScopedVirtualSteadyClock::ScopedVirtualSteadyClock(TimePoint start)
    : previous_(internal::ExchangeVirtualSteadyTime(start)) {}

ScopedVirtualSteadyClock::~ScopedVirtualSteadyClock() {
  internal::ExchangeVirtualSteadyTime(previous_);
}

void ScopedVirtualSteadyClock::Advance(absl::Duration duration) {
  SetNow(TimePointPlus(Now(), duration));
}

void ScopedVirtualSteadyClock::SetNow(TimePoint now) {
  internal::ExchangeVirtualSteadyTime(now);
}

}  // namespace pelko
