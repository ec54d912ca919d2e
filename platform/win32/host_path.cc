/*
 * Turns Windows paths into host paths and host errno values into Win32 codes. HostPathOf sends
 * drive-absolute paths straight to the drive mapping and resolves other paths against the current
 * directory, read back as a Windows path. PathError tells a missing file from a missing directory
 * by checking whether the parent directory exists.
 */
#include "platform/win32/host_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/emulation.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveAbsolute(std::u16string_view path) {
  if (path.substr(0, 4) == u"\\\\?\\") path.remove_prefix(4);
  return path.size() >= 2 && path[1] == u':' &&
         (path.size() == 2 || IsSeparator(path[2]));
}

// The current directory as a Windows path, when a drive holds it.
std::optional<std::u16string> CurrentWindowsDirectory() {
  // getcwd with a null buffer allocates the string, which std::free releases; a null result means
  // the directory could not be read.
  const std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0),
                                                   std::free);
  return cwd ? WindowsPathFromHost(cwd.get()) : std::nullopt;
}

}  // namespace

std::optional<std::string> HostPathOf(LPCWSTR path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const std::u16string_view windows = path;
  std::optional<std::string> host;
  if (IsDriveAbsolute(windows)) {
    host = HostPathFromWindows(windows);
  } else if (const auto current = CurrentWindowsDirectory()) {
    // Rooted paths keep the current drive; relative ones join the directory.
    host = HostPathFromWindows(
        !windows.empty() && IsSeparator(windows.front())
            ? current->substr(0, 2) + std::u16string(windows)
            : *current + u"\\" + std::u16string(windows));
  }
  // The same code whether the current directory could not be mapped or the path itself could not.
  if (!host) SetLastError(ERROR_PATH_NOT_FOUND);
  return host;
}

DWORD PathError(int error, const std::string& host_path) {
  if (error != ENOENT) {
    // ENOTDIR means a component on the way is not a directory, so the path, not the file, is
    // missing.
    return error == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(error);
  }
  const std::string::size_type slash = host_path.find_last_of('/');
  // "/a/b" checks "/a", "/a" checks "/", and a path with no slash also checks "/".
  const std::string parent = slash == 0 || slash == std::string::npos
                                 ? "/"
                                 : host_path.substr(0, slash);
  struct stat status;
  return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
             ? ERROR_FILE_NOT_FOUND
             : ERROR_PATH_NOT_FOUND;
}

}  // namespace pelko::win32
