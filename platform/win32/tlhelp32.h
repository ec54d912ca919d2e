#ifndef PELKO_PLATFORM_WIN32_TLHELP32_H_
#define PELKO_PLATFORM_WIN32_TLHELP32_H_

// Toolhelp snapshots: the processes of the machine and the modules of a
// process, captured once and then walked entry by entry.
//
// Here a process is a directory of /proc: its executable's file name comes
// from its `exe` link (the kernel's short command name when the link cannot
// be read, as for other users' processes and kernel threads), its parent
// and thread count from its `stat`. A module is an executable image mapped
// into the process (its `maps`): base address, size and path, the path cut
// to MAX_PATH - 1 bytes.

#include "platform/win32/windef.h"

using HMODULE = void*;

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;
constexpr DWORD TH32CS_SNAPMODULE32 = 0x00000010;

constexpr DWORD MAX_MODULE_NAME32 = 255;

// One process. The caller sets dwSize to sizeof(PROCESSENTRY32) before the
// first call.
struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;  // 0
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;  // 0
  DWORD th32ModuleID;           // 0
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;  // the priority class of the process's nice value
  DWORD dwFlags;        // 0
  CHAR
      szExeFile[MAX_PATH];  // the executable's file name, without its directory
};
static_assert(sizeof(PROCESSENTRY32) == 304, "the x64 layout");
using LPPROCESSENTRY32 = PROCESSENTRY32*;

// One module of a process. The caller sets dwSize to sizeof(MODULEENTRY32)
// before the first call.
struct MODULEENTRY32 {
  DWORD dwSize;
  DWORD th32ModuleID;  // 1
  DWORD th32ProcessID;
  DWORD GlblcntUsage;  // 0xFFFF
  DWORD ProccntUsage;  // 0xFFFF
  BYTE* modBaseAddr;
  DWORD modBaseSize;                     // saturated at 0xFFFFFFFF
  HMODULE hModule;                       // the base address
  char szModule[MAX_MODULE_NAME32 + 1];  // the file name of the path
  char szExePath[MAX_PATH];
};
static_assert(sizeof(MODULEENTRY32) == 568, "the x64 layout");
using LPMODULEENTRY32 = MODULEENTRY32*;

// Captures what `dwFlags` asks for: the machine's processes
// (TH32CS_SNAPPROCESS), the modules of the process `th32ProcessID`, 0 for
// the calling one (TH32CS_SNAPMODULE, TH32CS_SNAPMODULE32; one image list
// here). Other flags capture nothing. On failure INVALID_HANDLE_VALUE, with
// ERROR_INVALID_PARAMETER for a process that does not exist and
// ERROR_ACCESS_DENIED for one whose modules this process may not read.
// CloseHandle releases the snapshot.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);

// The first process, or the next one, copied into `lppe`. FALSE with
// ERROR_NO_MORE_FILES past the last one, ERROR_BAD_LENGTH when dwSize is
// below sizeof(PROCESSENTRY32), ERROR_INVALID_HANDLE for a handle that is
// not a snapshot.
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);

// As the process walk, over the modules.
BOOL Module32First(HANDLE hSnapshot, LPMODULEENTRY32 lpme);
BOOL Module32Next(HANDLE hSnapshot, LPMODULEENTRY32 lpme);

#endif  // PELKO_PLATFORM_WIN32_TLHELP32_H_
