/*
 * Checks the argument record within one process, where only the first RecordArgv counts. The test
 * before recording must therefore run before the one that records. The last test checks the
 * short-name rule on fixed names.
 */
#include "base/program_args.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "absl/flags/internal/program_name.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StrEq;

// One binary, one recording: the tests run in this order.
TEST(ProgramArgsTest, BeforeRecording) {
  EXPECT_FALSE(ArgvRecorded());
  EXPECT_THAT(GetArgvZero(), StrEq("UNKNOWN"));
  EXPECT_THAT(GetInvocationShortName(), StrEq("UNKNOWN"));
  EXPECT_EQ(GetArgvText(), "");
  EXPECT_EQ(GetArgvChecksum(), 0u);
  EXPECT_THAT(GetArgvList(), IsEmpty());
}

TEST(ProgramArgsTest, RecordsOnceAndKeepsIt) {
  char arg0[] = "C:\\dir\\prog.exe";
  char arg1[] = "--v=1";
  // A byte above 0x7F checks that the checksum adds it as unsigned.
  char arg2[] = "x\xff";
  char* argv[] = {arg0, arg1, arg2};
  RecordArgv(3, argv);
  // Changing the caller's argv afterwards must not show in the record.
  arg0[0] = 'D';  // the record holds copies

  char other[] = "other";
  char* other_argv[] = {other};
  // This second recording must be ignored.
  RecordArgv(1, other_argv);

  EXPECT_TRUE(ArgvRecorded());
  EXPECT_THAT(GetArgvZero(), StrEq("C:\\dir\\prog.exe"));
  EXPECT_THAT(GetInvocationName(), StrEq("C:\\dir\\prog.exe"));
  EXPECT_THAT(GetInvocationShortName(), StrEq("prog.exe"));
  const std::string joined = "C:\\dir\\prog.exe --v=1 x\xff";
  EXPECT_EQ(GetArgvText(), joined);
  EXPECT_THAT(GetArgvList(),
              ElementsAre("C:\\dir\\prog.exe", "--v=1", "x\xff"));
  std::uint32_t sum = 0;
  for (const char c : joined) sum += static_cast<unsigned char>(c);
  EXPECT_EQ(GetArgvChecksum(), sum);
  EXPECT_EQ(absl::flags_internal::ProgramInvocationName(), "C:\\dir\\prog.exe");
}

TEST(ProgramArgsTest, ShortNamePrefersTheLastSlash) {
  const struct {
    const char* name;
    const char* short_name;
  } kCases[] = {
      {"a/b\\c", "b\\c"}, {"a\\b\\c", "c"}, {"/usr/bin/x", "x"},
      {"plain", "plain"}, {"dir/", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(ShortNameOf(c.name), StrEq(c.short_name)) << c.name;
  }
}

}  // namespace
}  // namespace base
