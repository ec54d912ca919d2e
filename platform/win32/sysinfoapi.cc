/*
 * Fills the Windows system and memory records from Linux sources: sysconf, the scheduler's
 * affinity set, CPUID leaf 1, sysinfo and /proc/self/statm. GlobalMemoryStatus calls GetSystemInfo
 * for the address range and page size, so both records agree on the user address space.
 */
#include "platform/win32/sysinfoapi.h"

#include <cpuid.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/win32/proc_files.h"

namespace {

// The lowest address a mapping may take (the kernel's default
// vm.mmap_min_addr) and the highest user address of 47-bit x86-64 paging.
constexpr std::uintptr_t kMinimumApplicationAddress = 0x10000;
constexpr std::uintptr_t kUserAddressLimit = std::uintptr_t{1} << 47;

// The processors this process may use, with bit n standing for CPU n, and how many there are.
struct ProcessorSet {
  DWORD_PTR mask = 0;
  DWORD count = 0;
};

ProcessorSet AllowedProcessors() {
  ProcessorSet processors;
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the affinity query fails, every online processor is assumed, as the low `count` bits.
  // Shifting a 64-bit value by 64 is undefined, so 64 or more processors give a full mask.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) {
    processors.count = static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN));
    processors.mask = processors.count >= 64
                          ? ~DWORD_PTR{0}
                          : (DWORD_PTR{1} << processors.count) - 1;
    return processors;
  }
  // CPUs numbered 64 and up do not fit the mask and are not counted.
  for (int cpu = 0; cpu < 64; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    processors.mask |= DWORD_PTR{1} << cpu;
    ++processors.count;
  }
  return processors;
}

// Windows reports the processor family as the level and model and stepping
// as the two bytes of the revision.
void ReadProcessorSignature(WORD* level, WORD* revision) {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
    *level = 0;
    *revision = 0;
    return;
  }
  // Example: eax 0x000906EA gives family 6, model 0xE with extended model 9, and stepping 0xA, so
  // level 6 and revision 0x9E0A. The extended family is added only for base family 0xF.
  const unsigned int base_family = (eax >> 8) & 0xF;
  unsigned int family = base_family;
  unsigned int model = (eax >> 4) & 0xF;
  if (base_family == 0xF) family += (eax >> 20) & 0xFF;
  if (base_family == 0x6 || base_family == 0xF)
    model |= ((eax >> 16) & 0xF) << 4;
  *level = static_cast<WORD>(family);
  *revision = static_cast<WORD>((model << 8) | (eax & 0xF));
}

}  // namespace

void GetSystemInfo(LPSYSTEM_INFO system_info) {
  const auto page_size = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
  const ProcessorSet processors = AllowedProcessors();
  *system_info = SYSTEM_INFO{};
  system_info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  system_info->dwPageSize = page_size;
  system_info->lpMinimumApplicationAddress =
      reinterpret_cast<LPVOID>(kMinimumApplicationAddress);
  // With 4096-byte pages the last user address is 0x7FFFFFFFEFFF, one page and one byte below the
  // 47-bit limit.
  system_info->lpMaximumApplicationAddress =
      reinterpret_cast<LPVOID>(kUserAddressLimit - page_size - 1);
  system_info->dwActiveProcessorMask = processors.mask;
  system_info->dwNumberOfProcessors = processors.count;
  system_info->dwProcessorType = PROCESSOR_AMD_X8664;
  system_info->dwAllocationGranularity = page_size;
  ReadProcessorSignature(&system_info->wProcessorLevel,
                         &system_info->wProcessorRevision);
}

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
  MEMORYSTATUS status = {};
  status.dwLength = sizeof(MEMORYSTATUS);
  struct sysinfo figures;
  if (sysinfo(&figures) == 0) {
    const SIZE_T unit = figures.mem_unit;
    status.dwTotalPhys = figures.totalram * unit;
    status.dwAvailPhys = (figures.freeram + figures.bufferram) * unit;
    status.dwTotalPageFile = (figures.totalram + figures.totalswap) * unit;
    status.dwAvailPageFile =
        (figures.freeram + figures.bufferram + figures.freeswap) * unit;
    // The load is the used share rounded up: 1000 total and 250 available give 100 - 25 = 75. A
    // zero total leaves the load at 0.
    if (status.dwTotalPhys != 0) {
      status.dwMemoryLoad = static_cast<DWORD>(100 - status.dwAvailPhys * 100 /
                                                         status.dwTotalPhys);
    }
  }
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  // Both bounds are inclusive, hence the + 1, so the span is 2^47 - page size - 0x10000 bytes.
  status.dwTotalVirtual =
      reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress) -
      reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress) + 1;
  status.dwAvailVirtual = status.dwTotalVirtual;
  if (const std::optional<std::string> statm =
          pelko::win32::ReadProcFile("/proc/self/statm")) {
    if (const std::optional<std::uint64_t> pages =
            pelko::win32::ParseStatmSize(*statm)) {
      const SIZE_T mapped = *pages * system.dwPageSize;
      // Mapped bytes are the statm size times the page size, held at 0 instead of wrapping. If
      // statm cannot be read or parsed, the whole span counts as available.
      status.dwAvailVirtual =
          mapped < status.dwTotalVirtual ? status.dwTotalVirtual - mapped : 0;
    }
  }
  *lpBuffer = status;
}
