#ifndef PELKO_PLATFORM_WIN32_MEMORYAPI_H_
#define PELKO_PLATFORM_WIN32_MEMORYAPI_H_

#include "platform/win32/windef.h"

// Allocation types and free types.
constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
constexpr DWORD MEM_RELEASE = 0x00008000;

// Page protections. PAGE_GUARD combines with a readable one.
constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_GUARD = 0x100;

// Reserves and/or commits whole pages of the address space.
//
// With a null `lpAddress` (or with MEM_RESERVE) a new region is mapped, at
// `lpAddress` rounded down to a page when one is given; MEM_COMMIT makes it
// accessible with `flProtect`, MEM_RESERVE alone leaves it inaccessible. With
// an address and MEM_COMMIT alone, the pages of a region reserved before are
// committed and the page-aligned start is returned. Committed pages read as
// zero. Returns null on failure: ERROR_INVALID_PARAMETER for a zero size or
// an unknown type or protection, ERROR_INVALID_ADDRESS for an address that is
// taken or, on commit, outside every reservation, ERROR_NOT_ENOUGH_MEMORY
// when the system has no room.
//
// Unlike Windows, PAGE_GUARD is not a one-shot alarm: a guard page is
// inaccessible, and touching it ends the process (SIGSEGV) just as touching
// PAGE_NOACCESS does. That is the behaviour a stack guard needs.
LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType,
                    DWORD flProtect);

// Changes the protection of the committed pages that hold [`lpAddress`,
// `lpAddress` + `dwSize`) and stores the former protection of the first of
// them in `*lpflOldProtect`. Fails with ERROR_NOACCESS for a null
// `lpflOldProtect`, ERROR_INVALID_PARAMETER for a zero size or an unknown
// protection, ERROR_INVALID_ADDRESS when a page is not committed or the range
// leaves its region.
BOOL VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect,
                    DWORD* lpflOldProtect);

// Releases a whole region: `lpAddress` is what VirtualAlloc returned when it
// mapped the region, `dwSize` is 0 and `dwFreeType` is MEM_RELEASE.
// Decommitting (MEM_DECOMMIT) is not provided. Fails with
// ERROR_INVALID_PARAMETER for another size or type, ERROR_INVALID_ADDRESS
// for an address that does not start a region.
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);

#endif  // PELKO_PLATFORM_WIN32_MEMORYAPI_H_
