#ifndef PELKO_PLATFORM_WIN32_PROC_FILES_H_
#define PELKO_PLATFORM_WIN32_PROC_FILES_H_

// Readers of the kernel's per-process texts under /proc, behind the Toolhelp
// snapshots. The parsers take the texts as read, so that they can be fed
// anything; none trusts a field it has not checked.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/windef.h"

namespace pelko::win32 {

// One executable image in a process: the span from its lowest to its
// highest mapped byte, and its file.
struct ImageMapping {
  std::uintptr_t base = 0;
  std::uintptr_t end = 0;  // past the last byte
  std::string path;
};

// The images of a "maps" text (/proc/<pid>/maps), in order of base address:
// every file (a path beginning with '/') that has at least one executable
// mapping, all its mappings together. The kernel's " (deleted)" mark is not
// part of the path. Lines that do not parse are skipped.
std::vector<ImageMapping> ParseImageMappings(std::string_view maps);

// The fields of a "stat" text (/proc/<pid>/stat) that a process entry
// needs.
struct ProcessStat {
  DWORD process_id = 0;
  DWORD parent_process_id = 0;
  DWORD thread_count = 0;
  int nice = 0;
  std::string command;  // the kernel's short name, between the parentheses
};

// Nothing when the text is not a stat line.
std::optional<ProcessStat> ParseProcessStat(std::string_view stat);

// The size of the address space, in pages: the first field of a "statm"
// text (/proc/<pid>/statm). Nothing when it is not a number.
std::optional<std::uint64_t> ParseStatmSize(std::string_view statm);

// `path` without the " (deleted)" mark that the kernel adds to the path of
// a file removed since it was mapped or executed.
std::string_view WithoutDeletedMark(std::string_view path);

// The whole of a file, or nothing when it cannot be read (errno tells why).
std::optional<std::string> ReadProcFile(const std::string& path);

// The target of a symbolic link, or nothing (errno tells why).
std::optional<std::string> ReadProcLink(const std::string& path);

// The identifiers of the processes under /proc, in increasing order.
std::vector<DWORD> ListProcessIds();

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_PROC_FILES_H_
