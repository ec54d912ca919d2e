/*
 * Performs single file and directory steps by UTF-8 path. Each path is widened, one or two wide
 * Win32 calls are made, and a failure is mapped to a status through the last Win32 error. A path
 * that cannot be widened yields INVALID_ARGUMENT before any system call. The read-only and hidden
 * flags share one attribute read-modify-write helper. Only the time and disk-space steps hold a
 * handle or log.
 */
#include "client/base/file_operations.h"

#include "absl/cleanup/cleanup.h"
#include "client/base/file_path.h"
#include "client/base/file_time.h"
#include "client/base/logging.h"
#include "client/base/status_text.h"
#include "client/base/win_util.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/winbase.h"

namespace pelko::filesystem {
namespace {

// Lets the handle opened for setting times coexist with readers, writers and deleters that already
// hold the file.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Octal 0200, the owner-write bit of a POSIX-style mode.
constexpr int kOwnerWrite = 0200;

haldo::ds::Status LastErrorStatus() {
  // Must run directly after the failing call, before any other call can replace the thread's last
  // error.
  return ConvertWin32ErrorToStatus(GetLastError());
}

// SUCCESS when the call succeeded, else the status of the last error.
haldo::ds::Status Result(BOOL succeeded) {
  return succeeded ? haldo::ds::SUCCESS : LastErrorStatus();
}

// Sets or clears `bit` among the attributes of `path`, keeping the others.
haldo::ds::Status SetAttributeBit(const std::string& path, DWORD bit,
                                  bool set) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  // Reads the current attributes first, so that only `bit` changes; for example, HIDDEN stays set
  // while READONLY is cleared.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorStatus();
  return Result(SetFileAttributesW(wide.c_str(),
                                   set ? attributes | bit : attributes & ~bit));
}

}  // namespace

haldo::ds::Status CreateDir(const std::string& path) {
  std::u16string wide;
  // Directory creation uses the shorter 248 limit, so a 248-byte path already gets the long-path
  // prefix.
  if (!WidenPath(path, &wide, kMaxDirectoryPathLength)) {
    return haldo::ds::INVALID_ARGUMENT;
  }
  return Result(CreateDirectoryW(wide.c_str(), nullptr));
}

haldo::ds::Status CreateNewFile(const std::string& path) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  // Access 0 with CREATE_NEW creates the file only if the name is free, and the handle is closed
  // at once because only the file's existence is wanted.
  const HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_WRITE, nullptr,
                                    CREATE_NEW, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus();
  CloseHandle(handle);
  return haldo::ds::SUCCESS;
}

haldo::ds::Status RemoveFile(const std::string& path) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  return Result(DeleteFileW(wide.c_str()));
}

haldo::ds::Status RemoveEmptyDir(const std::string& path) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  return Result(RemoveDirectoryW(wide.c_str()));
}

haldo::ds::Status CopySingleFile(const std::string& from,
                                 const std::string& to) {
  std::u16string wide_from;
  std::u16string wide_to;
  if (!WidenPath(from, &wide_from) || !WidenPath(to, &wide_to)) {
    return haldo::ds::INVALID_ARGUMENT;
  }
  // FALSE for bFailIfExists makes the copy replace an existing destination.
  return Result(CopyFileW(wide_from.c_str(), wide_to.c_str(), FALSE));
}

haldo::ds::Status RenamePath(const std::string& from, const std::string& to) {
  std::u16string wide_from;
  std::u16string wide_to;
  if (!WidenPath(from, &wide_from) || !WidenPath(to, &wide_to)) {
    return haldo::ds::INVALID_ARGUMENT;
  }
  // WRITE_THROUGH makes the call return only after the move is flushed, and REPLACE_EXISTING lets
  // it overwrite the target.
  return Result(
      MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

haldo::ds::Status MakeHardLink(const std::string& existing_path,
                               const std::string& link_path) {
  std::u16string wide_existing;
  std::u16string wide_link;
  if (!WidenPath(existing_path, &wide_existing) ||
      !WidenPath(link_path, &wide_link)) {
    return haldo::ds::INVALID_ARGUMENT;
  }
  // CreateHardLinkW takes the new link's name first and the existing file second, the reverse of
  // this function's parameters.
  return Result(
      CreateHardLinkW(wide_link.c_str(), wide_existing.c_str(), nullptr));
}

haldo::ds::Status SetFileMode(const std::string& path, int mode) {
  // The owner-write bit decides everything: 0444 sets READONLY and 0644 clears it, while group and
  // other bits are ignored.
  return SetAttributeBit(path, FILE_ATTRIBUTE_READONLY,
                         (mode & kOwnerWrite) == 0);
}

haldo::ds::Status SetHidden(const std::string& path, bool hidden) {
  return SetAttributeBit(path, FILE_ATTRIBUTE_HIDDEN, hidden);
}

haldo::ds::Status SetFileTimes(const std::string& path, absl::Time access_time,
                               absl::Time modification_time) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  const HANDLE handle =
      CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus();
  // Closes the handle on every return after this point, including a failed SetFileTime.
  const absl::Cleanup close = [handle] { CloseHandle(handle); };
  FILETIME access;
  FILETIME modification;
  ClampFileTime(access_time, &access);
  ClampFileTime(modification_time, &modification);
  // Null for the creation time leaves it unchanged.
  return Result(SetFileTime(handle, nullptr, &access, &modification));
}

haldo::ds::Status GetDiskSpace(const std::string& path,
                               std::uint64_t* available, std::uint64_t* total) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  ULARGE_INTEGER available_bytes;
  ULARGE_INTEGER total_bytes;
  // An empty path passes null, which asks about the volume of the current directory.
  if (!GetDiskFreeSpaceExW(path.empty() ? nullptr : wide.c_str(),
                           &available_bytes, &total_bytes, nullptr)) {
    const haldo::ds::Status status = LastErrorStatus();
    PELKO_LOG(ERROR) << "GetDiskFreeSpaceExW() failed: " << StatusText(status);
    return status;
  }
  // The outputs are written only on success, so on failure the caller's values stay as they were.
  if (available != nullptr) *available = available_bytes.QuadPart;
  if (total != nullptr) *total = total_bytes.QuadPart;
  return haldo::ds::SUCCESS;
}

bool IsLink(const std::string& path) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A reparse point counts as a link, and a path that cannot be widened or does not exist gives
  // false.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace pelko::filesystem
