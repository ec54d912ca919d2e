// Symbolic links and the final path of an open file.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/emulation.h"
#include "platform/win32/fail.h"
#include "platform/win32/file_object.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/host_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winbase.h"
#include "platform/win32/winerror.h"

namespace {

// Treats two forms as absolute: anything whose second character is a colon, as in "C:\x" or even
// "C:x", and anything starting with a slash or backslash. For example, "..\data" is relative and
// "\data" is absolute.
bool IsAbsoluteWindowsPath(std::u16string_view path) {
  return (path.size() >= 2 && path[1] == u':') ||
         (!path.empty() && (path[0] == u'\\' || path[0] == u'/'));
}

}  // namespace

DWORD GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath,
                                DWORD cchFilePath, DWORD dwFlags) {
  using pelko::win32::Fail;
  const std::shared_ptr<pelko::win32::FileObject> file =
      pelko::win32::LookupFile(hFile);
  if (file == nullptr) return 0;
  // Only a dwFlags of 0 is accepted.
  if (dwFlags != 0) return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
  char host[PATH_MAX];
  const std::string self =
      "/proc/self/fd/" + std::to_string(file->descriptor());
  // readlink does not terminate the result, so `length` bounds the view that is built from `host`.
  const ssize_t length = readlink(self.c_str(), host, sizeof(host) - 1);
  if (length < 0) return Fail(Win32ErrorFromErrno(errno), DWORD{0});
  const std::optional<std::u16string> windows =
      pelko::win32::WindowsPathFromHost(std::string_view(host, length));
  // A host path that has no Windows form gets ERROR_PATH_NOT_FOUND.
  if (!windows) return Fail(ERROR_PATH_NOT_FOUND, DWORD{0});
  const std::u16string path = u"\\\\?\\" + *windows;
  if (lpszFilePath == nullptr || path.size() >= cchFilePath) {
    return static_cast<DWORD>(path.size() + 1);
  }
  path.copy(lpszFilePath, path.size());
  lpszFilePath[path.size()] = u'\0';
  return static_cast<DWORD>(path.size());
}

// dwFlags is ignored. An absolute target becomes a host path, so the link points at that host
// location. A relative target is stored as text with its backslashes turned into slashes, so
// "..\data\x" becomes "../data/x" and resolves from the link's own directory.
BOOLEAN CreateSymbolicLinkW(LPCWSTR lpSymlinkFileName, LPCWSTR lpTargetFileName,
                            DWORD /*dwFlags*/) {
  using pelko::win32::Fail;
  const std::optional<std::string> link =
      pelko::win32::HostPathOf(lpSymlinkFileName);
  // When the link name has no host path, this returns 0 without setting an error here.
  if (!link) return 0;
  if (lpTargetFileName == nullptr)
    return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  std::string target;
  if (IsAbsoluteWindowsPath(lpTargetFileName)) {
    const std::optional<std::string> host =
        pelko::win32::HostPathOf(lpTargetFileName);
    if (!host) return 0;
    target = *host;
  } else {
    target = pelko::win32::Utf8FromWide(lpTargetFileName);
    for (char& c : target) {
      if (c == '\\') c = '/';
    }
  }
  if (symlink(target.c_str(), link->c_str()) != 0) {
    // EEXIST means the link name is already taken. Other errno values are mapped through
    // PathError, given the link's host path.
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS
                                : pelko::win32::PathError(errno, *link),
                BOOLEAN{0});
  }
  return 1;
}
