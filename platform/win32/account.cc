/*
 * Maps the Windows user-name query onto the POSIX password database. A helper looks up the
 * effective user's entry, and GetUserNameA copies the name out. When the caller's buffer is short,
 * it reports the size needed instead.
 */
#include "platform/win32/account.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/winerror.h"

namespace {

// The name of the effective user, or empty when it has none.
std::string AccountName() {
  // The entry's strings must fit in these 16384 bytes; otherwise getpwuid_r fails and the name
  // comes back empty.
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) !=
          0 ||
      found == nullptr) {
    return std::string();
  }
  return found->pw_name;
}

}  // namespace

BOOL GetUserNameA(LPSTR lpBuffer, DWORD* pcbBuffer) {
  if (pcbBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string name = AccountName();
  if (name.empty()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // The size counts the terminating NUL, so a five-letter name needs 6.
  const auto needed = static_cast<DWORD>(name.size() + 1);
  if (lpBuffer == nullptr || *pcbBuffer < needed) {
    *pcbBuffer = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpBuffer, name.c_str(), needed);
  *pcbBuffer = needed;
  return TRUE;
}
