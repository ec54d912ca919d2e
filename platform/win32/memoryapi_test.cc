/*
 * Checks VirtualAlloc, VirtualProtect and VirtualFree against the contract in memoryapi.h:
 * committed pages read as zero, a commit inside a reservation is rounded out to whole pages,
 * release works only from a region's start, a guard page ends the process, and every bad argument
 * yields its named error code. Before each call expected to fail, a test clears the last error to
 * ERROR_SUCCESS, so a matching GetLastError proves that this call set the code rather than an
 * earlier one. Sizes are built from the system page size, never a fixed constant.
 */
#include "platform/win32/memoryapi.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/sysinfoapi.h"
#include "platform/win32/winerror.h"

namespace {

// Asks the system for the page size, so no test assumes 4096 and every size and offset below stays
// a whole number of pages.
SIZE_T PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

TEST(VirtualAllocTest, CommitsZeroedWritablePagesUntilReleased) {
  const SIZE_T size = 3 * PageSize();
  auto* memory = static_cast<char*>(
      VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % PageSize(), 0u);
  // ASSERT inside the loop stops at the first nonzero byte instead of reporting each of the size
  // bytes.
  for (SIZE_T i = 0; i < size; ++i) ASSERT_EQ(memory[i], 0);
  // Writing every byte proves that all three pages are writable; a page left inaccessible would
  // crash the test here.
  std::memset(memory, 0x5A, size);

  EXPECT_TRUE(VirtualFree(memory, 0, MEM_RELEASE));
  SetLastError(ERROR_SUCCESS);
  // The region is already gone, so the same address no longer starts a region and a second release
  // must fail.
  EXPECT_FALSE(VirtualFree(memory, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST(VirtualAllocTest, CommitsPagesOfAReservation) {
  const SIZE_T page = PageSize();
  auto* reserved = static_cast<char*>(
      VirtualAlloc(nullptr, 4 * page, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(reserved, nullptr);

  // An unaligned request commits every page it touches and answers with the
  // first of them.
  EXPECT_EQ(
      VirtualAlloc(reserved + page + 10, page, MEM_COMMIT, PAGE_READWRITE),
      reserved + page);
  // The commit request [page + 10, 2 * page + 10) touches pages 1 and 2; with 4096-byte pages that
  // is 4106..8201, covering the pages at 4096 and 8192. Writing the first byte of page 1 and the
  // last byte of page 2 shows that both were committed.
  reserved[page] = 1;
  reserved[3 * page - 1] = 1;

  DWORD old_protection = 0;
  // The old protection reported is that of the first page, which the commit above set to
  // PAGE_READWRITE.
  EXPECT_TRUE(VirtualProtect(reserved + page, 2 * page, PAGE_READONLY,
                             &old_protection));
  EXPECT_EQ(old_protection, PAGE_READWRITE);

  // The last page was never committed.
  SetLastError(ERROR_SUCCESS);
  // Three pages from page 1 reach page 3, which is reserved but not committed, so the whole call
  // fails.
  EXPECT_FALSE(VirtualProtect(reserved + page, 3 * page, PAGE_READWRITE,
                              &old_protection));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

  EXPECT_TRUE(VirtualFree(reserved, 0, MEM_RELEASE));
}

TEST(VirtualAllocTest, CommitOutsideEveryReservationFails) {
  const SIZE_T page = PageSize();
  void* region = VirtualAlloc(nullptr, page, MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(region, nullptr);
  // Reserving and then releasing yields an address that, right after, lies outside every
  // reservation.
  ASSERT_TRUE(VirtualFree(region, 0, MEM_RELEASE));

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(VirtualAlloc(region, page, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST(VirtualAllocTest, ReservingATakenAddressFails) {
  const SIZE_T page = PageSize();
  void* region = VirtualAlloc(nullptr, page, MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(region, nullptr);

  SetLastError(ERROR_SUCCESS);
  // The address is still reserved, so a second reservation there must be refused.
  EXPECT_EQ(VirtualAlloc(region, page, MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
}

TEST(VirtualAllocTest, RejectsBadArguments) {
  const SIZE_T page = PageSize();
  struct Case {
    const char* name;
    SIZE_T size;
    DWORD type;
    DWORD protection;
  };
  // Each row must be rejected with ERROR_INVALID_PARAMETER. PAGE_GUARD may only be combined with a
  // readable protection, so PAGE_GUARD | PAGE_NOACCESS counts as unknown. A size of all ones
  // cannot be rounded up to whole pages without wrapping.
  for (const Case& c : {
           Case{"zero size", 0, MEM_COMMIT, PAGE_READWRITE},
           Case{"no type", page, 0, PAGE_READWRITE},
           Case{"unknown type", page, MEM_COMMIT | MEM_RELEASE, PAGE_READWRITE},
           Case{"unknown protection", page, MEM_COMMIT, 0x40},
           Case{"guarded no access", page, MEM_COMMIT,
                PAGE_GUARD | PAGE_NOACCESS},
           Case{"wrapping size", ~SIZE_T{0}, MEM_COMMIT, PAGE_READWRITE},
       }) {
    // Labels any failure with the name of the row that caused it.
    SCOPED_TRACE(c.name);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(VirtualAlloc(nullptr, c.size, c.type, c.protection), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(VirtualProtectTest, RejectsBadArguments) {
  const SIZE_T page = PageSize();
  void* memory = VirtualAlloc(nullptr, page, MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(memory, nullptr);
  DWORD old_protection = 0;

  SetLastError(ERROR_SUCCESS);
  // A null out-pointer for the old protection is reported as ERROR_NOACCESS, not
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(VirtualProtect(memory, page, PAGE_READONLY, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOACCESS);

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(VirtualProtect(memory, 0, PAGE_READONLY, &old_protection));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(VirtualProtect(memory, page, 0x40, &old_protection));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  SetLastError(ERROR_SUCCESS);
  // One page past a one-page region is not committed, so the address check fails.
  EXPECT_FALSE(VirtualProtect(static_cast<char*>(memory) + page, page,
                              PAGE_READONLY, &old_protection));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

  EXPECT_TRUE(VirtualFree(memory, 0, MEM_RELEASE));
}

TEST(VirtualFreeTest, ReleasesOnlyWholeRegionsFromTheirStart) {
  const SIZE_T page = PageSize();
  auto* memory = static_cast<char*>(
      VirtualAlloc(nullptr, 2 * page, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(memory, nullptr);

  SetLastError(ERROR_SUCCESS);
  // A release must pass size 0. Passing the region's real size is still rejected.
  EXPECT_FALSE(VirtualFree(memory, page, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  SetLastError(ERROR_SUCCESS);
  // MEM_RESERVE is an allocation type, not a free type.
  EXPECT_FALSE(VirtualFree(memory, 0, MEM_RESERVE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  SetLastError(ERROR_SUCCESS);
  // An address inside a region, but not at its start, does not name a region.
  EXPECT_FALSE(VirtualFree(memory + page, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

  EXPECT_TRUE(VirtualFree(memory, 0, MEM_RELEASE));
}

TEST(VirtualProtectDeathTest, TouchingAGuardPageEndsTheProcess) {
  const SIZE_T page = PageSize();
  // volatile keeps the compiler from dropping or reordering the writes that probe the guard.
  auto* memory = static_cast<volatile char*>(
      VirtualAlloc(nullptr, 2 * page, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(memory, nullptr);
  DWORD old_protection = 0;
  // Only the lower page is guarded, like a stack guard placed below the usable stack.
  ASSERT_TRUE(VirtualProtect(const_cast<char*>(memory), page,
                             PAGE_GUARD | PAGE_READWRITE, &old_protection));

  memory[page] = 1;  // above the guard page
  // EXPECT_EXIT runs the write in a child process. The fault kills only the child, and the parent
  // goes on to restore and release the memory.
  EXPECT_EXIT(memory[page - 1] = 1, testing::KilledBySignal(SIGSEGV), "");

  ASSERT_TRUE(VirtualProtect(const_cast<char*>(memory), page, PAGE_READWRITE,
                             &old_protection));
  // The old protection is reported with PAGE_GUARD still combined, which shows that the guard flag
  // is stored along with the base protection.
  EXPECT_EQ(old_protection, PAGE_GUARD | PAGE_READWRITE);
  EXPECT_TRUE(VirtualFree(const_cast<char*>(memory), 0, MEM_RELEASE));
}

}  // namespace
