/*
 * Tests GetAndRecordStatusFromSparrineHttpCode, which turns an HTTP code from a push transport
 * into a status. Every tested code other than 200 is reported to the network delegate together
 * with the transport type, and the codes the table marks unexpected also produce an error line.
 * The fixture's network delegate records, at each report, how many failed checks and log lines
 * already exist. Tests use those counts to fix the order of the "http_code > 0" check, its line,
 * the report and the unexpected-code line. Parameterised cases cover the mapping table and codes
 * below one, and single tests cover 200, the reported type and the request kind in the line.
 */
#include "invalidations/wtp_http_status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "client/base/testing/scoped_log_capture.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/check_ids.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The id that metrics_ records when a code of zero or below fails the "http_code > 0" assertion.
constexpr std::uint32_t kHttpCodePositive =
    check_ids::sparrine_http_status::kHttpCodePositive;

// Notes, at each error report, how many checks had failed and how many lines
// had been logged, which fixes the report's place among them.
class OrderNotingNetworkDelegate : public RecordingNetworkDelegate {
 public:
  // Neither pointer is owned. The fixture declares log_ and metrics_ before network_, so both are
  // built first and destroyed last.
  OrderNotingNetworkDelegate(const RecordingMetricsDelegate* metrics,
                             const ScopedLogCapture* log)
      : metrics_(metrics), log_(log) {}

  void RecordSparrineHttpError(WtpImplementationType type,
                               std::int32_t http_code) override {
    // The counts are taken before forwarding, so they cover only what happened before this report.
    // If several reports arrive, only the last one's counts remain.
    checks_before_report_ = metrics_->ids().size();
    lines_before_report_ = log_->entries().size();
    RecordingNetworkDelegate::RecordSparrineHttpError(type, http_code);
  }

  size_t checks_before_report() const { return checks_before_report_; }
  size_t lines_before_report() const { return lines_before_report_; }

 private:
  const RecordingMetricsDelegate* const metrics_;
  const ScopedLogCapture* const log_;
  // This stays zero until a report arrives, so a zero is meaningful only in tests that also expect
  // a report.
  size_t checks_before_report_ = 0;
  size_t lines_before_report_ = 0;
};

class SparrineHttpStatusTest : public testing::Test {
 protected:
  // Every call uses the request kind "Connect", and the default type shows up as 1 in the recorded
  // report.
  Status Map(int http_code, WtpImplementationType type = KMQ_STREAM) {
    return GetAndRecordStatusFromSparrineHttpCode("Connect", type, http_code,
                                                  &network_, &metrics_);
  }

  // It captures from construction, and it outlives network_, which reads it at each report.
  const ScopedLogCapture log_;
  RecordingMetricsDelegate metrics_;
  // The brace initialiser relies on metrics_ and log_ being declared above, so both already exist.
  OrderNotingNetworkDelegate network_{&metrics_, &log_};
};

// One row of the mapping table: the code, the status it must give, and whether an error line must
// follow.
struct CodeCase {
  int http_code;
  Status status;
  bool unexpected;  // logged as an unexpected code
};

// Failure messages name a case by its code and not by a byte dump of the struct.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.http_code; }

class SparrineHttpCodeTest : public SparrineHttpStatusTest,
                             public testing::WithParamInterface<CodeCase> {};

TEST_P(SparrineHttpCodeTest, MapsAndReportsTheCode) {
  const CodeCase& c = GetParam();
  // KMQ_CONNECTION is passed so that the report below carries the type as 2.
  EXPECT_EQ(Map(c.http_code, KMQ_CONNECTION), c.status);
  // Each code in the table is reported exactly once, whether or not it is expected.
  EXPECT_THAT(network_.calls(), ElementsAre("RecordSparrineHttpError(2, " +
                                            std::to_string(c.http_code) + ")"));
  // No code of one or above fails a check.
  EXPECT_THAT(metrics_.ids(), IsEmpty());
  if (c.unexpected) {
    // The line is the push channel's: the level of the file "wtp" governs
    // it.
    EXPECT_THAT(log_.texts(),
                ElementsAre(AllOf(
                    HasSubstr(" wtp.cc:"),
                    EndsWith("GetAndRecordStatusFromSparrineHttpCode Sparrine "
                             "Connect got unexpected response code " +
                             std::to_string(c.http_code)))));
    // The entry carries its level separately from its text, and an unexpected code is logged at
    // ERROR.
    EXPECT_EQ(log_.entries()[0].level, LogLevel::ERROR);
    // At the moment of the report no line had been logged yet, so the unexpected-code line is
    // written after the report.
    EXPECT_EQ(network_.lines_before_report(), 0u);
  } else {
    EXPECT_THAT(log_.texts(), IsEmpty());
  }
}

