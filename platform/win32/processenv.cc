/*
 * Reports the process's working directory in Windows form. The host path from getcwd goes through
 * the drive mapping, is encoded as UTF-8, and is then handed to the caller's buffer under the
 * size-query convention of the Win32 call.
 */
#include "platform/win32/processenv.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winerror.h"

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  char host_path[PATH_MAX];
  if (getcwd(host_path, sizeof(host_path)) == nullptr) {
    // ENOENT means the working directory itself was removed; any other errno is translated by
    // Win32ErrorFromErrno.
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND
                                 : Win32ErrorFromErrno(errno));
    return 0;
  }
  const std::optional<std::u16string> windows_path =
      pelko::win32::WindowsPathFromHost(host_path);
  if (!windows_path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  const std::string path = pelko::win32::Utf8FromWide(*windows_path);
  // The NUL takes one more byte. For "C:\tmp" (6 characters), a length of 6 returns 7 and writes
  // nothing, while 7 copies the text and returns 6; a null buffer always gets the needed size.
  if (lpBuffer == nullptr || path.size() + 1 > nBufferLength) {
    return static_cast<DWORD>(path.size() + 1);
  }
  std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
