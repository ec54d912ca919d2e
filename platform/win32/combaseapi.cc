/*
 * Keeps, for each thread, a count of COM apartment entries and the threading model chosen. Only
 * the first entry sets the model, and later entries are counted only when they ask for the same
 * one.
 */
#include "platform/win32/combaseapi.h"

#include "platform/win32/winerror.h"

namespace {

// The calling thread's apartment: entered while `count` is positive.
struct Apartment {
  int count = 0;
  bool single_threaded = false;
};

// Because this is thread_local, one thread's entries never change another thread's count or model.
thread_local Apartment apartment;

}  // namespace

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved != nullptr) return E_INVALIDARG;
  const bool single_threaded = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
  if (apartment.count == 0) {
    apartment.single_threaded = single_threaded;
    apartment.count = 1;
    return S_OK;
  }
  if (apartment.single_threaded != single_threaded) return RPC_E_CHANGED_MODE;
  ++apartment.count;
  return S_FALSE;
}

void CoUninitialize() {
  // Extra calls stop at zero, and the next entry then picks a new model.
  if (apartment.count > 0) --apartment.count;
}
