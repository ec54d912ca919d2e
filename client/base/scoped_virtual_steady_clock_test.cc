/*
 * Checks that virtual time moves only through Advance and SetNow, saturates at the TimePoint
 * limits, is seen by other threads, never goes back when scopes nest, and gives way to the real
 * clock only when the last scope ends.
 */
#include "client/base/scoped_virtual_steady_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/win32/profileapi.h"

namespace pelko {
namespace {

// Reads the raw performance counter, which ExpectRealClock compares directly against SteadyNow.
TimePoint PerformanceCounter() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

TEST(ScopedVirtualSteadyClockTest, TimeMovesOnlyWhenTheTestMovesIt) {
  ScopedVirtualSteadyClock clock(1'000);
  EXPECT_EQ(SteadyNow(), 1'000);
  EXPECT_EQ(SteadyNow(), 1'000);

  // Virtual time counts nanoseconds here: 1'000 plus two microseconds is 3'000.
  clock.Advance(absl::Microseconds(2));
  EXPECT_EQ(SteadyNow(), 3'000);
  clock.SetNow(-50);
  EXPECT_EQ(clock.Now(), -50);
}

TEST(ScopedVirtualSteadyClockTest, AdvanceSaturates) {
  ScopedVirtualSteadyClock clock(TimePointMax() - 10);
  clock.Advance(absl::Seconds(1));
  EXPECT_EQ(SteadyNow(), TimePointMax());
  clock.SetNow(TimePointMin() + 10);
  clock.Advance(-absl::InfiniteDuration());
  EXPECT_EQ(SteadyNow(), TimePointMin());
}

TEST(ScopedVirtualSteadyClockTest, OtherThreadsReadTheVirtualTime) {
  ScopedVirtualSteadyClock clock(42);
  TimePoint seen = 0;
  std::thread([&] { seen = SteadyNow(); }).join();
  EXPECT_EQ(seen, 42);
}

// The real clock is back: a reading lies between two counter readings.
void ExpectRealClock() {
  const TimePoint before = PerformanceCounter();
  const TimePoint now = SteadyNow();
  EXPECT_LE(before, now);
  EXPECT_LE(now, PerformanceCounter());
}

TEST(ScopedVirtualSteadyClockTest, NestedScopesNeverMoveTheTimeBack) {
  {
    ScopedVirtualSteadyClock outer(100);
    {
      ScopedVirtualSteadyClock inner(7);
      // This is not the first scope and 7 is not past 100, so the constructor leaves the time
      // alone.
      EXPECT_EQ(SteadyNow(), 100);  // an earlier start is not taken
      inner.Advance(absl::Nanoseconds(50));
    }
    EXPECT_EQ(SteadyNow(), 150);  // the inner scope's advance stands
    {
      ScopedVirtualSteadyClock later(1'000);
      EXPECT_EQ(SteadyNow(), 1'000);  // a later start is
    }
    EXPECT_EQ(outer.Now(), 1'000);
  }
  ExpectRealClock();
}

TEST(ScopedVirtualSteadyClockTest, OnlyTheLastScopeBringsBackTheRealClock) {
  auto first = std::make_unique<ScopedVirtualSteadyClock>(100);
  auto second = std::make_unique<ScopedVirtualSteadyClock>();
  // second started at 0, which is behind 100, so the time stayed 100; five more give 105, which
  // the end of first leaves in place.
  second->Advance(absl::Nanoseconds(5));
  first.reset();
  EXPECT_EQ(SteadyNow(), 105);
  second.reset();
  ExpectRealClock();
}

}  // namespace
}  // namespace pelko
