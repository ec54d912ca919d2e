#ifndef PELKO_BASE_PROC_MAPS_H_
#define PELKO_BASE_PROC_MAPS_H_

// The memory mappings of a process, one at a time, and the classic "maps"
// line of one mapping.
//
//   MemoryMapIterator it(0);
//   std::uint64_t start, end;
//   const char* path;
//   while (it.Next(&start, &end, nullptr, nullptr, nullptr, &path)) ...
//
// Here the mappings are the modules (executable images) of the process,
// from a Toolhelp module snapshot, each reported as one read-and-execute,
// private mapping at offset 0 with inode and device 0.

#include <cstdint>

#include "platform/win32/handleapi.h"
#include "platform/win32/tlhelp32.h"
#include "platform/win32/windef.h"

namespace base {

class MemoryMapIterator {
 public:
  // Room for one "maps" line. Portable callers may supply one; this
  // platform's enumeration needs none.
  struct Buffer {
    static constexpr int kBufSize = 1284;
    char buf_[kBufSize];
  };

  // The modules of process `pid`: 0 or the calling process's id for the
  // calling process. Invalid when that process's modules cannot be read.
  explicit MemoryMapIterator(std::uint32_t pid);
  MemoryMapIterator(std::uint32_t pid, Buffer* buffer);
  MemoryMapIterator(const MemoryMapIterator&) = delete;
  MemoryMapIterator& operator=(const MemoryMapIterator&) = delete;
  ~MemoryMapIterator();

  bool Valid() const { return snapshot_ != INVALID_HANDLE_VALUE; }

  // The next mapping into each output that is given: start and end (past
  // the last byte), the flags text "r-xp", offset 0, inode 0 and the file
  // name, valid until the next call. False, writing nothing, when there is
  // none left or the iterator is invalid.
  bool Next(std::uint64_t* start, std::uint64_t* end, const char** flags,
            std::uint64_t* offset, std::int64_t* inode, const char** filename);
  // As Next, with the device number, 0.
  bool NextExt(std::uint64_t* start, std::uint64_t* end, const char** flags,
               std::uint64_t* offset, std::int64_t* inode,
               const char** filename, std::uint64_t* dev);

 private:
  HANDLE snapshot_;
  MODULEENTRY32 module_;  // dwSize 0 until the walk has begun
};

// Writes "start-end perms offset major:minor inode filename\n" into
// `buffer` ("%08x-%08x %c%c%c%c %08x %02x:%02x %-11d %s"); the permissions
// are read from `flags` (null reads as empty: "---p"). Returns the line's
// length, or 0 when it does not fit in `buffer_size` bytes with its NUL (or
// `buffer_size` is not positive, when nothing is written).
int FormatMemoryMapLine(char* buffer, int buffer_size, std::uint64_t start,
                        std::uint64_t end, const char* flags,
                        std::uint64_t offset, std::int64_t inode,
                        const char* filename, std::uint32_t dev);

}  // namespace base

#endif  // PELKO_BASE_PROC_MAPS_H_
