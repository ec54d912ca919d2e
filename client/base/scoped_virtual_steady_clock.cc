#include "client/base/scoped_virtual_steady_clock.h"

#include <atomic>

namespace pelko {
namespace {

// Scopes alive in the process: the first turns virtual time on, the last
// turns it off; those in between share it.
std::atomic<int> live_scopes{0};

}  // namespace

ScopedVirtualSteadyClock::ScopedVirtualSteadyClock(TimePoint start) {
  if (live_scopes.fetch_add(1) == 0 || start > SteadyNow()) {
    internal::ExchangeVirtualSteadyTime(start);
  }
}

ScopedVirtualSteadyClock::~ScopedVirtualSteadyClock() {
  if (live_scopes.fetch_sub(1) == 1) {
    internal::ExchangeVirtualSteadyTime(std::nullopt);
  }
}

void ScopedVirtualSteadyClock::Advance(absl::Duration duration) {
  SetNow(TimePointPlus(Now(), duration));
}

void ScopedVirtualSteadyClock::SetNow(TimePoint now) {
  internal::ExchangeVirtualSteadyTime(now);
}

}  // namespace pelko
