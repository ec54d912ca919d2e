/*
 * Emulates VirtualAlloc, VirtualProtect and VirtualFree over anonymous mmap mappings. Each region
 * that VirtualAlloc maps is recorded in a process-wide table by start address, with its end and
 * one Win32 protection per page, where 0 means reserved but not committed. Committing inside a
 * region and changing protection both need the affected pages to lie in one recorded region. Both
 * mprotect the host pages and then update the per-page record under the table's mutex. VirtualFree
 * releases only a whole region, given by its exact start.
 */
#include "platform/win32/memoryapi.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/winerror.h"

namespace {

std::uintptr_t PageSize() {
  static const auto page_size =
      static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return page_size;
}

// Page sizes are powers of two, so clearing the low bits rounds down. With 4096-byte pages, 0x1234
// becomes 0x1000.
std::uintptr_t PageFloor(std::uintptr_t address) {
  return address & ~(PageSize() - 1);
}

// The pages that hold [address, address + size); false when the range
// leaves the address space.
bool ToPageRange(LPVOID address, SIZE_T size, std::uintptr_t* start,
                 std::uintptr_t* end) {
  const auto first = reinterpret_cast<std::uintptr_t>(address);
  std::uintptr_t last = 0;
  // For example, with 4096-byte pages, address 0x1010 and size 0x20 give 0x1030 + 0xFFF = 0x202F,
  // which rounds down to 0x2000. The range is then [0x1000, 0x2000), one page. A range that wraps
  // around the address space fails instead.
  if (__builtin_add_overflow(first, size, &last) ||
      __builtin_add_overflow(last, PageSize() - 1, &last)) {
    return false;
  }
  *start = PageFloor(first);
  *end = PageFloor(last);
  return true;
}

// A mapping made by VirtualAlloc. munmap needs its size and VirtualProtect
// answers with the former protection, so both are kept.
struct Region {
  std::uintptr_t end;
  // Holds one entry per page of the region. VirtualProtect reports the first page's entry as the
  // former protection.
  std::vector<DWORD> page_protections;  // 0: reserved, not committed
};

// Every region mapped by VirtualAlloc and not yet released, by start
// address.
struct RegionTable {
  std::mutex mutex;
  std::map<std::uintptr_t, Region> regions;
};

RegionTable& Regions() {
  // Allocated once and never deleted, so calls made during static destruction still find the
  // table.
  static auto* const table = new RegionTable;
  return *table;
}

// The protections of the pages [start, end) inside the region that holds
// them all; empty when no region does.
struct PageSpan {
  DWORD* first = nullptr;
  DWORD* last = nullptr;

