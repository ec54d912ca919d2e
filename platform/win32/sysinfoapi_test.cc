#include "platform/win32/sysinfoapi.h"

#include <unistd.h>

#include <bitset>

#include <gtest/gtest.h>

namespace {

TEST(GetSystemInfoTest, ReportsThePageSizeAndTheProcessors) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(info.dwAllocationGranularity, info.dwPageSize);
  EXPECT_LT(info.lpMinimumApplicationAddress,
            info.lpMaximumApplicationAddress);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_EQ(std::bitset<64>(info.dwActiveProcessorMask).count(),
            info.dwNumberOfProcessors);
  EXPECT_NE(info.wProcessorLevel, 0);
}

}  // namespace
