/*
 * Tests both soft-check macros against a log capture: a failed check reports its identifier before
 * logging the quoted condition at its own site, evaluates the condition once and carries on; a
 * holding check leaves no trace; a file's level drops only the line; a delegate that asks makes
 * the check trap.
 */
#include "client/common/soft_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/base/instrumentation_provider.h"
#include "client/base/logger.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/common/metrics_delegate.h"
#include "client/common/testing/recording_metrics_delegate.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Its top bit is set, so that a report that went through a signed type
// would show.
constexpr std::uint32_t kCheckId = 0x80000001;

// Notes, with each identifier, how many log lines were out when it came.
class OrderRecordingMetricsDelegate : public MetricsDelegate {
 public:
  struct Report {
    std::uint32_t id;
    std::size_t lines_before;
    bool operator==(const Report& other) const {
      return id == other.id && lines_before == other.lines_before;
    }
  };

  explicit OrderRecordingMetricsDelegate(const ScopedLogCapture* log)
      : log_(log) {}

  void RecordAssertionId(std::uint32_t id) override {
    reports_.push_back({id, log_->entries().size()});
  }

  const std::vector<Report>& reports() const { return reports_; }

 private:
  const ScopedLogCapture* const log_;
  std::vector<Report> reports_;
};

class SoftCheckTest : public ::testing::Test {
 protected:
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
};

TEST_F(SoftCheckTest, FailedCheckReportsThenLogsAtItsOwnSiteAndGoesOn) {
  OrderRecordingMetricsDelegate metrics(&log_);
  int evaluations = 0;
  // Counts its calls, so the test can see the condition evaluated once even though it fails.
  const auto http_code = [&evaluations] {
    ++evaluations;
    return 0;
  };
  bool went_on = false;

  // http_code() returns 0, so 0 > 0 is false and the check fails; the next statement still runs.
  PELKO_SOFT_CHECK(&metrics, http_code() > 0, kCheckId);
  went_on = true;

  EXPECT_EQ(evaluations, 1);
  EXPECT_TRUE(went_on);
  // The identifier arrives before the line, and arrives unsigned.
  EXPECT_THAT(
      metrics.reports(),
      ElementsAre(OrderRecordingMetricsDelegate::Report{2147483649u, 0}));
  const auto entries = log_.entries();
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].level, LogLevel::ERROR);
  EXPECT_EQ(entries[0].text, "Assertion failed: http_code() > 0");
  // The location is the test's own file and function, not the header's, because the macro expands
  // in place with __FILE__.
  EXPECT_STREQ(entries[0].location.file_name, "soft_check_test.cc");
  EXPECT_STREQ(entries[0].location.function_name, "TestBody");
}

TEST_F(SoftCheckTest, HoldingConditionIsEvaluatedOnceAndLeavesNoTrace) {
  RecordingMetricsDelegate metrics;
  int evaluations = 0;

  // The increment runs once and yields 1, so the check holds.
  PELKO_SOFT_CHECK(&metrics, ++evaluations == 1, kCheckId);

  EXPECT_EQ(evaluations, 1);
  EXPECT_THAT(metrics.ids(), IsEmpty());
  EXPECT_THAT(log_.entries(), IsEmpty());
}

TEST_F(SoftCheckTest, FileLevelAboveErrorSkipsOnlyTheLine) {
  // NONE for this file ranks above ERROR, so the line is dropped while the identifier still
  // reaches the delegate.
  ASSERT_TRUE(SetLogLevel("soft_check_test", LogLevel::NONE));
  RecordingMetricsDelegate metrics;

  PELKO_SOFT_CHECK(&metrics, false, kCheckId);

  EXPECT_THAT(metrics.ids(), ElementsAre(kCheckId));
  EXPECT_THAT(log_.entries(), IsEmpty());
  ClearLogLevel("soft_check_test");
}

TEST_F(SoftCheckTest, CheckInAnotherFileLogsAsThatFileAtItsLevel) {
  RecordingMetricsDelegate metrics;
  // The first check logs under split_origin.cc at its default level; the second runs after that
  // name is set to NONE, so it reports but logs nothing, hence two ids and one entry.
  PELKO_SOFT_CHECK_IN_FILE("split_origin.cc", &metrics, false, kCheckId);
  ASSERT_TRUE(SetLogLevel("split_origin", LogLevel::NONE));
  PELKO_SOFT_CHECK_IN_FILE("split_origin.cc", &metrics, 1 < 0, kCheckId);
  ClearLogLevel("split_origin");

  EXPECT_THAT(metrics.ids(), ElementsAre(kCheckId, kCheckId));
  const auto entries = log_.entries();
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].text, "Assertion failed: false");
  EXPECT_STREQ(entries[0].location.file_name, "split_origin.cc");
  EXPECT_STREQ(entries[0].location.function_name, "TestBody");
}

// A macro inside the condition shows the quoted text is taken before expansion: the line reads
// PELKO_TEST_LIMIT, not 3.
#define PELKO_TEST_LIMIT 3

TEST_F(SoftCheckTest, LineQuotesTheConditionAsWritten) {
  RecordingMetricsDelegate metrics;
  const int value = 5;
  PELKO_SOFT_CHECK(&metrics, value < PELKO_TEST_LIMIT, kCheckId);
  PELKO_SOFT_CHECK_IN_FILE("split_origin.cc", &metrics,
                           value < PELKO_TEST_LIMIT, kCheckId);
  EXPECT_THAT(log_.texts(),
              ElementsAre("Assertion failed: value < PELKO_TEST_LIMIT",
                          "Assertion failed: value < PELKO_TEST_LIMIT"));
}

#undef PELKO_TEST_LIMIT

TEST_F(SoftCheckTest, PlainDelegateIgnoresTheReportAndTheLineStillComes) {
  // The plain base delegate asks for no break, so the failed check just logs and returns.
  MetricsDelegate metrics;
  EXPECT_FALSE(metrics.break_on_assertion());

  PELKO_SOFT_CHECK(&metrics, false, kCheckId);

  EXPECT_THAT(log_.texts(), ElementsAre("Assertion failed: false"));
}

// A host that asks failed checks to stop in the debugger.
class BreakingMetricsDelegate : public MetricsDelegate {
 public:
  // Setting the base's break_on_assertion_ makes a failed check call DebugBreak.
  BreakingMetricsDelegate() { break_on_assertion_ = true; }
};

TEST(SoftCheckDeathTest, BreaksAfterTheLineWhenTheDelegateAsks) {
  // The threadsafe style re-runs the test binary for the death test instead of forking the current
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child must die by SIGTRAP after writing the line, which shows the log comes before the
  // break.
  EXPECT_EXIT(
      {
        BreakingMetricsDelegate metrics;
        PELKO_SOFT_CHECK(&metrics, false, kCheckId);
      },
      ::testing::KilledBySignal(SIGTRAP), "Assertion failed: false");
}

}  // namespace
}  // namespace pelko
