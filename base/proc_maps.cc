/*
 * Walks the modules of a process as if they were memory mappings, and formats one mapping as a
 * "maps" line. MemoryMapIterator takes a Toolhelp module snapshot at construction. Each Next or
 * NextExt call moves one module forward in that snapshot and copies the module's range and path
 * into whichever outputs are non-null, filling the fields a module lacks with fixed values.
 * FormatMemoryMapLine does not depend on the iterator: callers pass it the values an iterator
 * produced, or any others.
 */
#include "base/proc_maps.h"

#include <cstring>
#include <string>

#include "absl/flags/flag.h"
#include "absl/strings/str_format.h"

namespace base {
namespace {

// Every module is reported with these flags. Callers get a pointer to this array, so the text
// outlives the iterator.
constexpr char kModuleFlags[] = "r-xp";

// The four permission characters of a flags text such as "r-xp".
struct Permissions {
  // Each letter counts only at its own position, so "xwrp" reads as "-w-p". Null text, or text
  // shorter than three characters, reads sharing as 'p'. Three characters read it as '-', since
  // the fourth character is then the terminating NUL.
  explicit Permissions(const char* flags) {
    const std::size_t n = flags == nullptr ? 0 : std::strlen(flags);
    read = n >= 1 && flags[0] == 'r' ? 'r' : '-';
    write = n >= 2 && flags[1] == 'w' ? 'w' : '-';
    execute = n >= 3 && flags[2] == 'x' ? 'x' : '-';
    sharing = n < 3 || flags[3] == 'p' ? 'p' : '-';
  }
  char read, write, execute, sharing;
};

}  // namespace

MemoryMapIterator::MemoryMapIterator(std::uint32_t pid)
    : MemoryMapIterator(pid, nullptr) {}

MemoryMapIterator::MemoryMapIterator(std::uint32_t pid, Buffer* /*buffer*/)
    : snapshot_(CreateToolhelp32Snapshot(
          TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid)),
      module_() {}

MemoryMapIterator::~MemoryMapIterator() {
  // Only a real handle is closed; a failed snapshot holds INVALID_HANDLE_VALUE.
  if (Valid()) CloseHandle(snapshot_);
}

bool MemoryMapIterator::Next(std::uint64_t* start, std::uint64_t* end,
                             const char** flags, std::uint64_t* offset,
                             std::int64_t* inode, const char** filename) {
  return NextExt(start, end, flags, offset, inode, filename, nullptr);
}

bool MemoryMapIterator::NextExt(std::uint64_t* start, std::uint64_t* end,
                                const char** flags, std::uint64_t* offset,
                                std::int64_t* inode, const char** filename,
                                std::uint64_t* dev) {
  BOOL found;
  // dwSize is zeroed by module_() at construction and marks a walk not yet begun. Toolhelp reads
  // it as the entry size, so it is set before the first call.
  if (module_.dwSize == 0) {
    module_.dwSize = sizeof(MODULEENTRY32);
    found = Module32First(snapshot_, &module_);
  } else {
    found = Module32Next(snapshot_, &module_);
  }
  // Past the last module, or on a snapshot that failed, the call returns false and no output is
  // touched.
  if (!found) return false;
  const auto base = reinterpret_cast<std::uintptr_t>(module_.modBaseAddr);
  if (start != nullptr) *start = base;
  // End is one past the last byte: a module at 0x10000 of size 0x1000 gives 0x10000-0x11000.
  if (end != nullptr) *end = base + module_.modBaseSize;
  if (flags != nullptr) *flags = kModuleFlags;
  if (offset != nullptr) *offset = 0;
  if (inode != nullptr) *inode = 0;
  // Points into module_, so the next call overwrites the text.
  if (filename != nullptr) *filename = module_.szExePath;
  if (dev != nullptr) *dev = 0;
  return true;
}

int FormatMemoryMapLine(char* buffer, int buffer_size, std::uint64_t start,
                        std::uint64_t end, const char* flags,
                        std::uint64_t offset, std::int64_t inode,
                        const char* filename, std::uint32_t dev) {
  // Returning before the formatter runs keeps a zero or negative size from writing anything.
  if (buffer_size <= 0) return 0;
  const Permissions permissions(flags);
  const int written =
      absl::SNPrintF(buffer, static_cast<std::size_t>(buffer_size),
                     "%08x-%08x %c%c%c%c %08x %02x:%02x %-11d %s\n", start, end,
                     permissions.read, permissions.write, permissions.execute,
                     permissions.sharing, offset, dev >> 8, dev & 0xFF, inode,
                     filename == nullptr ? "" : filename);
  // The formatter reports the length it would have needed. A line that needs all buffer_size bytes
  // leaves no room for its NUL, so it counts as not fitting and gives 0.
  return written >= 0 && written < buffer_size ? written : 0;
}

}  // namespace base

// The flag library records each flag's defining file. Nothing on this
// platform opens /proc files through a prefix: the flag is kept for the
// command lines that set it.
#line 1 "base/proc_maps"
// The #line directive above makes the flag library record this flag's file as "base/proc_maps";
// the default is empty.
ABSL_FLAG(std::string, procfs_prefix, "",
          "string to prepend to /proc filenames opened via OpenProcFile");
