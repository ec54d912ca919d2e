// Deleting, renaming, copying and linking files, and the temporary path.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/emulation.h"
#include "platform/win32/fail.h"
#include "platform/win32/file_records.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/host_path.h"
#include "platform/win32/winbase.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::Fail;
using pelko::win32::FileKey;
using pelko::win32::HostPathOf;
using pelko::win32::PathError;

bool IsReadOnly(const struct stat& status) {
  return pelko::win32::StoredAttributes(status) & FILE_ATTRIBUTE_READONLY;
}

// True when no handle is open on the file, or when each open handle shares delete. Passing
// kAllSharing as the asked sharing means only the asked access can clash.
bool AllowsDelete(const struct stat& status) {
  return pelko::win32::ShareAllows(FileKey::Of(status), FILE_SHARE_DELETE);
}

// Whether the file's name may go away; false with the error set.
bool MayRemoveName(const struct stat& status) {
  // The read-only check comes first, so a read-only file held open without delete sharing reports
  // ERROR_ACCESS_DENIED.
  if (IsReadOnly(status)) return Fail(ERROR_ACCESS_DENIED, false);
  if (!AllowsDelete(status)) return Fail(ERROR_SHARING_VIOLATION, false);
  return true;
}

// Forgets the record of a file whose name `status` was, if it was the last.
void ForgetIfLastName(const struct stat& status) {
  // `status` was taken before the name was removed, so a link count of 1 means this was the last
  // name. The record then goes with the file instead of staying under its key.
  if (status.st_nlink <= 1) pelko::win32::ForgetAttributes(status);
}

}  // namespace

BOOL DeleteFileW(LPCWSTR lpFileName) {
  const std::optional<std::string> host = HostPathOf(lpFileName);
  if (!host) return FALSE;
  struct stat link;
  // lstat examines a symbolic link itself rather than its target, so a link is removed as a link.
  if (lstat(host->c_str(), &link) != 0) {
    return Fail(PathError(errno, *host), FALSE);
  }
  // Directories are refused with ERROR_ACCESS_DENIED rather than passed to unlink.
  if (S_ISDIR(link.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  // Symbolic links skip the read-only and sharing checks, and their records are left untouched
  // after removal.
  if (!S_ISLNK(link.st_mode) && !MayRemoveName(link)) return FALSE;
  if (unlink(host->c_str()) != 0) return Fail(PathError(errno, *host), FALSE);
  if (!S_ISLNK(link.st_mode)) ForgetIfLastName(link);
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                 DWORD dwFlags) {
  const std::optional<std::string> from = HostPathOf(lpExistingFileName);
  if (!from) return FALSE;
  const std::optional<std::string> to = HostPathOf(lpNewFileName);
  if (!to) return FALSE;
  struct stat source;
  if (lstat(from->c_str(), &source) != 0) {
    return Fail(PathError(errno, *from), FALSE);
  }
  // The source name goes away in a move, so, as with a delete, each open handle must share delete.
  if (!AllowsDelete(source)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  struct stat target;
  const bool replaces = lstat(to->c_str(), &target) == 0;
  // When both names refer to the same device and inode they are one file, so no replacement flag
  // or target checks are needed.
  if (replaces &&
      !(source.st_dev == target.st_dev && source.st_ino == target.st_ino)) {
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) {
      return Fail(ERROR_ALREADY_EXISTS, FALSE);
    }
    if (S_ISDIR(target.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!MayRemoveName(target)) return FALSE;
  }
  if (rename(from->c_str(), to->c_str()) != 0) {
    // rename does not move across file systems. EXDEV is reported as ERROR_NOT_SAME_DEVICE, and
    // nothing is moved.
    return Fail(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : PathError(errno, *to),
                FALSE);
  }
  if (replaces) ForgetIfLastName(target);
  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    // The parent directory is synced so that the new name entry reaches the disk. A slash at
    // position 0 means the parent is the root. A directory that cannot be opened is skipped, and
    // the move still succeeds.
    const std::string::size_type slash = to->find_last_of('/');
    const int directory = open(slash == 0 ? "/" : to->substr(0, slash).c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
      fsync(directory);
      close(directory);
    }
  }
  return TRUE;
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
               BOOL bFailIfExists) {
  // Opening with FILE_SHARE_READ only means a copy is refused while another handle has the source
  // open for writing.
  const HANDLE source =
      CreateFileW(lpExistingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return FALSE;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(source, &info)) {
    CloseHandle(source);
    return FALSE;
  }
  // Only read-only and hidden carry over. They are set after the target is closed, so the target
  // is written while it is still writable.
  const DWORD kept =
      info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  const HANDLE target =
      CreateFileW(lpNewFileName, GENERIC_WRITE, 0, nullptr,
                  bFailIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(source);
    return Fail(error, FALSE);
  }
  BOOL result = TRUE;
  // The copy runs in 64 KiB chunks and stops at a zero-byte read, which is end of file, or at a
  // failed read or write.
  std::vector<char> buffer(64 * 1024);
  for (DWORD read = 0; result;) {
    result = ReadFile(source, buffer.data(), buffer.size(), &read, nullptr);
    if (!result || read == 0) break;
    DWORD written = 0;
    result = WriteFile(target, buffer.data(), read, &written, nullptr);
  }
  // The error is captured before the closes, which may change the last error.
  const DWORD error = GetLastError();
  // Only the last-write time is copied; the null arguments leave the creation and access times
  // unchanged.
  if (result) SetFileTime(target, nullptr, nullptr, &info.ftLastWriteTime);
  CloseHandle(target);
  CloseHandle(source);
  if (!result) return Fail(error, FALSE);
  if (kept != 0) SetFileAttributesW(lpNewFileName, kept);
  return TRUE;
}

BOOL CreateHardLinkW(LPCWSTR lpFileName, LPCWSTR lpExistingFileName,
                     LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  const std::optional<std::string> link_path = HostPathOf(lpFileName);
  if (!link_path) return FALSE;
  const std::optional<std::string> existing = HostPathOf(lpExistingFileName);
  if (!existing) return FALSE;
  // link takes the existing path first, the reverse of this function's parameter order.
  if (link(existing->c_str(), link_path->c_str()) != 0) {
    return Fail(errno == EEXIST  ? ERROR_ALREADY_EXISTS
                : errno == EXDEV ? ERROR_NOT_SAME_DEVICE
                                 : PathError(errno, *existing),
                FALSE);
  }
  return TRUE;
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  const char* directory = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; otherwise /tmp is used.
  std::string host =
      directory != nullptr && directory[0] == '/' ? directory : "/tmp";
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  std::optional<std::u16string> path = pelko::win32::WindowsPathFromHost(host);
  if (!path) return Fail(ERROR_PATH_NOT_FOUND, DWORD{0});
  if (path->back() != u'\\') *path += u'\\';
  // Sizes are in UTF-16 units. The comparison uses >= because the NUL needs one more unit, and a
  // path that does not fit returns the size with the NUL counted.
  if (lpBuffer == nullptr || path->size() >= nBufferLength) {
    return static_cast<DWORD>(path->size() + 1);
  }
  path->copy(lpBuffer, path->size());
  lpBuffer[path->size()] = u'\0';
  return static_cast<DWORD>(path->size());
}
