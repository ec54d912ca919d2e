/*
 * Implements the volume queries of the Win32 file API over a VolumeTable that each call reads
 * afresh through CurrentVolumeTable. A root path is resolved to a Volume by its GUID path, by one
 * of its mount paths, or through the current directory, and the volume's fields are then copied
 * into whichever outputs the caller passed. Every failure goes through Fail, which sets the last
 * error and returns the call's failure value, so helpers can hand that value straight back.
 * Argument and buffer-size checks always run before ScriptedFailure is asked, so a scripted
 * failure only ever takes the place of a success. Disk space comes from the scripted volume when
 * the table is scripted, and otherwise from statvfs on the mapped host directory.
 */
#include "platform/win32/fileapi.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/volume_names.h"
#include "platform/win32/volume_table.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::CurrentVolumeTable;
using pelko::win32::HostPathFromWindows;
using pelko::win32::IsVolumeGuidPath;
using pelko::win32::ScriptedFailure;
using pelko::win32::Volume;
using pelko::win32::VolumeSerialForDevice;
using pelko::win32::VolumeTable;
using pelko::win32::WindowsPathFromHost;

// Fails with `error`, returning `result`.
template <typename Result>
Result Fail(DWORD error, Result result) {
  // Setting the error here lets callers write `return Fail(...)` as one expression, even as a
  // branch of a conditional operator.
  SetLastError(error);
  return result;
}

