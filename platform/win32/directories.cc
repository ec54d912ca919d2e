// Directory searches, creation and removal.

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/emulation.h"
#include "platform/win32/fail.h"
#include "platform/win32/file_info.h"
#include "platform/win32/file_records.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/host_path.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::Fail;
using pelko::win32::HostPathOf;
using pelko::win32::PathError;

// Holds one listed directory entry: its name and the stat taken while the search ran.
struct FoundEntry {
  std::string name;
  struct stat status;
};

void FillFindData(const FoundEntry& entry, LPWIN32_FIND_DATAW data) {
  const struct stat& status = entry.status;
  data->dwFileAttributes = pelko::win32::AttributesOf(status);
  // Creation time uses the modification time, the same value as the last write time.
  data->ftCreationTime = pelko::win32::FileTimeFromTimespec(status.st_mtim);
  data->ftLastAccessTime = pelko::win32::FileTimeFromTimespec(status.st_atim);
  data->ftLastWriteTime = pelko::win32::FileTimeFromTimespec(status.st_mtim);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  // Splits the 64-bit size: 5368709120 bytes gives high 1 and low 1073741824.
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  data->dwReserved0 = data->dwReserved1 = 0;
  const std::u16string wide = pelko::win32::WideFromUtf8(entry.name);
  // Names longer than MAX_PATH - 1 UTF-16 units are cut so the NUL still fits. No short name is
  // given.
  const std::size_t length = std::min<std::size_t>(wide.size(), MAX_PATH - 1);
  wide.copy(data->cFileName, length);
  data->cFileName[length] = u'\0';
  data->cAlternateFileName[0] = u'\0';
}

// A search: the matching entries, read when it started.
class FindObject : public pelko::win32::KernelObject {
 public:
  // Takes the whole listing up front, so later changes to the directory are not seen by this
  // search.
  explicit FindObject(std::vector<FoundEntry> entries)
      : entries_(std::move(entries)) {}

  // Writes the next entry; false after the last.
  bool Next(LPWIN32_FIND_DATAW out) {
    // next_ only grows, so once the listing is exhausted every later call returns false.
    if (next_ == entries_.size()) return false;
    FillFindData(entries_[next_++], out);
    return true;
  }

 private:
  const std::vector<FoundEntry> entries_;
  std::size_t next_ = 0;
};

// `host` split at its last slash into directory and name pattern.
std::pair<std::string, std::string> SplitPattern(const std::string& host) {
  const std::string::size_type slash = host.find_last_of('/');
  return {slash == 0 ? "/" : host.substr(0, slash), host.substr(slash + 1)};
}

}  // namespace

// Reads every matching entry at once, writes the first into the caller's record and keeps the rest
// in a kernel object behind the returned handle.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (lpFindFileData == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  const std::optional<std::string> host = HostPathOf(lpFileName);
  // A path that cannot be mapped returns at once; no error is set here.
  if (!host) return INVALID_HANDLE_VALUE;
  const auto [directory, pattern] = SplitPattern(*host);
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(opendir(directory.c_str()),
                                                   closedir);
  if (stream == nullptr) {
    // A missing directory or a non-directory path component becomes ERROR_PATH_NOT_FOUND; other
    // errors go through PathError.
    return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                    : PathError(errno, *host),
                INVALID_HANDLE_VALUE);
  }
  std::vector<FoundEntry> entries;
  entries.reserve(64);
  // Both "*" and "*.*" skip fnmatch and list every name, including ones without a dot and "." and
  // "..".
  const bool match_all = pattern == "*" || pattern == "*.*";
  while (const dirent* entry = readdir(stream.get())) {
    // With no flags, fnmatch matches case by case and lets wildcards match a leading dot.
    if (!match_all && fnmatch(pattern.c_str(), entry->d_name, 0) != 0) continue;
    struct stat status;
    // Stats through links first. A dangling link fails that and is stat'ed as the link itself, so
    // it is still listed.
    if (fstatat(dirfd(stream.get()), entry->d_name, &status, 0) != 0 &&
        fstatat(dirfd(stream.get()), entry->d_name, &status,
                AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // gone since it was listed
    }
    entries.push_back({entry->d_name, status});
  }
  // An empty listing is dropped with ERROR_FILE_NOT_FOUND, so no handle is made for a search that
  // matched nothing.
  auto search = std::make_shared<FindObject>(std::move(entries));
  if (!search->Next(lpFindFileData)) {
    return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  }
  // FindNextFileW and FindClose reach the object through this handle with LookupKernelObject.
  return pelko::win32::InsertKernelObject(std::move(search));
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  const auto search = pelko::win32::LookupKernelObject<FindObject>(hFindFile);
  // An unknown handle, or one of another object type, returns FALSE without setting an error here.
  if (search == nullptr) return FALSE;
  if (lpFindFileData == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // After the last entry, every call fails with ERROR_NO_MORE_FILES.
  return search->Next(lpFindFileData) ? TRUE : Fail(ERROR_NO_MORE_FILES, FALSE);
}

BOOL FindClose(HANDLE hFindFile) {
  // Checking the type first makes FindClose refuse handles to other kernel objects rather than
  // remove them.
  if (pelko::win32::LookupKernelObject<FindObject>(hFindFile) == nullptr) {
    return FALSE;
  }
  pelko::win32::RemoveKernelObject(hFindFile);
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName,
                      LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  const std::optional<std::string> host = HostPathOf(lpPathName);
  if (!host) return FALSE;
  // The 0777 mode is reduced by the process umask, and the security attributes are ignored.
  if (mkdir(host->c_str(), 0777) != 0) {
    // A missing parent becomes ERROR_PATH_NOT_FOUND; an existing entry and other errors go through
    // PathError.
    return Fail(
        errno == ENOENT ? ERROR_PATH_NOT_FOUND : PathError(errno, *host),
        FALSE);
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  const std::optional<std::string> host = HostPathOf(lpPathName);
  if (!host) return FALSE;
  struct stat link;
  // Uses lstat so a symbolic link is examined as itself, not as its target.
  if (lstat(host->c_str(), &link) != 0) {
    return Fail(PathError(errno, *host), FALSE);
  }
  if (S_ISLNK(link.st_mode)) {
    struct stat target;
    // A link whose target is missing or is not a directory is refused as not a directory.
    if (stat(host->c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
      return Fail(ERROR_DIRECTORY, FALSE);
    }
    // A link to a directory goes itself; its target stays.
    return unlink(host->c_str()) == 0 ? TRUE
                                      : Fail(PathError(errno, *host), FALSE);
  }
  if (!S_ISDIR(link.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  // The stored read-only attribute blocks removal even when the host permissions would allow it.
  if (pelko::win32::StoredAttributes(link) & FILE_ATTRIBUTE_READONLY) {
    return Fail(ERROR_ACCESS_DENIED, FALSE);
  }
  // Asks the share records whether delete sharing is allowed for this directory's key; if not,
  // removal fails as a sharing violation.
  if (!pelko::win32::ShareAllows(pelko::win32::FileKey::Of(link),
                                 FILE_SHARE_DELETE)) {
    return Fail(ERROR_SHARING_VIOLATION, FALSE);
  }
  if (rmdir(host->c_str()) != 0) {
    // rmdir may report a non-empty directory as ENOTEMPTY or EEXIST, and both become
    // ERROR_DIR_NOT_EMPTY.
    return Fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                      : PathError(errno, *host),
                FALSE);
  }
  // Drops the attributes stored for the removed directory only after rmdir succeeded.
  pelko::win32::ForgetAttributes(link);
  return TRUE;
}
