/*
 * Tests key numbering and the key limit, key creation raced from several threads, per-thread
 * values and their destructors, the limit on destructor passes, the order of the exit list, which
 * reasons and which thread the TLS callback acts on, and the slow-path cache. Keys are
 * process-wide and never freed, so each test uses its own static keys, and the limit test runs in
 * a child process. Values are checked from inside the threads that own them, and destructor
 * effects are checked after join.
 */
#include "base/per_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/child_process.h"
#include "platform/win32/winnt.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Run in a fresh process: keys are process-wide and never freed.
TEST(PerThreadFreshProcess, DISABLED_CreatesKeysUpToTheLimit) {
  // 63 keys succeed: the first is 8 (slot 1) and the last is 504 (slot 63 × 8). The 64th call hits
  // the raw check. fflush makes sure the printed line reaches the parent before the process
  // aborts.
  static PerThreadKey keys[kPerThreadSlots];
  for (int i = 0; i < kPerThreadSlots - 1; ++i) {
    PerThread::CreateKey(&keys[i], nullptr);
  }
  std::printf("first %u last %u\n", keys[0].load(),
              keys[kPerThreadSlots - 2].load());
  std::fflush(stdout);
  PerThread::CreateKey(&keys[kPerThreadSlots - 1], nullptr);
  std::printf("not reached\n");
}

TEST(PerThreadTest, KeysStartAtEightAndStopAt63) {
  const testing::ChildResult child =
      testing::RunTestsInChild("", "PerThreadFreshProcess.*");
  // A non-zero exit together with the missing "not reached" line shows that the failure happened
  // inside CreateKey.
  EXPECT_NE(child.exit_code, 0);
  EXPECT_THAT(child.output, HasSubstr("first 8 last 504\n"));
  EXPECT_THAT(child.output,
              ::testing::MatchesRegex(
                  "(.|\n)*F0000 [^\n]* per_thread:[0-9]+\\] RAW: Check "
                  "next_free_key < kPerThreadSlots failed: too many PerThread "
                  "keys in use\n(.|\n)*"));
  EXPECT_THAT(child.output, Not(HasSubstr("not reached")));
}

