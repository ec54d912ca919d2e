/*
 * Checks that abseil's internal log lines, whether routed through abseil's registered hook or
 * passed straight to AbseilInternalLog, reach a recording sink as messages with a normalised
 * severity and their own location. It also checks that a FATAL line never returns: not when
 * fail-on-fatal is off, not when minloglevel drops it, and not when it is raised from inside a
 * sink's delivery.
 */
#include "base/abseil_internal_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "absl/base/internal/raw_logging.h"
#include "absl/flags/flag.h"
#include "base/log_message.h"
#include "base/log_sink.h"
#include "base/logging_flags.h"
#include "base/testing/recording_log_sink.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(AbseilInternalLogTest, AbseilsInternalLinesBecomeMessages) {
  testing::ScopedRecordingLogSink sink;
  CaptureStderr();
  // Goes through abseil's internal log function, so the recorded location is this test file.
  ABSL_INTERNAL_LOG(WARNING, "from abseil");
  // An out-of-range severity of 9 is expected to come out as ERROR.
  AbseilInternalLog(9, "dir/abseil.cc", 12, "clamped");
  GetCapturedStderr();
  const auto entries = sink.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].severity, WARNING);
  EXPECT_THAT(entries[0].text,
              MatchesRegex("W.* abseil_internal_log_test\\.cc:[0-9]+\\] "
                           "from abseil"));
  EXPECT_EQ(entries[1].severity, ERROR);
  EXPECT_THAT(entries[1].text, MatchesRegex("E.* abseil\\.cc:12\\] clamped"));
}

// A sink that logs a FATAL line of abseil's from inside a delivery.
class FatalInsideDeliverySink : public LogSink {
 public:
  void Send(const LogMessageData&) override {
    AbseilInternalLog(3, "abseil.cc", 1, "fatal inside");
  }
};

TEST(AbseilInternalLogDeathTest, FatalLinesNeverReturn) {
  EXPECT_DEATH(AbseilInternalLog(3, "abseil.cc", 5, "fatal"),
               "abseil\\.cc:5\\] fatal\n\\*\\*\\* Check failure stack trace");
  // Even with fail-on-fatal off, the process ends once the line is written, so "returned" never
  // reaches stderr.
  EXPECT_DEATH(
      {
        SetFailOnFatal(false);
        AbseilInternalLog(3, "abseil.cc", 5, "switch off");
        std::fputs("returned\n", stderr);
      },
      "switch off\n$");
  // With minloglevel at 4 the line is dropped and nothing is printed, yet the process still ends.
  EXPECT_DEATH(
      {
        absl::SetFlag(&FLAGS_minloglevel, 4);
        AbseilInternalLog(3, "abseil.cc", 5, "dropped");
        std::fputs("returned\n", stderr);
      },
      "^$");
  // The fatal line raised inside Send ends the process before "outer" is printed.
  EXPECT_DEATH(
      {
        FatalInsideDeliverySink sink;
        LogMessage("x.cc", 1, INFO).SendOnlyTo(&sink) << "outer";
        std::fputs("returned\n", stderr);
      },
      "^fatal inside$");
}

}  // namespace
}  // namespace base
