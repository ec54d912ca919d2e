/*
 * Checks the subscription delegate against a table of cases. Each case feeds in a response code, a
 * body and a transport status through the base class's entry points. The test then compares the
 * single completion status, the logged lines, the network delegate's calls and the recorded check
 * ids. A second test reads the request body out in blocks.
 */
#include "invalidations/wempe_subscription_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/check_ids.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One row of the table: what arrives from the transport, and what each recorder must hold
// afterwards.
struct ReplyCase {
  Status transport_status;
  std::optional<int> http_code;  // none: no code arrived
  std::string body;
  Status status;                   // what the completion receives
  std::vector<std::string> lines;  // ERROR lines, in order
  std::vector<std::string> network_calls;
};

// Names a case in test output as transport status, code (-1 when none) and body.
void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << c.transport_status << "/" << c.http_code.value_or(-1) << "/" << c.body;
}

class WempeSubscriptionDelegateTest : public testing::TestWithParam<ReplyCase> {
 protected:
  // Captured without a level argument; the cases expect only the delegate's error lines, the
  // mapping's unexpected-code line and the soft check's assertion text.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  // Stands for the push channel.
  const std::shared_ptr<int> channel_ = std::make_shared<int>();
  RecordingMetricsDelegate metrics_;
  RecordingNetworkDelegate network_;
};

TEST_P(WempeSubscriptionDelegateTest, TurnsTheReplyIntoOneStatus) {
  const ReplyCase& reply = GetParam();
  std::vector<Status> completions;
  // Built from the number 9 so that the expected network calls can show the delegate passes its
  // type through unchanged.
  WempeSubscriptionDelegate delegate(
      channel_, &network_, &metrics_, "{}",
      static_cast<WtpImplementationType>(9),
      [&completions](Status status) { completions.push_back(status); });

  // With no code reported, the case with std::nullopt shows that the mapping receives 0 from the
  // base class.
  if (reply.http_code) delegate.OnResponseCodeReceived(*reply.http_code);
  // An empty body sends no chunk at all, as a reply with no data would.
  if (!reply.body.empty()) {
    delegate.OnResponseDataChunkReceived(ChunkedBuffer(Buffer(
        reply.body.data(), static_cast<std::int64_t>(reply.body.size()))));
  }
  delegate.OnResponseComplete(reply.transport_status);

  EXPECT_THAT(completions, ElementsAre(reply.status));
  EXPECT_THAT(log_.texts(), ElementsAreArray(reply.lines));
  EXPECT_THAT(network_.calls(), ElementsAreArray(reply.network_calls));
  const std::vector<std::uint32_t> no_ids;
  const std::vector<std::uint32_t> code_check = {
      check_ids::sparrine_http_status::kHttpCodePositive};
  // Only a successful transport with no code trips the positive-code check. Codes such as 204 or
  // 400 are positive, and a transport failure returns before the mapping runs.
  EXPECT_EQ(metrics_.ids(),
            reply.transport_status == haldo::ds::SUCCESS && !reply.http_code
                ? code_check
                : no_ids);
}

// Prefixes of the expected lines. The failure line ends with a space and then the body, so an
// empty body leaves a trailing space, as in "204 ".
constexpr char kFailed[] = "Wempe subscription failed with error code ";
constexpr char kUnparsed[] = "Failed to parse Wempe subscription json: ";
constexpr char kUnexpected[] =
    "Sparrine WempeSubscriptionDelegate got unexpected response code ";

