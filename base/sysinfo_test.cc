/*
 * Tests sysinfo on a host where process lookups can be checked against /proc and getpid, and where
 * the unsupported queries can be counted through a recording log sink. Each query's three-report
 * limit lasts for the whole process. So each stub test calls its queries only inside that test and
 * counts the captured lines after several calls. The start-time test runs a disabled test in a
 * fresh child process, so the value recorded at load is seen before any test re-records it.
 */
#include "base/sysinfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "absl/time/clock.h"
#include "base/log_severity.h"
#include "base/testing/child_process.h"
#include "base/testing/recording_log_sink.h"

namespace base {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

std::string SelfName() {
  char path[4096];
  // One byte is kept free for the terminator written below; a failed or empty read gives an empty
  // name.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return std::string();
  path[length] = '\0';
  const std::string full(path);
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is kept.
  return full.substr(full.rfind('/') + 1);
}

// The messages that `calls` writes, each a whole line.
std::vector<std::string> LinesOf(const std::function<void()>& calls) {
  // Registered only while `calls` runs, so lines from other tests are not counted.
  testing::ScopedRecordingLogSink sink;
  calls();
  std::vector<std::string> lines;
  for (const testing::RecordingLogSink::Entry& entry : sink.entries()) {
    // Every stub message is logged at ERROR, so any other severity fails here.
    EXPECT_EQ(entry.severity, ERROR);
    lines.push_back(entry.text);
  }
  return lines;
}

MATCHER_P(IsStubLine, message, "") {
  // MatchesRegex must match the whole line: an E, then digits, spaces, colons and dots, a number,
  // then sysinfo:<line>], then the message. The message is itself a regex, so its parentheses
  // arrive escaped.
  return ::testing::Value(arg,
                          MatchesRegex("E[0-9 :.]+ +[0-9]+ sysinfo:[0-9]+\\] " +
                                       std::string(message)));
}

// Each query is called only here, so that its limit is untouched.
struct Stub {
  const char* message;
  std::function<bool()> returns_its_value;  // one call
};

TEST(SysinfoTest, StubsReturnTheirValueAndLogAtMostThreeTimes) {
  // The MemoryUsage forms, the VirtualProcessSize forms, GetMemoryStats and the load average are
  // left out here: their forms share a limit, and each has its own test below.
  const Stub stubs[] = {
      {"GetProcessThreadCount\\(\\): OS not supported",
       [] { return GetProcessThreadCount() == -1; }},
      {"BootTime\\(\\): OS not supported", [] { return BootTime() == 0; }},
      {"FreeMem\\(\\): OS not supported", [] { return FreeMem() == -1; }},
      {"VirtualMemorySize\\(\\): OS not supported",
       [] { return VirtualMemorySize(1) == -1; }},
      {"CommandLine\\(\\): OS not supported",
       [] {
         std::string line = "kept";
         // Also checks that the output argument is left untouched.
         return !CommandLine(1, &line) && line == "kept";
       }},
      {"ProcessList: OS not supported",
       [] {
         std::vector<std::int32_t> pids;
         return !ProcessList(&pids) && pids.empty();
       }},
      {"ProcessGroup\\(\\): OS not supported",
       [] { return ProcessGroup(1) == 0; }},
      {"ProcessExePath\\(\\): OS not supported",
       [] { return ProcessExePath(1).empty(); }},
      {"Nice\\(\\): OS not supported", [] { return Nice(1) == -2147483647; }},
      {"ThreadGroup\\(\\): OS not supported",
       [] { return ThreadGroup(1) == 0; }},
      {"ProcessPageFaults\\(\\): OS not supported",
       [] { return ProcessPageFaults() == 0; }},
      {"NumOpenFDs: OS not supported", [] { return NumOpenFDs() == -1; }},
  };
  for (const Stub& stub : stubs) {
    SCOPED_TRACE(stub.message);
    const std::vector<std::string> lines = LinesOf([&stub] {
      // Five calls against a limit of three: calls four and five must still return their value but
      // log nothing.
      for (int call = 0; call < 5; ++call) {
        EXPECT_TRUE(stub.returns_its_value());
      }
    });
    EXPECT_THAT(lines, SizeIs(3));
    EXPECT_THAT(lines, Each(IsStubLine(stub.message)));
  }
}

TEST(SysinfoTest, BothLoadAverageFormsShareOneLimit) {
  const std::vector<std::string> lines = LinesOf([] {
    for (int call = 0; call < 2; ++call) {
      // Two rounds of both overloads make four reports against one shared count, so only three
      // lines appear.
      EXPECT_EQ(SystemLoadAverageForTimeRange(60), 0.0);
      EXPECT_EQ(SystemLoadAverageForTimeRange(absl::Minutes(5)), 0.0);
    }
  });
  EXPECT_THAT(lines, SizeIs(3));
  EXPECT_THAT(lines,
              Each(IsStubLine(
                  "SystemLoadAverageForTimeRange\\(\\): OS not supported")));
}

TEST(SysinfoTest, RateLimitedVirtualProcessSizeReportsOncePerInterval) {
  const std::vector<std::string> lines = LinesOf([] {
    EXPECT_EQ(RateLimitedVirtualProcessSize(), 0);
    // The first rate-limited call is due because its clock starts at 0. This second one falls
    // inside the 300 seconds and logs nothing. That leaves three VirtualProcessSize calls, of
    // which the first two fit under the shared limit.
    EXPECT_EQ(RateLimitedVirtualProcessSize(), 0);  // within 300 seconds
    for (int call = 0; call < 3; ++call) EXPECT_EQ(VirtualProcessSize(), 0);
  });
  EXPECT_THAT(lines, SizeIs(3));
  EXPECT_THAT(lines,
              Each(IsStubLine("VirtualProcessSize\\(\\): OS not supported")));
}

TEST(SysinfoTest, MemoryUsageFormsShareOneLimit) {
  const std::vector<std::string> lines = LinesOf([] {
    EXPECT_EQ(RateLimitedMemoryUsage(1), -1);
    // The clock suppresses this call. The first call used one of the three reports, MemoryUsage(1)
    // and the first MemoryUsage() use the rest, and the last MemoryUsage() logs nothing.
    EXPECT_EQ(RateLimitedMemoryUsage(1), -1);  // within 300 seconds
    EXPECT_EQ(MemoryUsage(1), -1);
    EXPECT_EQ(MemoryUsage(), -1);
    EXPECT_EQ(MemoryUsage(), -1);
  });
  EXPECT_THAT(lines, SizeIs(3));
  EXPECT_THAT(lines, Each(IsStubLine("MemoryUsage\\(\\): OS not supported")));
}

TEST(SysinfoTest, GetMemoryStatsNeverClaimsFiguresItDidNotGather) {
  const auto limit_in = [](std::int64_t seconds) {
    return static_cast<std::int32_t>(std::time(nullptr) + seconds);
  };
  const std::vector<std::string> lines = LinesOf([&] {
    MemoryStats stats{7, 7, 7, 7, 7};
    // Before the limit: quiet, but no success either.
    EXPECT_FALSE(GetMemoryStats(&stats, limit_in(3600)));
    EXPECT_EQ(stats.total + stats.free + stats.buffers + stats.cached +
                  stats.swap_free,
              0);
    for (int call = 0; call < 4; ++call) {
      stats = MemoryStats{7, 7, 7, 7, 7};
      // A limit one second back makes each call report; four calls against the limit of three give
      // three lines.
      EXPECT_FALSE(GetMemoryStats(&stats, limit_in(-1)));
      EXPECT_EQ(stats.total, 0);
    }
  });
  EXPECT_THAT(lines, SizeIs(3));
  EXPECT_THAT(lines,
              Each(IsStubLine("GetMemoryStats\\(\\): OS not supported")));
}

TEST(SysinfoTest, TotalPhysicalMemoryIsTheMachines) {
  struct sysinfo figures;
  ASSERT_EQ(sysinfo(&figures), 0);
  // The product is taken in 64 bits, so totalram times mem_unit is computed in the same width as
  // the returned figure.
  const std::uint64_t expected =
      static_cast<std::uint64_t>(figures.totalram) * figures.mem_unit;
  EXPECT_EQ(TotalPhysicalMemory(), expected);
  // A second call returns the cached figure and must match too.
  EXPECT_EQ(TotalPhysicalMemory(), expected);
}

TEST(SysinfoTest, FindsThisProcess) {
  const auto self = static_cast<std::uint32_t>(getpid());
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  ASSERT_TRUE(ProcessExists(self, &entry));
  EXPECT_EQ(entry.th32ProcessID, self);
  EXPECT_EQ(ParentProcessId(self), static_cast<std::uint32_t>(getppid()));
  EXPECT_EQ(ProcessName(self), SelfName());
}

TEST(SysinfoTest, UnusedProcessIdsHaveNoParentAndNoName) {
  // Both ids are expected to be unused, so each query reports no process.
  for (const std::uint32_t pid : {0u, 0x7FFFFFF0u}) {
    SCOPED_TRACE(pid);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    EXPECT_FALSE(ProcessExists(pid, &entry));
    EXPECT_EQ(ParentProcessId(pid), 0u);
    EXPECT_EQ(ProcessName(pid), "");
  }
}

TEST(SysinfoTest, UptimeCountsFromTheLastRecord) {
  // Re-records the start, so the uptime below counts from this point, not from load.
  RecordProcessStartTime();
  const absl::Time start = ProcessStartTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::int64_t uptime = UptimeMilliseconds();
  EXPECT_GE(uptime, 20);
  // The uptime was read before this Now, so it cannot exceed the time since `start` measured here.
  EXPECT_LE(uptime, absl::ToInt64Milliseconds(absl::Now() - start));
}

// Run in a fresh process, where nothing has recorded the start time.
TEST(SysinfoFreshProcess, DISABLED_PrintsTheStartTimeFromTheLoad) {
  const absl::Time start = ProcessStartTime();
  // Prints fixed words rather than the values, so the parent can match the output exactly.
  std::printf(
      "start %s uptime %s\n",
      start > absl::UnixEpoch() && start <= absl::Now() ? "set" : "unset",
      UptimeMilliseconds() >= 0 ? "counted" : "negative");
}

TEST(SysinfoTest, TheStartTimeIsRecordedAtLoad) {
  const testing::ChildResult child =
      testing::RunTestsInChild("", "SysinfoFreshProcess.*");
  EXPECT_EQ(child.exit_code, 0);
  EXPECT_THAT(child.output, HasSubstr("start set uptime counted\n"));
}

}  // namespace
}  // namespace base
