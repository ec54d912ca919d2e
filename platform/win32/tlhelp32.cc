/*
 * Emulates the Toolhelp snapshot calls from /proc. CreateToolhelp32Snapshot reads the processes,
 * one process's image mappings, or both into vectors once, and stores them as a kernel object. The
 * First and Next calls then walk those copies with a cursor for each list, so later process
 * changes do not show in an open snapshot. Both walks share one template, which picks the list and
 * its cursor by member pointer.
 */
#include "platform/win32/tlhelp32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/proc_files.h"
#include "platform/win32/processthreadsapi.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

class ToolhelpSnapshot : public KernelObject {
 public:
  std::vector<PROCESSENTRY32> processes;
  std::vector<MODULEENTRY32> modules;

  // Guards the two cursors. The lists are filled before the handle exists and are not changed
  // afterwards.
  std::mutex mu;
  // The index of the entry that the next Next call copies.
  std::size_t next_process = 0;
  std::size_t next_module = 0;
};

// Copies `text` into `destination`, cut to `capacity` - 1 bytes and ended
// with NUL.
void CopyCut(std::string_view text, char* destination, std::size_t capacity) {
  // `capacity` must be at least 1. Example: capacity 4 and "abcdef" store "abc" and a NUL.
  const std::size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "/usr/bin/sleep" gives "sleep", and a path with no slash is returned whole.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string ProcPath(DWORD process_id, const char* file) {
  return "/proc/" + std::to_string(process_id) + "/" + file;
}

// The Windows base priority of the class nearest to a nice value: idle,
// below normal, normal, above normal, high.
LONG PriorityClassBase(int nice) {
  // Nice -20 maps to 13, -5 to 10, 0 to 8, 5 to 6 and 19 to 4.
  if (nice <= -11) return 13;
  if (nice < 0) return 10;
  if (nice == 0) return 8;
  if (nice <= 10) return 6;
  return 4;
}

std::string ExecutableName(DWORD process_id, const ProcessStat& stat) {
  std::optional<std::string> target = ReadProcLink(ProcPath(process_id, "exe"));
  // When the exe link cannot be read, the command name from stat is used instead.
  if (!target) return stat.command;
  return std::string(FileName(WithoutDeletedMark(*target)));
}

// The processes that still exist when they are read.
std::vector<PROCESSENTRY32> CaptureProcesses() {
  std::vector<PROCESSENTRY32> processes;
  for (const DWORD id : ListProcessIds()) {
    const std::optional<std::string> text = ReadProcFile(ProcPath(id, "stat"));
    // A process can exit between the listing and the read. Such ids are skipped rather than
    // reported as failures.
    if (!text) continue;
    const std::optional<ProcessStat> stat = ParseProcessStat(*text);
    if (!stat) continue;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(PROCESSENTRY32);
    entry.th32ProcessID = id;
    entry.cntThreads = stat->thread_count;
    entry.th32ParentProcessID = stat->parent_process_id;
    entry.pcPriClassBase = PriorityClassBase(stat->nice);
    CopyCut(ExecutableName(id, *stat), entry.szExeFile,
            sizeof(entry.szExeFile));
    processes.push_back(entry);
  }
  return processes;
}

// The modules of `process_id`; false, with the last error set, when its
// mappings cannot be read.
bool CaptureModules(DWORD process_id, std::vector<MODULEENTRY32>* modules) {
  const std::optional<std::string> maps =
      ReadProcFile(ProcPath(process_id, "maps"));
  if (!maps) {
    // EACCES or EPERM mean access denied, and any other read failure is reported as an invalid
    // parameter.
    SetLastError(errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED
                                                   : ERROR_INVALID_PARAMETER);
    return false;
  }
  for (const ImageMapping& image : ParseImageMappings(*maps)) {
    MODULEENTRY32 entry = {};
    entry.dwSize = sizeof(MODULEENTRY32);
    // The module id and usage counts are fixed values; only the base, size, names and paths come
    // from the mapping.
    entry.th32ModuleID = 1;
    entry.th32ProcessID = process_id;
    entry.GlblcntUsage = 0xFFFF;
    entry.ProccntUsage = 0xFFFF;
    entry.modBaseAddr = reinterpret_cast<BYTE*>(image.base);
    // A span over 4 GiB is clamped, so a 5 GiB mapping reports 0xFFFFFFFF.
    entry.modBaseSize = static_cast<DWORD>(std::min<std::uintptr_t>(
        image.end - image.base, std::numeric_limits<DWORD>::max()));
    entry.hModule = entry.modBaseAddr;
    CopyCut(FileName(image.path), entry.szModule, sizeof(entry.szModule));
    CopyCut(image.path, entry.szExePath, sizeof(entry.szExePath));
    modules->push_back(entry);
  }
  return true;
}

// Copies the first entry (`first`) or the next one of a snapshot's list.
template <typename Entry>
BOOL CopyEntry(HANDLE snapshot_handle, Entry* entry, bool first,
               std::vector<Entry> ToolhelpSnapshot::*entries,
               std::size_t ToolhelpSnapshot::*next) {
  const std::shared_ptr<ToolhelpSnapshot> snapshot =
      LookupKernelObject<ToolhelpSnapshot>(snapshot_handle);
  // A handle that does not name a snapshot returns FALSE without setting an error here.
  if (snapshot == nullptr) return FALSE;
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Before calling, the caller must set dwSize to at least the size of the entry.
  if (entry->dwSize < sizeof(Entry)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(snapshot->mu);
  // Member pointers pick the list and its cursor, so processes and modules keep separate positions
  // within one snapshot.
  std::size_t& position = (*snapshot).*next;
  const std::vector<Entry>& list = (*snapshot).*entries;
  if (first) position = 0;
  if (position >= list.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *entry = list[position++];
  return TRUE;
}

}  // namespace
}  // namespace pelko::win32

using pelko::win32::ToolhelpSnapshot;

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID) {
  auto snapshot = std::make_shared<ToolhelpSnapshot>();
  if ((dwFlags & TH32CS_SNAPPROCESS) != 0) {
    snapshot->processes = pelko::win32::CaptureProcesses();
  }
  if ((dwFlags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) != 0) {
    // Process id 0 means the calling process. Only the module list uses this id; the process list
    // covers every readable process.
    const DWORD process_id =
        th32ProcessID == 0 ? GetCurrentProcessId() : th32ProcessID;
    if (!pelko::win32::CaptureModules(process_id, &snapshot->modules)) {
      // A failure to read the modules discards the whole snapshot, processes included, and leaves
      // the last error that CaptureModules set.
      return INVALID_HANDLE_VALUE;
    }
  }
  const HANDLE handle = pelko::win32::InsertKernelObject(std::move(snapshot));
  // A null handle from the insert becomes INVALID_HANDLE_VALUE, the failure value this call
  // returns.
  return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
  return pelko::win32::CopyEntry(hSnapshot, lppe, /*first=*/true,
                                 &ToolhelpSnapshot::processes,
                                 &ToolhelpSnapshot::next_process);
}

BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
  return pelko::win32::CopyEntry(hSnapshot, lppe, /*first=*/false,
                                 &ToolhelpSnapshot::processes,
                                 &ToolhelpSnapshot::next_process);
}

BOOL Module32First(HANDLE hSnapshot, LPMODULEENTRY32 lpme) {
  return pelko::win32::CopyEntry(hSnapshot, lpme, /*first=*/true,
                                 &ToolhelpSnapshot::modules,
                                 &ToolhelpSnapshot::next_module);
}

BOOL Module32Next(HANDLE hSnapshot, LPMODULEENTRY32 lpme) {
  return pelko::win32::CopyEntry(hSnapshot, lpme, /*first=*/false,
                                 &ToolhelpSnapshot::modules,
                                 &ToolhelpSnapshot::next_module);
}
