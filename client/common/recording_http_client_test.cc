/*
 * Tests RecordingHttpClient by the events a logging delegate receives: each Execute is recorded
 * with its context, the test drives the response code, headers, chunks, flush and completion one
 * at a time, completion happens once and destroys the delegate, a cancelled request gets only a
 * CANCELLED completion, and a completion may execute further requests.
 */
#include "client/common/testing/recording_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/chunked_buffer.h"
#include "client/common/http_delegate.h"
#include "client/common/request_context.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Serves `body` and writes every event it receives to `events`.
class LoggingDelegate : public HttpDelegate {
 public:
  // Writes to `events` even from its destructor, so the vector must outlive the client that owns
  // the delegate.
  LoggingDelegate(std::vector<std::string>* events, std::string body = "")
      : events_(events), body_(std::move(body)) {}
  ~LoggingDelegate() override { events_->push_back("destroyed"); }

  // Serves min(size, bytes left) of body_. For a 10-byte body read in blocks of 4 the counts go 4,
  // 4, 2, then 0 once sent_ reaches the end.
  std::uint64_t OnRequestDataRequested(char* buffer,
                                       std::uint64_t size) override {
    const std::uint64_t count =
        std::min<std::uint64_t>(size, body_.size() - sent_);
    std::memcpy(buffer, body_.data() + sent_, count);
    sent_ += count;
    events_->push_back(absl::StrCat("data ", count));
    return count;
  }
  // Answers synchronously through the same code, so both body interfaces log identical events.
  void OnRequestDataRequestedAsync(
      char* buffer, std::uint64_t size,
      std::function<void(std::uint64_t)> callback) override {
    callback(OnRequestDataRequested(buffer, size));
  }
  void OnResponseCodeReceived(int http_code) override {
    events_->push_back(absl::StrCat("code ", http_code));
  }
  void OnResponseHeaderReceived(std::string key, std::string value) override {
    events_->push_back(absl::StrCat("header ", key, ": ", value));
  }
  void OnResponseDataChunkReceived(ChunkedBuffer buffer) override {
    Buffer joined;
    buffer.AppendTo(&joined);
    events_->push_back(
        absl::StrCat("chunk ", std::string(joined.data(), joined.size())));
  }
  void FlushReceivedDataChunksAsync(std::function<void()> callback) override {
    events_->push_back("flush");
    callback();
  }
  // StrCat writes the status as its number, so expected texts such as "complete 86" depend on the
  // enum's numbering.
  void OnResponseComplete(haldo::ds::Status transport_status) override {
    events_->push_back(absl::StrCat("complete ", transport_status));
    // Lets a test run code inside the completion, such as executing more requests.
    if (on_complete) on_complete();
  }
  bool IsOnline() override { return true; }

  std::function<void()> on_complete;

 private:
  std::vector<std::string>* const events_;
  const std::string body_;
  std::uint64_t sent_ = 0;
};

TEST(RecordingHttpClientTest, DeliversReportsInOrderAndNothingAfterCompletion) {
  std::vector<std::string> events;  // outlives the delegates
  RecordingHttpClient client;
  RequestContext context;
  context.url = "https://example.test/connect";
  client.Execute(context, std::make_unique<LoggingDelegate>(&events));

  ASSERT_EQ(client.size(), 1u);
  EXPECT_EQ(client.request(0).context.url, "https://example.test/connect");
  EXPECT_EQ(client.ReadBody(0), "");  // no body flag: no body operation
  EXPECT_TRUE(client.ReportResponseCode(0, 200));
  EXPECT_TRUE(client.ReportHeader(0, "Content-Type", "application/json"));
  EXPECT_TRUE(client.ReportDataChunk(0, "{}"));
  EXPECT_TRUE(client.Flush(0));
  EXPECT_TRUE(client.Complete(0, haldo::ds::TIMEOUT_EXCEEDED));
  // Once completed, the request takes no more reports: these calls return false and the events
  // list shows nothing reached the delegate.
  EXPECT_FALSE(client.ReportDataChunk(0, "late"));
  EXPECT_FALSE(client.Complete(0, haldo::ds::SUCCESS));

  EXPECT_THAT(events,
              ElementsAre("code 200", "header Content-Type: application/json",
                          "chunk {}", "flush", "complete 86", "destroyed"));
  EXPECT_EQ(client.request(0).completion, haldo::ds::TIMEOUT_EXCEEDED);
  EXPECT_FALSE(client.request(0).cancelled);
}

