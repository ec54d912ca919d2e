#ifndef PELKO_PLATFORM_WIN32_DRIVE_MAPPING_H_
#define PELKO_PLATFORM_WIN32_DRIVE_MAPPING_H_

// Drive letters and the host directories they stand for.
//
// A drive letter maps to an absolute host directory: the one this process
// set with SetDriveDirectory, else the one named by the environment variable
// PELKO_DRIVE_<LETTER> (the letter in upper case; read at every use), else,
// for C: only, "/". Windows paths exist only above the layer: these
// functions turn them into host paths and back.

#include <optional>
#include <string>
#include <string_view>

namespace pelko::win32 {

// Maps drive `letter` (A to Z, either case) to the absolute host directory
// `directory` for this process, ahead of the environment; an empty
// directory drops the process's mapping. Returns false, changing nothing,
// for another letter or a relative directory.
bool SetDriveDirectory(char letter, const std::string& directory);

// The host directory of drive `letter`, without a trailing slash (except
// "/"); nullopt for an unmapped letter.
std::optional<std::string> DriveDirectory(char letter);

// The host path of the absolute Windows path `path`: "X:\a\b" or "X:/a/b",
// also behind the "\\?\" prefix; "X:" alone is the drive's root. Empty, "."
// and ".." components are resolved, ".." stopping at the root of the
// drive. The result has no trailing slash (except "/"). Nullopt for a path
// that does not begin with a drive letter and a separator, and for an
// unmapped letter.
std::optional<std::string> HostPathFromWindows(std::u16string_view path);

// The Windows path of the absolute host path `host_path` ("/a/b", with no
// empty, "." or ".." components) through the drive whose directory holds it
// most closely (on a tie, the first letter): "C:\a\b", a drive root as
// "C:\". Nullopt when no drive holds it.
std::optional<std::u16string> WindowsPathFromHost(std::string_view host_path);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_DRIVE_MAPPING_H_
