/*
 * Tests the Windows wait helpers: WaitTimeoutMilliseconds, which turns an absl duration into a
 * millisecond wait argument, and WaitForWatchedHandles, which waits on a list of watches and can
 * also pump the thread's message queue. The Watches helper owns one event per watch, so each test
 * can signal chosen watches before a zero-timeout wait. The checks then read back the signalled
 * indices, the quit flag and the boolean result.
 */
#include "client/base/simple_message_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "absl/time/time.h"
#include "platform/win32/windows.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(WaitTimeoutMillisecondsTest, TruncatesAndCapsBelowInfinite) {
  struct Case {
    absl::Duration timeout;
    DWORD milliseconds;
  };
  // Any negative timeout, even -1 ms, maps to INFINITE. Finite timeouts truncate toward zero, so
  // 400 us gives 0 and 1900 us gives 1. Values at or past INFINITE ms are capped at INFINITE - 1,
  // so a finite timeout never becomes an endless wait.
  const Case cases[] = {
      {-absl::InfiniteDuration(), INFINITE},
      {-absl::Milliseconds(1), INFINITE},
      {absl::ZeroDuration(), 0},
      {absl::Microseconds(400), 0},
      {absl::Microseconds(1900), 1},
      {absl::Milliseconds(INFINITE - 1), INFINITE - 1},
      // Would truncate to INFINITE, or wrap.
      {absl::Milliseconds(INFINITE), INFINITE - 1},
      {absl::Hours(24 * 365), INFINITE - 1},
      {absl::InfiniteDuration(), INFINITE - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitTimeoutMilliseconds(c.timeout), c.milliseconds) << c.timeout;
  }
}

// A manual-reset event per watch, closed when the test ends.
class Watches {
 public:
  explicit Watches(int count) {
    for (int i = 0; i < count; ++i) {
      // A manual-reset event that starts unsignalled stays set after a wait reports it. That is
      // why the message-pump test must call ResetEvent before its second wait.
      const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      watches_.push_back({i + 1, event, false, [] {}});
    }
  }
  Watches(const Watches&) = delete;
  Watches& operator=(const Watches&) = delete;
  ~Watches() {
    for (const SimpleMessageLoop::Watch& watch : watches_) {
      CloseHandle(watch.handle);
    }
  }
  const std::vector<SimpleMessageLoop::Watch>& get() const { return watches_; }
  void Set(int index) { SetEvent(watches_[index].handle); }

 private:
  std::vector<SimpleMessageLoop::Watch> watches_;
};

TEST(WaitForWatchedHandlesTest, ReportsTheLowestSignalledWatch) {
  Watches watches(3);
  // Both index 2 and index 1 are signalled, but only the lowest, 1, is expected back.
  watches.Set(2);
  watches.Set(1);
  std::vector<std::size_t> signalled;
  // Starting at true checks that the call writes false rather than leaving the flag alone.
  bool quit_received = true;
  ASSERT_TRUE(WaitForWatchedHandles(absl::ZeroDuration(), false, watches.get(),
                                    &signalled, &quit_received));
  EXPECT_THAT(signalled, ElementsAre(1));
  EXPECT_FALSE(quit_received);
}

TEST(WaitForWatchedHandlesTest, PumpsMessagesOnlyWhenNoHandleIsSignalled) {
  Watches watches(1);
  const DWORD self = GetCurrentThreadId();
  MSG message;
  // PostThreadMessageW fails on a thread that has no message queue yet, and this peek creates one.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  ASSERT_TRUE(PostThreadMessageW(self, WM_QUIT, 0, 0));
  // A second message after WM_QUIT lets the final empty-queue check show that the pump drained
  // past the quit.
  ASSERT_TRUE(PostThreadMessageW(self, WM_QUIT + 1, 0, 0));
  watches.Set(0);
  std::vector<std::size_t> signalled;
  bool quit_received = false;
  // With a handle signalled, the wait reports it and leaves both posted messages in the queue.
  ASSERT_TRUE(WaitForWatchedHandles(absl::ZeroDuration(), true, watches.get(),
                                    &signalled, &quit_received));
  EXPECT_THAT(signalled, ElementsAre(0));
  EXPECT_FALSE(quit_received);
  ResetEvent(watches.get()[0].handle);
  signalled.clear();
  // With no handle signalled, the same call pumps the queue, sets quit_received and reports
  // nothing signalled.
  ASSERT_TRUE(WaitForWatchedHandles(absl::ZeroDuration(), true, watches.get(),
                                    &signalled, &quit_received));
  EXPECT_THAT(signalled, IsEmpty());
  EXPECT_TRUE(quit_received);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(WaitForWatchedHandlesTest, FailsOnlyWhenTheWaitFails) {
  Watches watches(1);
  // The null second handle makes the underlying wait itself fail, so the call returns false.
  std::vector<SimpleMessageLoop::Watch> with_null_handle = {
      {1, watches.get()[0].handle, false, nullptr},
      {2, nullptr, false, nullptr}};
  std::vector<std::size_t> signalled;
  bool quit_received = false;
  EXPECT_FALSE(WaitForWatchedHandles(absl::ZeroDuration(), false,
                                     with_null_handle, &signalled,
                                     &quit_received));
  // A timeout with nothing signalled is a success with an empty list, not a failure.
  EXPECT_TRUE(WaitForWatchedHandles(absl::Milliseconds(1), false, watches.get(),
                                    &signalled, &quit_received));
  EXPECT_THAT(signalled, IsEmpty());
}

}  // namespace
}  // namespace pelko
