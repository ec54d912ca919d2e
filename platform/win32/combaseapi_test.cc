/*
 * Exercises the per-thread apartment count. The first entry fixes the model, a matching entry is
 * counted, and a mismatched one is not. Another thread starts from zero, and leaving fully lets
 * the model change.
 */
#include "platform/win32/combaseapi.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/winerror.h"

namespace {

// Adds a hint bit to show that only COINIT_APARTMENTTHREADED decides the model.
constexpr DWORD kSingleThreaded =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE;

TEST(CoInitializeExTest, CountsInitialisationsOfOneModelPerThread) {
  struct Step {
    DWORD flags;
    HRESULT result;
  };
  const Step steps[] = {
      {kSingleThreaded, S_OK},
      {COINIT_APARTMENTTHREADED, S_FALSE},
      {COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},  // not counted
  };
  for (const Step& step : steps) {
    EXPECT_EQ(CoInitializeEx(nullptr, step.flags), step.result);
  }
  // Another thread has an apartment of its own.
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  }).join();
  // The count drops from 2 to 1, so the thread is still single-threaded and the next multithreaded
  // request is still refused.
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();  // the last counted one: the thread leaves
  CoUninitialize();  // without one: nothing
  // The count reached zero two calls ago, so any model is accepted again.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

TEST(CoInitializeExTest, RefusesAReservedPointer) {
  int reserved = 0;
  EXPECT_EQ(CoInitializeEx(&reserved, kSingleThreaded), E_INVALIDARG);
  // The refused call counted nothing, so this is a first entry and gets S_OK.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

}  // namespace