// Both separators count, because roots may be written with slashes ("c:/"). An empty path has no
// final separator, so VolumeAtRoot refuses it as an invalid name.
bool EndsWithSeparator(std::u16string_view path) {
  return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

// The current directory as a Windows path; nullopt when no drive holds it.
std::optional<std::u16string> CurrentDirectoryPath() {
  // getcwd with a null buffer and a size of 0 allocates the string itself. The unique_ptr frees it
  // with std::free on every way out, and a null result gives nullopt.
  const std::unique_ptr<char, void (*)(void*)> directory(getcwd(nullptr, 0),
                                                         std::free);
  if (!directory) return std::nullopt;
  return WindowsPathFromHost(directory.get());
}

// Whether Windows path `path` names a directory. Scripted volumes have no
// directories of their own: every path of theirs is one.
bool IsDirectory(const VolumeTable& table, std::u16string_view path) {
  // A scripted table never touches the host file system. Every path that reaches this point
  // therefore counts as a directory, and ERROR_DIR_NOT_ROOT then depends only on whether some
  // volume holds the path.
  if (table.scripted) return true;
  const std::optional<std::string> host = HostPathFromWindows(path);
  struct stat status;
  // A path that maps to no host path, does not exist, or names a file is not a directory.
  return host && stat(host->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The volume whose root is `root` (null for the current directory's);
// null, with the last error set, when there is none.
const Volume* VolumeAtRoot(const VolumeTable& table, LPCWSTR root) {
  // A null root takes the volume that holds the current directory, not only one whose root it is.
  // This makes it work from any subdirectory.
  if (root == nullptr) {
    const std::optional<std::u16string> directory = CurrentDirectoryPath();
    const Volume* volume = directory ? table.Holding(*directory) : nullptr;
    return volume ? volume : Fail(ERROR_PATH_NOT_FOUND, nullptr);
  }
  const std::u16string_view path = root;
  // A volume GUID path known to the table is accepted before the separator check.
  if (const Volume* volume = table.WithGuidPath(path)) return volume;
  // Windows requires the final separator on a root, so "C:" and "C:\mnt\data" fail here before any
  // mount-path lookup.
  if (!EndsWithSeparator(path)) return Fail(ERROR_INVALID_NAME, nullptr);
  // A well-formed GUID path that the table did not know is an unknown volume, not a directory to
  // look up further.
  if (IsVolumeGuidPath(path)) return Fail(ERROR_FILE_NOT_FOUND, nullptr);
  if (const Volume* volume = table.WithMountPath(path)) return volume;
  const bool inside_volume = IsDirectory(table, path) && table.Holding(path);
  return Fail(inside_volume ? ERROR_DIR_NOT_ROOT : ERROR_PATH_NOT_FOUND,
              nullptr);
}

// Whether `text` and its NUL fit in a buffer of `size` characters; a null
// buffer is not wanted and always fits.
bool Fits(const std::u16string& text, LPCWSTR buffer, DWORD size) {
  // The strict less-than keeps one character for the NUL. "System" (6 characters) needs a size of
  // 7; a size of 6 fails.
  return buffer == nullptr || text.size() < size;
}

// Writes size() + 1 characters. It must only be called after Fits has passed for the same buffer.
void CopyText(const std::u16string& text, LPWSTR buffer) {
  if (buffer == nullptr) return;
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
}

// A null output pointer means the caller does not want that value.
template <typename Value>
void Store(Value* output, Value value) {
  if (output != nullptr) *output = value;
}

// Reports `volume` for `function` into the outputs of GetVolumeInformationW.
BOOL ReportVolume(const Volume& volume, const char* function,
                  LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                  LPDWORD lpVolumeSerialNumber,
                  LPDWORD lpMaximumComponentLength, LPDWORD lpFileSystemFlags,
                  LPWSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize) {
  // Both texts are checked before anything is written, so a failure leaves every output as it was.
  // The check also comes before the scripted failure, so a buffer that is too small reports
  // ERROR_BAD_LENGTH even on a volume scripted to fail.
  if (!Fits(volume.label, lpVolumeNameBuffer, nVolumeNameSize) ||
      !Fits(volume.file_system, lpFileSystemNameBuffer, nFileSystemNameSize)) {
    return Fail(ERROR_BAD_LENGTH, FALSE);
  }
  // `function` picks which entry point's scripted failure applies, so the by-path and by-handle
  // queries can be scripted apart.
  if (const std::optional<DWORD> failure =
          ScriptedFailure(volume.failures, function)) {
    return Fail(*failure, FALSE);
  }
  CopyText(volume.label, lpVolumeNameBuffer);
  Store(lpVolumeSerialNumber, volume.serial_number);
  Store(lpMaximumComponentLength, volume.max_component_length);
  Store(lpFileSystemFlags, volume.flags);
  CopyText(volume.file_system, lpFileSystemNameBuffer);
  return TRUE;
}

// The space of a volume, as GetDiskFreeSpaceExW reports it.
struct Space {
  // Bytes this caller may use; with statvfs this is f_bavail, which leaves out reserved blocks and
  // so can be below `free`.
  ULONGLONG available;
  ULONGLONG total;
  ULONGLONG free;
};

// A scripted volume reports its configured byte counts unchanged; only a scripted
// GetDiskFreeSpaceExW failure stops it.
std::optional<Space> SpaceOfVolume(const Volume& volume) {
  if (const std::optional<DWORD> failure =
          ScriptedFailure(volume.failures, "GetDiskFreeSpaceExW")) {
    return Fail(*failure, std::nullopt);
  }
  return Space{volume.available_bytes, volume.total_bytes, volume.free_bytes};
}

// The space of the file system that holds host directory `host`.
std::optional<Space> SpaceOfHostDirectory(const std::string& host) {
  struct statvfs space;
  // ENOENT and ENOTDIR both mean the path leads nowhere, which Windows reports as
  // ERROR_PATH_NOT_FOUND. errno is read right after statvfs, before anything else can change it.
  if (statvfs(host.c_str(), &space) != 0) {
    return Fail(errno == ENOENT || errno == ENOTDIR
                    ? ERROR_PATH_NOT_FOUND
                    : Win32ErrorFromErrno(errno),
                std::nullopt);
  }
  // The block counts are in units of f_frsize. Widening it to ULONGLONG makes each product 64-bit;
  // for example, 1000 blocks of 4096 bytes give a total of 4096000 bytes.
  const ULONGLONG unit = space.f_frsize;
  return Space{space.f_bavail * unit, space.f_blocks * unit,
               space.f_bfree * unit};
}

// The space of the volume that holds Windows directory `path`.
std::optional<Space> SpaceOfDirectory(const VolumeTable& table,
                                      std::u16string_view path) {
  // A GUID path selects its volume directly, whether or not the table is scripted.
  if (const Volume* volume = table.WithGuidPath(path)) {
    return SpaceOfVolume(*volume);
  }
  if (IsVolumeGuidPath(path)) return Fail(ERROR_FILE_NOT_FOUND, std::nullopt);
  // Scripted volumes have no host directories. Any path a scripted volume holds, existing or not,
  // reports that volume's space; for example, "C:\Users\me" gets the counts of the volume mounted
  // at C:\.
  if (table.scripted) {
    const Volume* volume = table.Holding(path);
    return volume ? SpaceOfVolume(*volume)
                  : Fail(ERROR_PATH_NOT_FOUND, std::nullopt);
  }
  // On the machine, whichever host file system holds the mapped directory supplies the counts.
  const std::optional<std::string> host = HostPathFromWindows(path);
  return host ? SpaceOfHostDirectory(*host)
              : Fail(ERROR_PATH_NOT_FOUND, std::nullopt);
}

}  // namespace

BOOL GetVolumePathNamesForVolumeNameW(LPCWSTR lpszVolumeName,
                                      LPWCH lpszVolumePathNames,
                                      DWORD cchBufferLength,
                                      PDWORD lpcchReturnLength) {
  // A null buffer is allowed only with a length of 0, which is how a caller asks for the length it
  // needs.
  if (lpszVolumeName == nullptr || lpcchReturnLength == nullptr ||
      (lpszVolumePathNames == nullptr && cchBufferLength != 0)) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  const std::optional<VolumeTable> table = CurrentVolumeTable();
  if (!table) return FALSE;
  const Volume* volume = table->WithGuidPath(lpszVolumeName);
  if (volume == nullptr) {
    return Fail(IsVolumeGuidPath(lpszVolumeName) ? ERROR_FILE_NOT_FOUND
                                                 : ERROR_INVALID_NAME,
                FALSE);
  }
  // Builds a list of each mount path plus its NUL, then one more NUL. Mount paths "C:\mnt\data\"
  // (12) and "E:\" (3) give 13 + 4 + 1 = 18 characters; no mount paths give the single NUL.
  std::u16string list;
  for (const std::u16string& path : volume->mount_paths) {
    list += path;
    list += u'\0';
  }
  list += u'\0';
  // Only here, on ERROR_MORE_DATA, is the needed length written on failure, and the buffer is left
  // untouched. Because this precedes the scripted failure, a caller always learns the size it
  // needs.
  if (list.size() > cchBufferLength) {
    *lpcchReturnLength = static_cast<DWORD>(list.size());
    return Fail(ERROR_MORE_DATA, FALSE);
  }
  if (const std::optional<DWORD> failure = ScriptedFailure(
          volume->failures, "GetVolumePathNamesForVolumeNameW")) {
    return Fail(*failure, FALSE);
  }
  // The list carries its own NULs, so exactly list.size() characters are written and no terminator
  // is added.
  list.copy(lpszVolumePathNames, list.size());
  *lpcchReturnLength = static_cast<DWORD>(list.size());
  return TRUE;
}

BOOL GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer,
                           DWORD nVolumeNameSize, LPDWORD lpVolumeSerialNumber,
                           LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags,
                           LPWSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize) {
  // When the table cannot be read, FALSE is returned without setting any error here.
  const std::optional<VolumeTable> table = CurrentVolumeTable();
  if (!table) return FALSE;
  const Volume* volume = VolumeAtRoot(*table, lpRootPathName);
  if (volume == nullptr) return FALSE;
  return ReportVolume(*volume, "GetVolumeInformationW", lpVolumeNameBuffer,
                      nVolumeNameSize, lpVolumeSerialNumber,
                      lpMaximumComponentLength, lpFileSystemFlags,
                      lpFileSystemNameBuffer, nFileSystemNameSize);
}

BOOL GetVolumeInformationByHandleW(HANDLE hFile, LPWSTR lpVolumeNameBuffer,
                                   DWORD nVolumeNameSize,
                                   LPDWORD lpVolumeSerialNumber,
                                   LPDWORD lpMaximumComponentLength,
                                   LPDWORD lpFileSystemFlags,
                                   LPWSTR lpFileSystemNameBuffer,
                                   DWORD nFileSystemNameSize) {
  // The handle carries a file descriptor in its pointer value. Values outside 0..INT_MAX cannot be
  // descriptors and are refused before fstat, which also refuses closed descriptors.
  const auto descriptor = reinterpret_cast<std::intptr_t>(hFile);
  struct stat status;
  if (descriptor < 0 || descriptor > INT_MAX ||
      fstat(static_cast<int>(descriptor), &status) != 0) {
    return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  const std::optional<VolumeTable> table = CurrentVolumeTable();
  if (!table) return FALSE;
  // The volume is found by the serial number derived from the file's device. A file whose device
  // matches no volume in the table, such as a pipe, gets ERROR_INVALID_FUNCTION.
  const Volume* volume =
      table->WithSerialNumber(VolumeSerialForDevice(status.st_dev));
  if (volume == nullptr) return Fail(ERROR_INVALID_FUNCTION, FALSE);
  return ReportVolume(*volume, "GetVolumeInformationByHandleW",
                      lpVolumeNameBuffer, nVolumeNameSize, lpVolumeSerialNumber,
                      lpMaximumComponentLength, lpFileSystemFlags,
                      lpFileSystemNameBuffer, nFileSystemNameSize);
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName) {
  const std::optional<VolumeTable> table = CurrentVolumeTable();
  // DRIVE_UNKNOWN is only for an unreadable table. Every VolumeAtRoot failure maps to
  // DRIVE_NO_ROOT_DIR, with its error left set.
  if (!table) return DRIVE_UNKNOWN;
  const Volume* volume = VolumeAtRoot(*table, lpRootPathName);
  return volume ? volume->drive_type : DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName,
                         PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes,
                         PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  const std::optional<VolumeTable> table = CurrentVolumeTable();
  if (!table) return FALSE;
  // Unlike the root queries, a directory here needs no final separator, because any directory of
  // the volume will do.
  const std::optional<std::u16string> path =
      lpDirectoryName ? std::optional<std::u16string>(lpDirectoryName)
                      : CurrentDirectoryPath();
  if (!path) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  const std::optional<Space> space = SpaceOfDirectory(*table, *path);
  if (!space) return FALSE;
  // Each output is optional; with all three null the call still succeeds once the lookup does.
  if (lpFreeBytesAvailableToCaller != nullptr) {
    lpFreeBytesAvailableToCaller->QuadPart = space->available;
  }
  if (lpTotalNumberOfBytes != nullptr) {
    lpTotalNumberOfBytes->QuadPart = space->total;
  }
  if (lpTotalNumberOfFreeBytes != nullptr) {
    lpTotalNumberOfFreeBytes->QuadPart = space->free;
  }
  return TRUE;
}
