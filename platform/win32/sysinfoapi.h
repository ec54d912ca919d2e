#ifndef PELKO_PLATFORM_WIN32_SYSINFOAPI_H_
#define PELKO_PLATFORM_WIN32_SYSINFOAPI_H_

#include "platform/win32/windef.h"

constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

// The machine's processor and memory layout. The Windows record begins with
// a union of `dwOemId` and the architecture word pair; the pair alone is kept
// here, with the same layout.
struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// Fills `system_info` for this machine: the page size is the kernel's, the
// allocation granularity is the page size (mappings are page-aligned here,
// not 64 KiB-aligned), the processors are those this process may run on (up
// to 64), and level and revision are the family, model and stepping that
// the processor reports.
void GetSystemInfo(LPSYSTEM_INFO system_info);

// The machine's memory, in bytes, and this process's address space.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;      // free and buffer memory
  SIZE_T dwTotalPageFile;  // physical memory and swap: the commit limit
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;  // the user address space
  SIZE_T dwAvailVirtual;  // less what this process has mapped
};
static_assert(sizeof(MEMORYSTATUS) == 56, "the x64 layout");
using LPMEMORYSTATUS = MEMORYSTATUS*;

// Fills `lpBuffer` (dwLength included) from the kernel's figures; a figure
// the kernel does not give is 0.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);

#endif  // PELKO_PLATFORM_WIN32_SYSINFOAPI_H_
