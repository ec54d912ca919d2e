#ifndef PELKO_PLATFORM_WIN32_VOLUME_TABLE_H_
#define PELKO_PLATFORM_WIN32_VOLUME_TABLE_H_

// The table of volumes behind the volume functions of fileapi.h.
//
// By default it is the machine's: one volume per device that holds a real
// file system (pseudo file systems such as proc, sysfs, cgroup, devpts and
// tmpfs are left out, except at "/"; so are mounts of single files), its
// host mount points in /proc/self/mountinfo order as Windows mount paths,
// then the roots of the mapped drive letters whose directory lies on it and
// is not already one of them. When the environment variable
// PELKO_VOLUMES_FIXTURE names a file, the table is the one scripted there
// (volume_fixture.h).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/fileapi.h"
#include "platform/win32/windef.h"

namespace pelko::win32 {

// Scripted Win32 error codes, by the name of the function that fails.
using ScriptedFailures = std::map<std::string, DWORD, std::less<>>;

// The code that `function` is scripted to fail with, if any.
std::optional<DWORD> ScriptedFailure(const ScriptedFailures& failures,
                                     std::string_view function);

// A volume as the volume functions report it.
struct Volume {
  std::u16string guid_path;
  // Windows paths, each ending with a backslash.
  std::vector<std::u16string> mount_paths;
  std::u16string label;
  DWORD serial_number = 0;
  DWORD max_component_length = 255;
  DWORD flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
  std::u16string file_system = u"NTFS";
  UINT drive_type = DRIVE_FIXED;
  ULONGLONG total_bytes = 0;
  ULONGLONG free_bytes = 0;
  ULONGLONG available_bytes = 0;
  ScriptedFailures failures;
};

struct VolumeTable {
  std::vector<Volume> volumes;
  // The names that an enumeration gives, in order; they may repeat or name
  // no volume of the table.
  std::vector<std::u16string> enumeration;
  // Failures of the enumeration: FindFirstVolumeW, FindNextVolumeW.
  ScriptedFailures failures;
  // Whether the table is scripted rather than the machine's.
  bool scripted = false;

  // The volume with GUID path `guid_path`, or null.
  const Volume* WithGuidPath(std::u16string_view guid_path) const;
  // The volume with mount path `path` (its final backslash included), or
  // null.
  const Volume* WithMountPath(std::u16string_view path) const;
  // The volume whose mount path holds `path` most closely, or null.
  const Volume* Holding(std::u16string_view path) const;
  // The first volume with serial number `serial_number`, or null.
  const Volume* WithSerialNumber(DWORD serial_number) const;
};

// The table as it is now: the fixture's or the machine's. Nullopt, with the
// last error set, when the fixture cannot be used: the error of its opening
// when it cannot be read, ERROR_INVALID_DATA (and the reason on standard
// error) when it is malformed.
std::optional<VolumeTable> CurrentVolumeTable();

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_VOLUME_TABLE_H_
