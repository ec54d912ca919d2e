/*
 * Checks the two system queries against the kernel's own figures, which the tests read directly
 * through sysconf and sysinfo.
 */
#include "platform/win32/sysinfoapi.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <bitset>

namespace {

TEST(GetSystemInfoTest, ReportsThePageSizeAndTheProcessors) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(info.dwAllocationGranularity, info.dwPageSize);
  EXPECT_LT(info.lpMinimumApplicationAddress, info.lpMaximumApplicationAddress);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  // Each allowed processor is one bit in the mask, so the bit count must match the reported
  // number.
  EXPECT_EQ(std::bitset<64>(info.dwActiveProcessorMask).count(),
            info.dwNumberOfProcessors);
  // A zero level would mean CPUID leaf 1 was unavailable and both signature words were cleared.
  EXPECT_NE(info.wProcessorLevel, 0);
}

TEST(GlobalMemoryStatusTest, ReportsTheKernelsFigures) {
  struct sysinfo figures;
  ASSERT_EQ(sysinfo(&figures), 0);
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
  EXPECT_EQ(status.dwTotalPhys,
            static_cast<SIZE_T>(figures.totalram) * figures.mem_unit);
  EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
  EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
  EXPECT_LE(status.dwAvailPageFile, status.dwTotalPageFile);
  // This process has mapped something of its 128 TiB.
  EXPECT_EQ(
      status.dwTotalVirtual,
      (SIZE_T{1} << 47) - 0x10000 - static_cast<SIZE_T>(sysconf(_SC_PAGESIZE)));
  // The available figure is the total less the statm size, so both bounds hold only when statm was
  // read and parsed.
  EXPECT_GT(status.dwAvailVirtual, 0u);
  EXPECT_LT(status.dwAvailVirtual, status.dwTotalVirtual);
}

}  // namespace