// The 400 code gives INVALID_ARGUMENT, and 401, 403 and 499 give AUTH_ERROR. The 429 code gives
// TEMPORARILY_UNAVAILABLE without a line. Every other listed code gives TEMPORARILY_UNAVAILABLE
// with a line, and those are 1, 2xx codes other than 200, 399 and the 5xx codes.
INSTANTIATE_TEST_SUITE_P(
    Codes, SparrineHttpCodeTest,
    testing::Values(CodeCase{400, haldo::ds::INVALID_ARGUMENT, false},
                    CodeCase{401, haldo::ds::AUTH_ERROR, false},
                    CodeCase{403, haldo::ds::AUTH_ERROR, false},
                    CodeCase{499, haldo::ds::AUTH_ERROR, false},
                    CodeCase{429, haldo::ds::TEMPORARILY_UNAVAILABLE, false},
                    CodeCase{1, haldo::ds::TEMPORARILY_UNAVAILABLE, true},
                    CodeCase{199, haldo::ds::TEMPORARILY_UNAVAILABLE, true},
                    CodeCase{201, haldo::ds::TEMPORARILY_UNAVAILABLE, true},
                    CodeCase{204, haldo::ds::TEMPORARILY_UNAVAILABLE, true},
                    CodeCase{399, haldo::ds::TEMPORARILY_UNAVAILABLE, true},
                    CodeCase{500, haldo::ds::TEMPORARILY_UNAVAILABLE, true},
                    CodeCase{503, haldo::ds::TEMPORARILY_UNAVAILABLE, true}));

// Of the codes tested, 200 alone maps to SUCCESS and leaves no report, failed check or line.
TEST_F(SparrineHttpStatusTest, OkIsSuccessWithoutReport) {
  EXPECT_EQ(Map(200), haldo::ds::SUCCESS);
  EXPECT_THAT(network_.calls(), IsEmpty());
  EXPECT_THAT(metrics_.ids(), IsEmpty());
  EXPECT_THAT(log_.texts(), IsEmpty());
}

class SparrineHttpCodeBelowOneTest : public SparrineHttpStatusTest,
                                     public testing::WithParamInterface<int> {};

// For 0 and -1 the mapping still gives TEMPORARILY_UNAVAILABLE, after a failed check.
TEST_P(SparrineHttpCodeBelowOneTest, FailsTheCheckBeforeTheReport) {
  const int http_code = GetParam();
  // The request kind "Ack" and KMQ_STREAM are passed directly, so the report carries type 1 and
  // the line names "Ack".
  EXPECT_EQ(GetAndRecordStatusFromSparrineHttpCode("Ack", KMQ_STREAM, http_code,
                                                   &network_, &metrics_),
            haldo::ds::TEMPORARILY_UNAVAILABLE);

  // The failed assertion is recorded once, under its check id.
  EXPECT_THAT(metrics_.ids(), ElementsAre(kHttpCodePositive));
  EXPECT_THAT(network_.calls(), ElementsAre("RecordSparrineHttpError(1, " +
                                            std::to_string(http_code) + ")"));
  // The assertion line comes first and the unexpected-code line second.
  EXPECT_THAT(
      log_.texts(),
      ElementsAre(EndsWith("Assertion failed: http_code > 0"),
                  EndsWith("Sparrine Ack got unexpected response code " +
                           std::to_string(http_code))));
  // The check and its line come before the report.
  EXPECT_EQ(network_.checks_before_report(), 1u);
  // One line existed at the report, the assertion's line, so the unexpected-code line follows the
  // report here just as it does for the table's codes.
  EXPECT_EQ(network_.lines_before_report(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Codes, SparrineHttpCodeBelowOneTest,
                         testing::Values(0, -1));

// The type reaches the report as its plain number, even for a value that no enumerator names: 7
// gives 7 and the unknown type gives 0.
TEST_F(SparrineHttpStatusTest, ReportsTheTypeAsGiven) {
  Map(503, static_cast<WtpImplementationType>(7));
  Map(503, UNKNOWN_WTP_IMPLEMENTATION_TYPE);
  EXPECT_THAT(network_.calls(), ElementsAre("RecordSparrineHttpError(7, 503)",
                                            "RecordSparrineHttpError(0, 503)"));
}

// The request kind is copied into the line verbatim, and 302 counts as unexpected.
TEST_F(SparrineHttpStatusTest, NamesTheRequestKindInTheLine) {
  GetAndRecordStatusFromSparrineHttpCode("WempeSubscriptionDelegate",
                                         KMQ_STREAM, 302, &network_, &metrics_);
  EXPECT_THAT(log_.texts(),
              ElementsAre(HasSubstr("Sparrine WempeSubscriptionDelegate got "
                                    "unexpected response code 302")));
}

}  // namespace
}  // namespace pelko::invalidations::internal