  bool empty() const { return first == last; }
};

PageSpan FindPages(RegionTable& table, std::uintptr_t start,
                   std::uintptr_t end) {
  // upper_bound finds the first region that starts after `start`, so the one before it is the only
  // region that could hold `start`. If that region ends before `end`, the span is empty. This also
  // covers a start that lies past the region's end.
  auto next = table.regions.upper_bound(start);
  if (next == table.regions.begin()) return {};
  auto& [region_start, region] = *std::prev(next);
  if (end > region.end) return {};
  DWORD* const pages = region.page_protections.data();
  return {pages + (start - region_start) / PageSize(),
          pages + (end - region_start) / PageSize()};
}

// The mmap protection of a Win32 page protection; false for one this layer
// does not know, and for PAGE_GUARD on an inaccessible page, which Windows
// refuses.
bool ToPosixProtection(DWORD protection, int* posix) {
  const bool guard = (protection & PAGE_GUARD) != 0;
  // A guard page is mapped with no access at all. PAGE_EXECUTE and the other protections are
  // refused.
  switch (protection & ~PAGE_GUARD) {
    case PAGE_NOACCESS:
      *posix = PROT_NONE;
      return !guard;
    case PAGE_READONLY:
      *posix = guard ? PROT_NONE : PROT_READ;
      return true;
    case PAGE_READWRITE:
      *posix = guard ? PROT_NONE : PROT_READ | PROT_WRITE;
      return true;
    default:
      return false;
  }
}

LPVOID FailAlloc(DWORD error) {
  SetLastError(error);
  return nullptr;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Maps a new region of `size` bytes at `start` (page-aligned; 0 for
// anywhere), committed with `protection` or only reserved.
LPVOID MapRegion(std::uintptr_t start, std::uintptr_t size, bool commit,
                 DWORD protection, int posix_protection) {
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
  // A reserve-only mapping is PROT_NONE with MAP_NORESERVE, so no host memory is set aside until
  // its pages are committed.
  if (!commit) flags |= MAP_NORESERVE;
  // MAP_FIXED_NOREPLACE fails with EEXIST rather than replacing an existing mapping, and that
  // failure is reported as ERROR_INVALID_ADDRESS.
  if (start != 0) flags |= MAP_FIXED_NOREPLACE;
  void* const mapped =
      mmap(reinterpret_cast<void*>(start), size,
           commit ? posix_protection : PROT_NONE, flags, -1, 0);
  if (mapped == MAP_FAILED) {
    return FailAlloc(errno == EEXIST ? ERROR_INVALID_ADDRESS
                                     : Win32ErrorFromErrno(errno));
  }
  const auto mapped_start = reinterpret_cast<std::uintptr_t>(mapped);
  if (start != 0 && mapped_start != start) {
    // A kernel without MAP_FIXED_NOREPLACE took the address as a hint.
    munmap(mapped, size);
    return FailAlloc(ERROR_INVALID_ADDRESS);
  }
  RegionTable& table = Regions();
  std::lock_guard<std::mutex> lock(table.mutex);
  // The region is recorded only after mmap has succeeded. Reserved pages start as 0, and committed
  // pages start as the requested protection.
  table.regions[mapped_start] =
      Region{mapped_start + size,
             std::vector<DWORD>(size / PageSize(), commit ? protection : 0)};
  return mapped;
}

LPVOID CommitInRegion(std::uintptr_t start, std::uintptr_t end,
                      DWORD protection, int posix_protection) {
  RegionTable& table = Regions();
  std::lock_guard<std::mutex> lock(table.mutex);
  const PageSpan pages = FindPages(table, start, end);
  // Committing is allowed only inside one region that VirtualAlloc recorded. Pages that are
  // already committed are simply given the new protection.
  if (pages.empty()) return FailAlloc(ERROR_INVALID_ADDRESS);
  if (mprotect(reinterpret_cast<void*>(start), end - start, posix_protection) !=
      0) {
    return FailAlloc(Win32ErrorFromErrno(errno));
  }
  std::fill(pages.first, pages.last, protection);
  return reinterpret_cast<LPVOID>(start);
}

}  // namespace

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType,
                    DWORD flProtect) {
  int posix_protection = PROT_NONE;
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  // Only MEM_COMMIT and MEM_RESERVE are accepted, at least one of them, with a nonzero size. The
  // protection is checked even for a reservation.
  if (dwSize == 0 || flAllocationType == 0 ||
      (flAllocationType & ~(MEM_COMMIT | MEM_RESERVE)) != 0 ||
      !ToPosixProtection(flProtect, &posix_protection) ||
      !ToPageRange(lpAddress, dwSize, &start, &end)) {
    return FailAlloc(ERROR_INVALID_PARAMETER);
  }
  const bool commit = (flAllocationType & MEM_COMMIT) != 0;
  // A null address, or any MEM_RESERVE, maps a new region. MEM_COMMIT alone at an address commits
  // pages of an existing region.
  if (lpAddress == nullptr || (flAllocationType & MEM_RESERVE) != 0) {
    return MapRegion(start, end - start, commit, flProtect, posix_protection);
  }
  return CommitInRegion(start, end, flProtect, posix_protection);
}

BOOL VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect,
                    DWORD* lpflOldProtect) {
  if (lpflOldProtect == nullptr) return Fail(ERROR_NOACCESS);
  int posix_protection = PROT_NONE;
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  if (dwSize == 0 || !ToPosixProtection(flNewProtect, &posix_protection) ||
      !ToPageRange(lpAddress, dwSize, &start, &end)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  RegionTable& table = Regions();
  std::lock_guard<std::mutex> lock(table.mutex);
  const PageSpan pages = FindPages(table, start, end);
  // A change of protection fails if any page in the range is only reserved.
  if (pages.empty() || std::count(pages.first, pages.last, DWORD{0}) != 0) {
    return Fail(ERROR_INVALID_ADDRESS);
  }
  // The lock is held across mprotect, so the recorded protections and the host mapping change
  // together.
  if (mprotect(reinterpret_cast<void*>(start), end - start, posix_protection) !=
      0) {
    return Fail(Win32ErrorFromErrno(errno));
  }
  *lpflOldProtect = *pages.first;
  std::fill(pages.first, pages.last, flNewProtect);
  return TRUE;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  // Only MEM_RELEASE with a size of 0 is accepted, and it frees a whole region.
  if (dwSize != 0 || dwFreeType != MEM_RELEASE) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  RegionTable& table = Regions();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto region =
      table.regions.find(reinterpret_cast<std::uintptr_t>(lpAddress));
  if (region == table.regions.end()) return Fail(ERROR_INVALID_ADDRESS);
  if (munmap(lpAddress, region->second.end - region->first) != 0) {
    return Fail(Win32ErrorFromErrno(errno));
  }
  table.regions.erase(region);
  return TRUE;
}
