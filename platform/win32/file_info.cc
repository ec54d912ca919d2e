/*
 * Converts host `stat` and `timespec` values into Win32 records and back. Attributes come from the
 * stored record plus the directory bit. FileInformationOf splits the 64-bit size and inode number
 * into high and low DWORDs. Times are counted in 100 ns ticks from 1601. HandleError maps an errno
 * value to a Win32 code, with ENOSPC becoming ERROR_DISK_FULL.
 */
#include "platform/win32/file_info.h"

#include <cerrno>
#include <cstdint>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/file_records.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/volume_names.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

// One FILETIME tick is 100 ns, so one second is 10,000,000 ticks.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;

}  // namespace

DWORD AttributesOf(const struct stat& status) {
  DWORD attributes = StoredAttributes(status);
  if (S_ISDIR(status.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // Windows reports FILE_ATTRIBUTE_NORMAL only when no other bit is set. For example, a writable
  // regular file with no record gives 0 above and so returns FILE_ATTRIBUTE_NORMAL.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

void FileInformationOf(const struct stat& status,
                       BY_HANDLE_FILE_INFORMATION* info) {
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const auto index = static_cast<std::uint64_t>(status.st_ino);
  info->dwFileAttributes = AttributesOf(status);
  // Linux keeps no creation time here; the last write stands in for it.
  info->ftCreationTime = FileTimeFromTimespec(status.st_mtim);
  info->ftLastAccessTime = FileTimeFromTimespec(status.st_atim);
  info->ftLastWriteTime = FileTimeFromTimespec(status.st_mtim);
  info->dwVolumeSerialNumber = VolumeSerialForDevice(status.st_dev);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
  info->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  info->nFileIndexLow = static_cast<DWORD>(index);
}

FILETIME FileTimeFromTimespec(const struct timespec& time) {
  // Nanoseconds are truncated to whole ticks. Example: tv_sec 0 and tv_nsec 150 give
  // 11,644,473,600 × 10,000,000 + 1 = 116,444,736,000,000,001 ticks.
  const auto ticks = static_cast<std::uint64_t>(
      (static_cast<std::int64_t>(time.tv_sec) + kUnixEpochSeconds) *
          kTicksPerSecond +
      time.tv_nsec / 100);
  // The 64-bit tick count is split into its low 32 bits, then its high 32 bits.
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct timespec TimespecFromFileTime(const FILETIME& time) {
  // Reading the joined 64 bits as signed makes a value with the top bit set negative, which means
  // a time before 1601.
  const auto ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
      time.dwLowDateTime);
  // Floor division: a time before 1601 still has 0 <= tv_nsec < 1 s.
  std::int64_t seconds = ticks / kTicksPerSecond;
  // C++ division truncates toward zero, so ticks of -1 give seconds 0 and rest -1. The fix-up
  // below turns that into seconds -1 and rest 9,999,999, which is tv_nsec 999,999,900.
  std::int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  struct timespec result {};
  result.tv_sec = seconds - kUnixEpochSeconds;
  result.tv_nsec = rest * 100;
  return result;
}

DWORD HandleError(int error) {
  // ENOSPC is settled here, before the general errno mapping is consulted.
  return error == ENOSPC ? ERROR_DISK_FULL : Win32ErrorFromErrno(error);
}

}  // namespace pelko::win32
