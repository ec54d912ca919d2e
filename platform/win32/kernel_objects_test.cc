/*
 * Tests the handle table as callers see it, through InsertKernelObject, the two lookups and
 * CloseHandle. They cover typed lookup, the error codes for bad handles and double closes, refusal
 * of a null object, an object outliving its handle while a lookup holds it, handle values that are
 * never reused, a destructor that closes another handle, and use from several threads at once.
 * Each test closes the handles it makes, because the table is shared by the whole process.
 */
#include "platform/win32/kernel_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::InsertKernelObject;
using pelko::win32::KernelObject;
using pelko::win32::LookupAnyKernelObject;
using pelko::win32::LookupKernelObject;

// The writable value lets a test touch the object after its handle is closed.
class Counter : public KernelObject {
 public:
  int value = 0;
};

// A second, unrelated type, so that a typed lookup has a mismatch to refuse.
class Other : public KernelObject {};

// Closes another handle when it goes, as an object owning handles does.
class Owner : public KernelObject {
 public:
  explicit Owner(HANDLE owned) : owned_(owned) {}
  // This runs when the table drops its last reference, and the table's Remove drops it outside its
  // lock. Otherwise this nested CloseHandle would lock the non-recursive table mutex a second
  // time.
  ~Owner() override { CloseHandle(owned_); }

 private:
  HANDLE owned_;
};

TEST(KernelObjectsTest, LooksUpTheObjectByItsType) {
  auto counter = std::make_shared<Counter>();
  const HANDLE handle = InsertKernelObject(counter);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LookupKernelObject<Counter>(handle), counter);
  // A lookup as the base type succeeds, because dynamic_pointer_cast to a base of the stored type
  // never fails.
  EXPECT_EQ(LookupKernelObject<KernelObject>(handle), counter);
  EXPECT_EQ(LookupAnyKernelObject(handle), counter);
  EXPECT_TRUE(CloseHandle(handle));
}

TEST(KernelObjectsTest, RefusesUnknownHandlesAndOtherTypes) {
  const HANDLE other = InsertKernelObject(std::make_shared<Other>());
  const HANDLE closed = InsertKernelObject(std::make_shared<Counter>());
  ASSERT_TRUE(CloseHandle(closed));
  // All four must fail with ERROR_INVALID_HANDLE: one has the wrong type, one is already closed,
  // and null and INVALID_HANDLE_VALUE are never issued, since values start at 4 and step by 4.
  for (const HANDLE handle :
       {other, closed, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    // The error is cleared first, so the check sees only an error set by this lookup.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LookupKernelObject<Counter>(handle), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_TRUE(CloseHandle(other));
}

TEST(KernelObjectsTest, ClosingTwiceFails) {
  const HANDLE handle = InsertKernelObject(std::make_shared<Counter>());
  EXPECT_TRUE(CloseHandle(handle));
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(KernelObjectsTest, NullObjectGetsNoHandle) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(InsertKernelObject(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The weak_ptr watches the lifetime without owning the object. After the close, only `held` keeps
// the Counter alive, so resetting it must destroy the object.
TEST(KernelObjectsTest, ObjectOutlivesItsHandleWhileLookedUp) {
  auto counter = std::make_shared<Counter>();
  std::weak_ptr<Counter> watch = counter;
  const HANDLE handle = InsertKernelObject(std::move(counter));
  std::shared_ptr<Counter> held = LookupKernelObject<Counter>(handle);
  ASSERT_TRUE(CloseHandle(handle));
  held->value = 7;  // Still alive: ASan would report a use after free.
  EXPECT_FALSE(watch.expired());
  held.reset();
  EXPECT_TRUE(watch.expired());
}

// Each handle is closed before the next insert, so a table that reused freed values would hand out
// a repeat within the 100 rounds.
TEST(KernelObjectsTest, HandleValuesAreNotReused) {
  std::set<HANDLE> seen;
  for (int i = 0; i < 100; ++i) {
    const HANDLE handle = InsertKernelObject(std::make_shared<Counter>());
    EXPECT_TRUE(seen.insert(handle).second);
    ASSERT_TRUE(CloseHandle(handle));
  }
}

// Closing the owner runs Owner's destructor, which closes `owned` during that close. `owned` must
// then be gone from the table.
TEST(KernelObjectsTest, DestructorMayCloseAnotherHandle) {
  const HANDLE owned = InsertKernelObject(std::make_shared<Counter>());
  const HANDLE owner = InsertKernelObject(std::make_shared<Owner>(owned));
  EXPECT_TRUE(CloseHandle(owner));
  EXPECT_EQ(LookupKernelObject<Counter>(owned), nullptr);
}

// 4 threads each make, use and close 1000 handles of their own. Only the table's mutex is shared,
// so any lost or mixed-up entry shows as a failed lookup or close.
TEST(KernelObjectsTest, ThreadsInsertAndCloseConcurrently) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kRounds; ++i) {
        const HANDLE handle = InsertKernelObject(std::make_shared<Counter>());
        auto counter = LookupKernelObject<Counter>(handle);
        ASSERT_NE(counter, nullptr);
        ++counter->value;
        ASSERT_TRUE(CloseHandle(handle));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
