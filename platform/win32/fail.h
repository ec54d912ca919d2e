#ifndef PELKO_PLATFORM_WIN32_FAIL_H_
#define PELKO_PLATFORM_WIN32_FAIL_H_

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/windef.h"

namespace pelko::win32 {

// Sets the last error to `error` and returns `result`: the failure of a
// layer function in one statement.
template <typename Result>
Result Fail(DWORD error, Result result) {
  SetLastError(error);
  return result;
}

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_FAIL_H_