// The cases walk the mapping. A 200 with JSON is SUCCESS, even with a trailing comment that the
// parser accepts. A 200 with an empty or non-JSON body is INVALID_ARGUMENT, and so is 400. Codes
// 401 and 404 give AUTH_ERROR, while 429 and 204 give TEMPORARILY_UNAVAILABLE. A missing code is
// treated as 0, and a transport failure is passed on unchanged.
INSTANTIATE_TEST_SUITE_P(
    Replies, WempeSubscriptionDelegateTest,
    testing::Values(
        ReplyCase{haldo::ds::SUCCESS, 200, "{}", haldo::ds::SUCCESS, {}, {}},
        ReplyCase{haldo::ds::SUCCESS,
                  200,
                  R"({"name": "topics/x"} // done)",
                  haldo::ds::SUCCESS,
                  {},
                  {}},
        ReplyCase{haldo::ds::SUCCESS,
                  200,
                  "",
                  haldo::ds::INVALID_ARGUMENT,
                  {kUnparsed},
                  {}},
        ReplyCase{haldo::ds::SUCCESS,
                  200,
                  "<html>",
                  haldo::ds::INVALID_ARGUMENT,
                  {std::string(kUnparsed) + "<html>"},
                  {}},
        ReplyCase{
            haldo::ds::SUCCESS,
            204,
            "",
            haldo::ds::TEMPORARILY_UNAVAILABLE,
            {std::string(kUnexpected) + "204", std::string(kFailed) + "204 "},
            {"RecordSparrineHttpError(9, 204)"}},
        ReplyCase{haldo::ds::SUCCESS,
                  400,
                  "bad",
                  haldo::ds::INVALID_ARGUMENT,
                  {std::string(kFailed) + "400 bad"},
                  {"RecordSparrineHttpError(9, 400)"}},
        ReplyCase{haldo::ds::SUCCESS,
                  401,
                  "{}",
                  haldo::ds::AUTH_ERROR,
                  {std::string(kFailed) + "401 {}"},
                  {"RecordSparrineHttpError(9, 401)"}},
        ReplyCase{haldo::ds::SUCCESS,
                  404,
                  "",
                  haldo::ds::AUTH_ERROR,
                  {std::string(kFailed) + "404 "},
                  {"RecordSparrineHttpError(9, 404)"}},
        ReplyCase{haldo::ds::SUCCESS,
                  429,
                  "slow",
                  haldo::ds::TEMPORARILY_UNAVAILABLE,
                  {std::string(kFailed) + "429 slow"},
                  {"RecordSparrineHttpError(9, 429)"}},
        ReplyCase{haldo::ds::SUCCESS,
                  std::nullopt,
                  "",
                  haldo::ds::TEMPORARILY_UNAVAILABLE,
                  {"Assertion failed: http_code > 0",
                   std::string(kUnexpected) + "0", std::string(kFailed) + "0 "},
                  {"RecordSparrineHttpError(9, 0)"}},
        // A transport failure is passed on as it is; the code is not mapped.
        ReplyCase{haldo::ds::CANCELLED,
                  std::nullopt,
                  "",
                  haldo::ds::CANCELLED,
                  {},
                  {}},
        ReplyCase{haldo::ds::NETWORK_TRANSPORT_ERROR,
                  500,
                  "partial",
                  haldo::ds::NETWORK_TRANSPORT_ERROR,
                  {},
                  {}}));

// The body goes out through OnRequestDataRequested. A 16-byte block takes all 10 bytes at once,
// the next request returns 0 to end the body, and no check id is recorded.
TEST(WempeSubscriptionDelegateRequestTest, ServesItsBody) {
  RecordingNetworkDelegate network;
  RecordingMetricsDelegate metrics;
  const auto channel = std::make_shared<int>();
  WempeSubscriptionDelegate delegate(channel, &network, &metrics, "{'a': 'b'}",
                                     KMQ_STREAM, [](Status) {});
  char block[16];
  ASSERT_EQ(delegate.OnRequestDataRequested(block, sizeof(block)), 10u);
  EXPECT_EQ(std::string(block, 10), "{'a': 'b'}");
  EXPECT_EQ(delegate.OnRequestDataRequested(block, sizeof(block)), 0u);
  EXPECT_THAT(metrics.ids(), IsEmpty());
}

}  // namespace
}  // namespace pelko::invalidations::internal
