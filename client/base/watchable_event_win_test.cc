/*
 * Checks WatchableEvent against the system: manual reset, sharing by name, closing on destruction,
 * and the logged message when Init fails.
 */
#include "client/base/watchable_event_win.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/base/testing/scoped_log_capture.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;

// A zero timeout only polls: WAIT_OBJECT_0 if signalled, WAIT_TIMEOUT if not.
DWORD WaitZero(HANDLE handle) {
  return WaitForMultipleObjects(1, &handle, FALSE, 0);
}

TEST(WatchableEventTest, IsAManualResetEvent) {
  WatchableEvent event;
  EXPECT_EQ(event.handle(), nullptr);
  ASSERT_TRUE(event.Init());
  EXPECT_EQ(WaitZero(event.handle()), WAIT_TIMEOUT);
  event.Set();
  EXPECT_EQ(WaitZero(event.handle()), WAIT_OBJECT_0);
  // Still signalled after a successful wait, which a manual-reset event stays until Reset.
  EXPECT_EQ(WaitZero(event.handle()), WAIT_OBJECT_0);
  event.Reset();
  EXPECT_EQ(WaitZero(event.handle()), WAIT_TIMEOUT);
}

TEST(WatchableEventTest, EventsOfOneNameShareTheirState) {
  WatchableEvent first(u"watchable_event_test");
  WatchableEvent second(u"watchable_event_test");
  ASSERT_TRUE(first.Init());
  ASSERT_TRUE(second.Init());
  first.Set();
  EXPECT_EQ(WaitZero(second.handle()), WAIT_OBJECT_0);
}

TEST(WatchableEventTest, ClosesItsHandle) {
  HANDLE handle = nullptr;
  {
    WatchableEvent event;
    ASSERT_TRUE(event.Init());
    handle = event.handle();
  }
  // The destructor closed the handle, so setting it now fails.
  EXPECT_FALSE(SetEvent(handle));
}

TEST(WatchableEventTest, InitFailureIsLogged) {
  ScopedLogCapture log;
  // A name longer than MAX_PATH makes CreateEventW fail; the expected text depends on the fixed
  // language Init asks FormatMessageA for.
  const std::u16string name(MAX_PATH + 1, u'x');
  WatchableEvent event(name.c_str());
  EXPECT_FALSE(event.Init());
  EXPECT_EQ(event.handle(), nullptr);
  EXPECT_THAT(log.FunctionLines(),
              ElementsAre("Init Can't create event: "
                          "The filename or extension is too long.\r\n"));
}

}  // namespace
}  // namespace pelko
