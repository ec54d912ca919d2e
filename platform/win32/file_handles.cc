// CreateFileW and the functions on the handles it returns.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/emulation.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fail.h"
#include "platform/win32/file_info.h"
#include "platform/win32/file_object.h"
#include "platform/win32/file_records.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/host_path.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::DataAccess;
using pelko::win32::Fail;
using pelko::win32::FileKey;
using pelko::win32::FileObject;
using pelko::win32::HostPathOf;
using pelko::win32::LookupFile;
using pelko::win32::PathError;
using pelko::win32::ShareLease;

// Expresses the requested rights as share-mode bits, so they can be compared directly with other
// handles' share modes. GENERIC_ALL yields all three bits. FILE_READ_ATTRIBUTES or
// FILE_WRITE_ATTRIBUTES alone yields 0, meaning no data access.
DataAccess DataAccessOf(DWORD desired) {
  DataAccess access = 0;
  if (desired & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) {
    access |= FILE_SHARE_READ;
  }
  if (desired &
      (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) {
    access |= FILE_SHARE_WRITE;
  }
  if (desired & (DELETE | GENERIC_ALL)) access |= FILE_SHARE_DELETE;
  return access;
}

// The host open flags of a handle with `access` on a file (not a directory);
// O_PATH for one without data access.
int OpenFlagsOf(DataAccess access) {
  // DELETE alone sets neither bit and so gets O_PATH: a descriptor that names the file but cannot
  // read or write it.
  const bool read = access & FILE_SHARE_READ;
  const bool write = access & FILE_SHARE_WRITE;
  if (read && write) return O_RDWR;
  if (write) return O_WRONLY;
  if (read) return O_RDONLY;
  return O_PATH;
}

// Opens the file at `host` with the handle's access when it `exists`, else
// creates it exclusively. Sets `created`.
int OpenHost(const std::string& host, DataAccess access, bool exists,
             bool* created) {
  *created = false;
  // An existing file is opened without O_CREAT, so it fails rather than reappearing if it was
  // removed since the probe.
  const int flags = OpenFlagsOf(access);
  if (exists) return open(host.c_str(), flags | O_CLOEXEC);
  // O_PATH cannot create a file, so a creation without data access creates read-only. O_EXCL makes
  // the open fail with EEXIST if another process created the file after the probe. The mode 0666
  // is then narrowed by the umask.
  const int descriptor =
      open(host.c_str(),
           (flags == O_PATH ? O_RDONLY : flags) | O_CREAT | O_EXCL | O_CLOEXEC,
           0666);
  *created = descriptor >= 0;
  return descriptor;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE /*hTemplateFile*/) {
  // The disposition is checked before the path, so a bad disposition reports
  // ERROR_INVALID_PARAMETER even for a path that leads nowhere.
  if (dwCreationDisposition < CREATE_NEW ||
      dwCreationDisposition > TRUNCATE_EXISTING) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  const std::optional<std::string> host = HostPathOf(lpFileName);
  // HostPathOf has already set the last error.
  if (!host) return INVALID_HANDLE_VALUE;
  const DataAccess access = DataAccessOf(dwDesiredAccess);
  // Attribute writing is not data access and takes no part in share checks; it is kept on the
  // handle because SetFileTime requires it.
  const bool attribute_write = (dwDesiredAccess & FILE_WRITE_ATTRIBUTES) != 0;

  // Opening a file or directory that exists without data access (to read
  // its information) checks nothing: one lookup of the path.
  if (access == 0 && dwCreationDisposition == OPEN_EXISTING &&
      (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
    // O_PATH opens directories as well as files. The empty ShareLease means this handle holds no
    // share record, and the read-only check does not apply.
    const int descriptor = open(host->c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0) {
      return Fail(PathError(errno, *host), INVALID_HANDLE_VALUE);
    }
    // Success explicitly resets the code, so a caller that reads GetLastError after success sees
    // ERROR_SUCCESS rather than a stale value.
    SetLastError(ERROR_SUCCESS);
    return pelko::win32::InsertKernelObject(std::make_shared<FileObject>(
        descriptor, access, attribute_write, ShareLease()));
  }

  // An existing file is looked at through a descriptor without access
  // first: one lookup of the path serves the checks and the open.
  struct stat status;
  // The file exists only if both the open and the fstat succeed.
  int probe = open(host->c_str(), O_PATH | O_CLOEXEC);
  const bool exists = probe >= 0 && fstat(probe, &status) == 0;
  // A missing file continues toward creation. Any other failure, such as ENOTDIR for a path that
  // goes through a file, maps to its Windows code, and the probe is closed if the open itself
  // succeeded.
  if (!exists && errno != ENOENT) {
    const int error = errno;
    if (probe >= 0) close(probe);
    return Fail(PathError(error, *host), INVALID_HANDLE_VALUE);
  }
  // These three dispositions may create the file; OPEN_EXISTING and TRUNCATE_EXISTING never do.
  const bool creates = dwCreationDisposition == CREATE_NEW ||
                       dwCreationDisposition == CREATE_ALWAYS ||
                       dwCreationDisposition == OPEN_ALWAYS;
  if (exists) {
    if (dwCreationDisposition == CREATE_NEW) {
      close(probe);
      return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    }
    const bool truncates = dwCreationDisposition == CREATE_ALWAYS ||
                           dwCreationDisposition == TRUNCATE_EXISTING;
    // A directory needs FILE_FLAG_BACKUP_SEMANTICS and cannot be truncated. A file whose stored
    // attributes are read-only refuses write access and truncation but still allows reading.
    if (S_ISDIR(status.st_mode)
            ? (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0 ||
                  truncates
            : ((access & FILE_SHARE_WRITE) || truncates) &&
                  (pelko::win32::StoredAttributes(status) &
                   FILE_ATTRIBUTE_READONLY)) {
      close(probe);
      return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
  } else if (!creates) {
    // PathError is given the host path, so the same ENOENT can come out as ERROR_FILE_NOT_FOUND or
    // ERROR_PATH_NOT_FOUND; the tests show the former for "missing".
    return Fail(PathError(ENOENT, *host), INVALID_HANDLE_VALUE);
  }

  bool created = false;
  int descriptor = -1;
  // For a reused probe, status already describes the file. Otherwise the fstat after the open
  // replaces it.
  struct stat opened = status;
  if (exists && (S_ISDIR(status.st_mode) || OpenFlagsOf(access) == O_PATH)) {
    // std::exchange leaves the probe at -1 so it is not closed below; ownership of the descriptor
    // moves to the handle.
    descriptor = std::exchange(probe, -1);  // no data access: the probe serves
  } else {
    descriptor = OpenHost(*host, access, exists, &created);
    // errno is saved before close(probe), which could overwrite it.
    const int error = errno;
    if (probe >= 0) close(probe);
    if (descriptor < 0) {
      // Created by someone else since the look: as Windows would see it.
      return Fail(error == EEXIST ? ERROR_FILE_EXISTS : PathError(error, *host),
                  INVALID_HANDLE_VALUE);
    }
    // The new descriptor is examined again because a created file had no status before, and the
    // share key must identify the file actually opened.
    fstat(descriptor, &opened);
  }
  ShareLease lease;
  // Share modes are checked before any truncation, so an open refused for sharing leaves the
  // file's data intact.
  if (!pelko::win32::AcquireShare(FileKey::Of(opened), access, dwShareMode,
                                  &lease)) {
    close(descriptor);
    return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
  }
  // Only an existing file is truncated; one created just now is already empty.
  if (exists && (dwCreationDisposition == CREATE_ALWAYS ||
                 dwCreationDisposition == TRUNCATE_EXISTING)) {
    if (ftruncate(descriptor, 0) != 0) {
      close(descriptor);
      return Fail(PathError(errno, *host), INVALID_HANDLE_VALUE);
    }
  }
  if (created) {
    // A newly created file takes its attribute record from the call's flags and attributes; an
    // existing file keeps the record it has.
    pelko::win32::StoreAttributes(opened, dwFlagsAndAttributes);
  }
  // The lease moves into the FileObject, so the share record lasts as long as the handle does.
  const HANDLE handle =
      pelko::win32::InsertKernelObject(std::make_shared<FileObject>(
          descriptor, access, attribute_write, std::move(lease)));
  // Opening an existing file with CREATE_ALWAYS or OPEN_ALWAYS succeeds but reports
  // ERROR_ALREADY_EXISTS; CREATE_NEW never reaches here for an existing file.
  SetLastError(exists && creates ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  // The count is zeroed first so it reads 0 on every failure below.
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  const std::shared_ptr<FileObject> file = LookupFile(hFile);
  if (file == nullptr) return FALSE;
  // Overlapped I/O is not supported, and a null buffer is accepted only for a zero-byte read.
  if (lpOverlapped != nullptr ||
      (lpBuffer == nullptr && nNumberOfBytesToRead)) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (!file->can_read()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  DWORD total = 0;
  // Short reads are repeated until the request is filled, and interrupted reads are retried. End
  // of file returns TRUE with the bytes read so far: reading 16 bytes at offset 6 of "hello world"
  // gives 5, and a further read gives 0.
  while (total < nNumberOfBytesToRead) {
    const ssize_t count =
        read(file->descriptor(), static_cast<char*>(lpBuffer) + total,
             nNumberOfBytesToRead - total);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Fail(pelko::win32::HandleError(errno), FALSE);
    if (count == 0) break;
    total += static_cast<DWORD>(count);
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = total;
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  // The count reads 0 on every failure before the first byte.
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  const std::shared_ptr<FileObject> file = LookupFile(hFile);
  if (file == nullptr) return FALSE;
  if (lpOverlapped != nullptr ||
      (lpBuffer == nullptr && nNumberOfBytesToWrite)) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (!file->can_write()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  DWORD total = 0;
  while (total < nNumberOfBytesToWrite) {
    const ssize_t count =
        write(file->descriptor(), static_cast<const char*>(lpBuffer) + total,
              nNumberOfBytesToWrite - total);
    if (count < 0 && errno == EINTR) continue;
    // A write that stores nothing is treated as a full disk (ENOSPC). On any failure the count
    // reports the bytes already written.
    if (count <= 0) {
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = total;
      return Fail(pelko::win32::HandleError(count == 0 ? ENOSPC : errno),
                  FALSE);
    }
    total += static_cast<DWORD>(count);
  }
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = total;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                      PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) {
  const std::shared_ptr<FileObject> file = LookupFile(hFile);
  if (file == nullptr) return FALSE;
  off_t base = 0;
  // The base is the current offset for FILE_CURRENT, the file size from fstat for FILE_END, and 0
  // for FILE_BEGIN. A failed lseek or fstat leaves base at -1 with errno set.
  if (dwMoveMethod == FILE_CURRENT) {
    base = lseek(file->descriptor(), 0, SEEK_CUR);
  } else if (dwMoveMethod == FILE_END) {
    struct stat status;
    base = fstat(file->descriptor(), &status) == 0 ? status.st_size : -1;
  } else if (dwMoveMethod != FILE_BEGIN) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (base < 0) return Fail(pelko::win32::HandleError(errno), FALSE);
  LONGLONG position = 0;
  // An overflowing sum is rejected rather than wrapped; otherwise, for example, an 11-byte file
  // with FILE_END and -6 gives 5.
  if (__builtin_add_overflow(base, liDistanceToMove.QuadPart, &position)) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  // A position below 0 fails with ERROR_NEGATIVE_SEEK and leaves the pointer where it was; a
  // position beyond the end is allowed.
  if (position < 0) return Fail(ERROR_NEGATIVE_SEEK, FALSE);
  if (lseek(file->descriptor(), position, SEEK_SET) < 0) {
    return Fail(pelko::win32::HandleError(errno), FALSE);
  }
  if (lpNewFilePointer != nullptr) lpNewFilePointer->QuadPart = position;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
  const std::shared_ptr<FileObject> file = LookupFile(hFile);
  if (file == nullptr) return FALSE;
  if (!file->can_write()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  const off_t position = lseek(file->descriptor(), 0, SEEK_CUR);
  // ftruncate both cuts and extends, so the file ends exactly at the pointer: at 5 on "hello
  // world" it becomes "hello".
  if (position < 0 || ftruncate(file->descriptor(), position) != 0) {
    return Fail(pelko::win32::HandleError(errno), FALSE);
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  const std::shared_ptr<FileObject> file = LookupFile(hFile);
  if (file == nullptr) return FALSE;
  // Flushing requires write access, matching the refusal for a handle without it.
  if (!file->can_write()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (fsync(file->descriptor()) != 0) {
    return Fail(pelko::win32::HandleError(errno), FALSE);
  }
  return TRUE;
}

BOOL GetFileInformationByHandle(
    HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  const std::shared_ptr<FileObject> file = LookupFile(hFile);
  if (file == nullptr) return FALSE;
  if (lpFileInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  struct stat status;
  if (fstat(file->descriptor(), &status) != 0) {
    return Fail(pelko::win32::HandleError(errno), FALSE);
  }
  // The descriptor may be an O_PATH one, and the information comes from fstat on it, through
  // FileInformationOf.
  pelko::win32::FileInformationOf(status, lpFileInformation);
  return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* /*lpCreationTime*/,
                 const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
  const std::shared_ptr<FileObject> file = LookupFile(hFile);
  if (file == nullptr) return FALSE;
  // The attribute-write right recorded at open is what allows this, so a handle opened with
  // FILE_WRITE_ATTRIBUTES alone can set times.
  if (!file->can_write_attributes()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  struct timespec times[2];
  // UTIME_OMIT leaves a time unchanged when its pointer is null. Index 0 is the access time and
  // index 1 the modification time; the creation time is ignored.
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  if (lpLastAccessTime != nullptr) {
    times[0] = pelko::win32::TimespecFromFileTime(*lpLastAccessTime);
  }
  if (lpLastWriteTime != nullptr) {
    times[1] = pelko::win32::TimespecFromFileTime(*lpLastWriteTime);
  }
  // Through /proc: the handle may be open without data access (O_PATH).
  const std::string self =
      "/proc/self/fd/" + std::to_string(file->descriptor());
  if (utimensat(AT_FDCWD, self.c_str(), times, 0) != 0) {
    return Fail(pelko::win32::HandleError(errno), FALSE);
  }
  return TRUE;
}
