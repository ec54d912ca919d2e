/*
 * Checks that threads the runtime did not start report the fallback name, that a name set in the
 * per-thread slot shows only until it is cleared, and that thread ids stay stable on one thread
 * and differ between threads.
 */
#include "client/base/thread_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "client/base/thread_executor_name.h"

namespace pelko {
namespace {

TEST(ThreadIdentityTest, HostThreadsAreNonPelkoThreads) {
  EXPECT_EQ(CurrentThreadName(), "NonPelkoThread");
  std::string name_on_other_thread;
  std::thread([&] { name_on_other_thread = CurrentThreadName(); }).join();
  EXPECT_EQ(name_on_other_thread, "NonPelkoThread");
}

TEST(ThreadIdentityTest, RuntimeThreadsCarryTheirExecutorName) {
  const std::string worker = "worker";
  std::string named, after;
  std::thread([&] {
    internal::SetCurrentThreadExecutorName(&worker);
    named = CurrentThreadName();
    // Clearing the slot restores the fallback, and the host thread's own slot is never touched.
    internal::SetCurrentThreadExecutorName(nullptr);
    after = CurrentThreadName();
  }).join();
  EXPECT_EQ(named, "worker");
  EXPECT_EQ(after, "NonPelkoThread");
  EXPECT_EQ(CurrentThreadName(), "NonPelkoThread");
}

TEST(ThreadIdentityTest, IdsDifferBetweenThreads) {
  const std::uint32_t here = CurrentThreadId();
  EXPECT_EQ(CurrentThreadId(), here);
  std::uint32_t there = here;
  std::thread([&] { there = CurrentThreadId(); }).join();
  EXPECT_NE(there, here);
}

}  // namespace
}  // namespace pelko