TEST(PerThreadTest, ConcurrentCreationMakesOneKey) {
  static PerThreadKey shared;
  static PerThreadKey next;
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int i = 0; i < 8; ++i) {
    // The threads spin on `go` so that their CreateKey calls start as close together as possible.
    threads.emplace_back([&go] {
      while (!go) {
      }
      PerThread::CreateKey(&shared, nullptr);
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  // The next key taking the following slot (8 bytes further on) proves the race used only one
  // slot. Calling CreateKey again leaves the key unchanged.
  PerThread::CreateKey(&next, nullptr);
  EXPECT_NE(shared.load(), 0u);
  EXPECT_EQ(next.load(), shared.load() + 8);
  const std::uint32_t before = shared.load();
  PerThread::CreateKey(&shared, nullptr);
  EXPECT_EQ(shared.load(), before);
}

TEST(PerThreadTest, ValuesArePerThreadAndDestroyedAtThreadEnd) {
  static PerThreadKey key;
  static std::vector<std::string> destroyed;
  PerThread::CreateKey(&key, [](void* value) {
    destroyed.push_back(*static_cast<std::string*>(value));
    delete static_cast<std::string*>(value);
  });
  destroyed.clear();
  PerThread::Value(key) = new std::string("main");
  // The worker starts with a null value. Its destructor runs when it ends, while main's value is
  // destroyed only by the explicit call. After that, Value registers again and reads an empty
  // slot.
  std::thread([] {
    EXPECT_EQ(PerThread::Value(key), nullptr);
    PerThread::Value(key) = new std::string("worker");
  }).join();
  EXPECT_THAT(destroyed, ElementsAre("worker"));
  EXPECT_EQ(*static_cast<std::string*>(PerThread::Value(key)), "main");
  PerThread::DestroyThreadValues();
  EXPECT_THAT(destroyed, ElementsAre("worker", "main"));
  EXPECT_EQ(PerThread::Value(key), nullptr);
}

TEST(PerThreadTest, DestructorsRunInAtMostFourPasses) {
  static PerThreadKey resurrecting;
  static PerThreadKey undestroyed;
  static int calls;
  // The destructor sets its own value again, so it runs on every pass: 4 calls. The key with a
  // null destructor is skipped.
  PerThread::CreateKey(&resurrecting, [](void* value) {
    ++calls;
    PerThread::Value(resurrecting) = value;  // sets itself again
  });
  PerThread::CreateKey(&undestroyed, nullptr);
  calls = 0;
  static int marker;
  std::thread([] {
    PerThread::Value(resurrecting) = &marker;
    PerThread::Value(undestroyed) = &marker;
  }).join();
  EXPECT_EQ(calls, 4);
}

TEST(PerThreadTest, ExitCallbacksRunNewestFirstWithTheirValues) {
  static std::vector<std::string> ran;
  ran.clear();
  std::thread([] {
    // The nodes are thread_local, so they stay alive until the thread ends. `second` is pushed
    // last and so runs first.
    static thread_local PerThread::ExitNode first, second;
    static std::string one = "one", two = "two";
    first.value = &one;
    second.value = &two;
    const auto record = [](void* value) {
      ran.push_back(*static_cast<std::string*>(value));
    };
    PerThread::AtThreadExit(&first, record);
    PerThread::AtThreadExit(&second, record);
  }).join();
  EXPECT_THAT(ran, ElementsAre("two", "one"));
}

TEST(PerThreadTest, TheTlsCallbackActsOnDetachOnly) {
  static PerThreadKey key;
  static int destroyed;
  PerThread::CreateKey(&key, [](void*) { ++destroyed; });
  destroyed = 0;
  std::thread([] {
    static int value;
    PerThread::Value(key) = &value;
    // The attach notifications, and codes the loader never sends here.
    for (const DWORD reason :
         {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DWORD{4}, DWORD{0xFFFFFFFF}}) {
      PerThreadTlsCallback(nullptr, reason, nullptr);
      EXPECT_EQ(destroyed, 0) << reason;
      EXPECT_EQ(PerThread::Value(key), &value) << reason;
    }
    PerThreadTlsCallback(nullptr, DLL_THREAD_DETACH, nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(PerThread::Value(key), nullptr);
    PerThread::Value(key) = &value;
    PerThreadTlsCallback(nullptr, DLL_PROCESS_DETACH, nullptr);
    EXPECT_EQ(destroyed, 2);
  }).join();
  EXPECT_EQ(destroyed, 2);
}

TEST(PerThreadTest, TheTlsCallbackActsOnTheCallingThreadOnly) {
  static PerThreadKey key;
  static int destroyed;
  PerThread::CreateKey(&key, [](void*) { ++destroyed; });
  destroyed = 0;
  std::thread([] {
    static int value;
    PerThread::Value(key) = &value;
    // A thread that has no values detaches without touching this one's.
    std::thread([] {
      PerThreadTlsCallback(nullptr, DLL_THREAD_DETACH, nullptr);
    }).join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(PerThread::Value(key), &value);
  }).join();
  EXPECT_EQ(destroyed, 1);
}

TEST(PerThreadTest, SlowPathFindsTheThreadsBlockByPage) {
  constexpr std::uintptr_t kPage = 0x7000;
  PerThreadSlowPathEntry* entries = PerThread::SlowPathEntriesFor(kPage);
  std::thread([entries] {
    // Without create the result is null; with create a block is made and cached; the third call
    // finds that block in the cache.
    EXPECT_EQ(PerThread::SlowPathBlock(false, 0, kPage, entries), nullptr);
    void** block = PerThread::SlowPathBlock(true, 0, kPage, entries);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(PerThread::SlowPathBlock(false, 0, kPage, entries), block);
  }).join();
  // A later thread on the same page does not see the dead thread's block.
  std::thread([entries] {
    // When the first thread ended, its block was removed from the cache and freed. Start 4 skips
    // the cache and reads the TLS value, which is also null for this thread.
    EXPECT_EQ(PerThread::SlowPathBlock(false, 0, kPage, entries), nullptr);
    EXPECT_EQ(PerThread::SlowPathBlock(false, 4, kPage, entries), nullptr);
  }).join();
}

TEST(PerThreadDeathTest, SlowPathRefusesPageOne) {
  // Page 1 is the "being filled" marker, so asking for it is fatal even with create set.
  EXPECT_DEATH(
      PerThread::SlowPathBlock(true, 4, 1, PerThread::SlowPathEntriesFor(1)),
      "Check sp != 1 failed: PerThread can't tolerate using page "
      "frame 1 in a stack");
}

}  // namespace
}  // namespace base
