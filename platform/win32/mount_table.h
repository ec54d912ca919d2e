#ifndef PELKO_PLATFORM_WIN32_MOUNT_TABLE_H_
#define PELKO_PLATFORM_WIN32_MOUNT_TABLE_H_

// The machine's mounts, as /proc/self/mountinfo lists them.

#include <string>
#include <string_view>
#include <vector>

namespace pelko::win32 {

// One mount: a line of mountinfo.
struct Mount {
  // The device of the file system, as the kernel numbers it.
  unsigned major = 0;
  unsigned minor = 0;
  // The directory of the file system that is mounted ("/" for all of it).
  std::string root;
  std::string mount_point;
  std::string fs_type;
  // What was mounted: a device path, a network share, a keyword.
  std::string source;
};

// The mounts listed by mountinfo text `text`, in its order, with the octal
// escapes of their paths decoded ("\040" for a space). Lines that do not
// have the mountinfo shape are skipped.
std::vector<Mount> ParseMountInfo(std::string_view text);

// Whether file system type `fs_type` is one of the kernel's pseudo file
// systems, which hold no files of the user: proc, sysfs, cgroup, devpts,
// tmpfs and their kind.
bool IsPseudoFileSystem(std::string_view fs_type);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_MOUNT_TABLE_H_