TEST(RecordingHttpClientTest, ReadsTheBodyInBlocksUntilZero) {
  for (const bool async : {false, true}) {
    SCOPED_TRACE(async ? "async reader" : "data sender");
    std::vector<std::string> events;  // outlives the delegates
    RecordingHttpClient client;
    RequestContext context;
    context.has_body_data_sender = !async;
    context.has_async_data_reader = async;
    client.Execute(context,
                   std::make_unique<LoggingDelegate>(&events, "0123456789"));

    // Reading stops only after the delegate returns 0, which is why a fourth block of 0 is logged.
    EXPECT_EQ(client.ReadBody(0, 4), "0123456789");
    EXPECT_THAT(events, ElementsAre("data 4", "data 4", "data 2", "data 0"));
  }
}

TEST(RecordingHttpClientTest, CancelledRequestIsCompletedWithCancelledOnly) {
  std::vector<std::string> events;  // outlives the delegates
  RecordingHttpClient client;
  auto delegate = std::make_unique<LoggingDelegate>(&events);
  // Taken before the delegate is moved into the client, since the test keeps no handle to the
  // delegate afterwards.
  const auto should_cancel = delegate->should_cancel_request();
  client.Execute(RequestContext(), std::move(delegate));
  client.ReportResponseCode(0, 200);

  // With the flag set, neither the chunk nor SUCCESS is delivered: both calls return false, and
  // the delegate gets one CANCELLED completion before it is destroyed.
  should_cancel->exchange(true);
  EXPECT_FALSE(client.ReportDataChunk(0, "dropped"));
  EXPECT_FALSE(client.Complete(0, haldo::ds::SUCCESS));

  EXPECT_THAT(events, ElementsAre("code 200", "complete 8", "destroyed"));
  EXPECT_EQ(client.request(0).completion, haldo::ds::CANCELLED);
  EXPECT_TRUE(client.request(0).cancelled);
}

TEST(RecordingHttpClientTest, CompletesCancelledRequestsWhenAsked) {
  std::vector<std::string> connect_events;
  std::vector<std::string> ack_events;
  RecordingHttpClient client;
  auto connect = std::make_unique<LoggingDelegate>(&connect_events);
  connect->should_cancel_request()->exchange(true);
  client.Execute(RequestContext(), std::move(connect));
  client.Execute(RequestContext(),
                 std::make_unique<LoggingDelegate>(&ack_events));

  // Only the connect request's flag is set, so only it is completed; the other delegate receives
  // nothing, and a second sweep finds none.
  EXPECT_EQ(client.CompleteCancelled(), 1u);

  EXPECT_THAT(connect_events, ElementsAre("complete 8", "destroyed"));
  EXPECT_THAT(ack_events, IsEmpty());
  EXPECT_EQ(client.CompleteCancelled(), 0u);
}

TEST(RecordingHttpClientTest, CompletionMayExecuteTheNextRequest) {
  std::vector<std::string> events;  // outlives the delegates
  RecordingHttpClient client;
  auto first = std::make_unique<LoggingDelegate>(&events);
  // Executes 64 more requests while the client is still delivering the first request's completion.
  first->on_complete = [&] {
    // A reconnect from inside the completion, as the push channel does.
    for (int i = 0; i < 64; ++i) {
      client.Execute(RequestContext(),
                     std::make_unique<LoggingDelegate>(&events));
    }
  };
  client.Execute(RequestContext(), std::move(first));
  // Taken before the completion adds 64 requests; reading it afterwards checks that the growth
  // leaves earlier records in place.
  const RecordingHttpClient::Request& request = client.request(0);

  EXPECT_TRUE(client.Complete(0, haldo::ds::NETWORK_TRANSPORT_ERROR));

  EXPECT_EQ(client.size(), 65u);
  EXPECT_EQ(request.completion, haldo::ds::NETWORK_TRANSPORT_ERROR);
  // The last new request, index 64, is live and still accepts reports.
  EXPECT_TRUE(client.ReportResponseCode(64, 503));
}

}  // namespace
}  // namespace pelko
