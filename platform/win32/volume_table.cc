/*
 * Looks up volumes in a VolumeTable by GUID path, by mount path, by the mount path that holds a
 * path, or by serial number, and supplies the current table. Each lookup scans the volumes in
 * order and compares WindowsPathKey forms, so case, slashes and a "\\?\" before a drive letter do
 * not matter. CurrentVolumeTable reads the fixture variable at every call. A non-empty value loads
 * and parses that file, and otherwise the machine's table is built, so a change to the fixture
 * between calls takes effect.
 */
#include "platform/win32/volume_table.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/machine_volumes.h"
#include "platform/win32/volume_fixture.h"
#include "platform/win32/volume_names.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

constexpr char kFixtureVariable[] = "PELKO_VOLUMES_FIXTURE";

// Makes "C:\mnt\data" and "C:\mnt\data\" the same key, and keeps prefix matches to whole
// components: "C:\mnt\database\" does not start with "C:\mnt\data\".
std::u16string WithFinalBackslash(std::u16string key) {
  if (key.empty() || key.back() != u'\\') key += u'\\';
  return key;
}

std::optional<VolumeTable> FixtureTable(const char* file_name) {
  std::ifstream file(file_name);
  if (!file) {
    // The Win32 error comes from errno after the failed open; the tests expect
    // ERROR_FILE_NOT_FOUND for a missing file.
    SetLastError(Win32ErrorFromErrno(errno));
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string reason;
  // The parser fills `reason` when it returns nothing; it is printed with the variable and the
  // file name so the cause can be found.
  std::optional<VolumeTable> table = VolumeTableFromFixture(text.str(), reason);
  if (!table) {
    std::fprintf(stderr, "%s %s: %s\n", kFixtureVariable, file_name,
                 reason.c_str());
    SetLastError(ERROR_INVALID_DATA);
  }
  return table;
}

}  // namespace

std::optional<DWORD> ScriptedFailure(const ScriptedFailures& failures,
                                     std::string_view function) {
  // The map's transparent comparator finds a string_view key without building a std::string.
  const auto failure = failures.find(function);
  if (failure == failures.end()) return std::nullopt;
  return failure->second;
}

const Volume* VolumeTable::WithGuidPath(std::u16string_view guid_path) const {
  const std::u16string key = WindowsPathKey(guid_path);
  for (const Volume& volume : volumes) {
    if (WindowsPathKey(volume.guid_path) == key) return &volume;
  }
  return nullptr;
}

const Volume* VolumeTable::WithMountPath(std::u16string_view path) const {
  const std::u16string key = WindowsPathKey(path);
  for (const Volume& volume : volumes) {
    for (const std::u16string& mount_path : volume.mount_paths) {
      if (WindowsPathKey(mount_path) == key) return &volume;
    }
  }
  return nullptr;
}

const Volume* VolumeTable::Holding(std::u16string_view path) const {
  const std::u16string key = WithFinalBackslash(WindowsPathKey(path));
  const Volume* holder = nullptr;
  std::size_t holder_length = 0;
  for (const Volume& volume : volumes) {
    for (const std::u16string& mount_path : volume.mount_paths) {
      const std::u16string mount_key =
          WithFinalBackslash(WindowsPathKey(mount_path));
      // Strict > keeps the first of equally long mount paths; "C:\mnt\data\x\" matches both "C:\"
      // (3 characters) and "C:\mnt\data\" (12), and the longer one wins.
      if (key.compare(0, mount_key.size(), mount_key) == 0 &&
          mount_key.size() > holder_length) {
        holder = &volume;
        holder_length = mount_key.size();
      }
    }
  }
  return holder;
}

const Volume* VolumeTable::WithSerialNumber(DWORD serial_number) const {
  for (const Volume& volume : volumes) {
    // Serials can repeat across volumes; the earliest in table order wins.
    if (volume.serial_number == serial_number) return &volume;
  }
  return nullptr;
}

std::optional<VolumeTable> CurrentVolumeTable() {
  const char* fixture = std::getenv(kFixtureVariable);
  // An empty value counts as unset and falls back to the machine.
  if (fixture != nullptr && fixture[0] != '\0') return FixtureTable(fixture);
  return MachineVolumeTable();
}

}  // namespace pelko::win32
