// GetFileAttributesW and SetFileAttributesW over the attribute records.

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/win32/emulation.h"
#include "platform/win32/fail.h"
#include "platform/win32/file_info.h"
#include "platform/win32/file_records.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/host_path.h"
#include "platform/win32/winerror.h"

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  // HostPathOf sets the last error itself when the path reaches no drive, so this failure returns
  // without Fail.
  const std::optional<std::string> host = pelko::win32::HostPathOf(lpFileName);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  struct stat link;
  // lstat examines a symbolic link itself rather than its target.
  if (lstat(host->c_str(), &link) != 0) {
    return pelko::win32::Fail(pelko::win32::PathError(errno, *host),
                              INVALID_FILE_ATTRIBUTES);
  }
  if (!S_ISLNK(link.st_mode)) return pelko::win32::AttributesOf(link);
  // A link reports itself, and whether it leads to a directory.
  struct stat target;
  // A second stat follows the link; a dangling link or one to a file yields
  // FILE_ATTRIBUTE_REPARSE_POINT alone.
  const bool to_directory =
      stat(host->c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  return FILE_ATTRIBUTE_REPARSE_POINT |
         (to_directory ? FILE_ATTRIBUTE_DIRECTORY : 0);
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  const std::optional<std::string> host = pelko::win32::HostPathOf(lpFileName);
  if (!host) return FALSE;
  struct stat status;
  // stat follows links, so attributes are stored for the target of a link.
  if (stat(host->c_str(), &status) != 0) {
    return pelko::win32::Fail(pelko::win32::PathError(errno, *host), FALSE);
  }
  // Sparseness is the file's own: only FSCTL_SET_SPARSE sets it.
  const DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  // Only read-only and hidden come from the caller, while the stored sparse bit is carried over.
  // For example, HIDDEN|SPARSE on a file not yet sparse stores HIDDEN alone, and
  // FILE_ATTRIBUTE_NORMAL on a sparse file leaves just the sparse bit.
  pelko::win32::StoreAttributes(
      status,
      (dwFileAttributes & settable) | (pelko::win32::StoredAttributes(status) &
                                       FILE_ATTRIBUTE_SPARSE_FILE));
  return TRUE;
}
