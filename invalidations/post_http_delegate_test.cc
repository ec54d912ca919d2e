/*
 * Tests PostHttpDelegate through a subclass that appends each reply to a vector owned by the
 * fixture. The fixture hands every delegate the same watched owner, recording network and metrics
 * delegates, and that vector, so a test drives the delegate's callbacks directly and then inspects
 * what reached the reply handler and which host delegates were asked. Resetting the owner is how a
 * test makes replies reach nobody. The last test runs a full exchange through a recording host
 * client instead of calling the delegate by hand.
 */
#include "invalidations/post_http_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;
using ::testing::ElementsAre;

// What a subclass's reply handler received.
struct Reply {
  Status transport_status;
  int http_code;
  std::string body;
};

// Hands the reply to a slot owned by the test, which outlives the delegate.
class ReplyRecordingDelegate : public PostHttpDelegate {
 public:
  // Forwards everything but `replies` to the base; `replies` must outlive the delegate, as the
  // fixture's vector does.
  ReplyRecordingDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                         MetricsDelegate* metrics_delegate,
                         std::string request_body, std::vector<Reply>* replies)
      : PostHttpDelegate(std::move(owner), network_delegate, metrics_delegate,
                         std::move(request_body)),
        replies_(replies) {}

  using PostHttpDelegate::OnResponseComplete;

  // The using-declaration above keeps the base's one-argument OnResponseComplete callable on this
  // type, which the tests rely on; this override of the three-argument form would otherwise hide
  // it.
  void OnResponseComplete(Status transport_status, int http_code,
                          std::string body) override {
    replies_->push_back({transport_status, http_code, std::move(body)});
  }

 private:
  std::vector<Reply>* const replies_;
};

// Appends each piece as its own chunk, so Chunks({"cd", "ef"}) is one buffer holding two chunks,
// and Chunks({""}) holds a single zero-size chunk.
ChunkedBuffer Chunks(const std::vector<std::string>& pieces) {
  ChunkedBuffer chunks;
  for (const std::string& piece : pieces) {
    chunks.Append(Buffer(piece.data(), static_cast<int64_t>(piece.size())));
  }
  return chunks;
}

class PostHttpDelegateTest : public testing::Test {
 protected:
  // Every delegate watches owner_, so owner_.reset() ends the owner for all delegates made by this
  // fixture.
  std::unique_ptr<ReplyRecordingDelegate> MakeDelegate(std::string body) {
    return std::make_unique<ReplyRecordingDelegate>(
        owner_, &network_, &metrics_, std::move(body), &replies_);
  }

  // Stands for the object that made the request.
  std::shared_ptr<int> owner_ = std::make_shared<int>();
  RecordingNetworkDelegate network_;
  RecordingMetricsDelegate metrics_;
  std::vector<Reply> replies_;
};

// Ten bytes served four at a time: "0123", "4567", then the two bytes left ("89"), then 0 on each
// later call.
TEST_F(PostHttpDelegateTest, ServesTheBodyInPiecesOfTheRequestedSize) {
  auto delegate = MakeDelegate("0123456789");
  std::vector<std::string> pieces;
  for (int call = 0; call < 5; ++call) {
    std::string room(4, '#');
    const uint64_t count = delegate->OnRequestDataRequested(room.data(), 4);
    pieces.push_back(room.substr(0, count));
  }
  EXPECT_THAT(pieces, ElementsAre("0123", "4567", "89", "", ""));

  std::string room(4, '#');
  EXPECT_EQ(delegate->OnRequestDataRequested(room.data(), 4), 0u);
  EXPECT_EQ(room, "####");  // untouched once the body is served
}

// With nothing to send, the very first request already returns 0.
TEST_F(PostHttpDelegateTest, EmptyBodyEndsAtOnce) {
  auto delegate = MakeDelegate("");
  char room[8];
  EXPECT_EQ(delegate->OnRequestDataRequested(room, sizeof(room)), 0u);
}

// A request of size 0 copies nothing and consumes nothing, so the next call still starts at "a".
// The count list is checked after single calls, which only passes if the callback ran before the
// call returned.
TEST_F(PostHttpDelegateTest, AsyncFormAnswersBeforeReturning) {
  auto delegate = MakeDelegate("abcdef");
  char room[4];
  std::vector<uint64_t> counts;
  const auto record = [&counts](uint64_t count) { counts.push_back(count); };

  delegate->OnRequestDataRequestedAsync(room, 0, record);
  EXPECT_THAT(counts, ElementsAre(0u));
  delegate->OnRequestDataRequestedAsync(room, 4, record);
  EXPECT_EQ(std::string(room, 4), "abcd");
  delegate->OnRequestDataRequestedAsync(room, 4, record);
  EXPECT_EQ(std::string(room, 2), "ef");
  delegate->OnRequestDataRequestedAsync(room, 4, record);
  EXPECT_THAT(counts, ElementsAre(0u, 4u, 2u, 0u));
}

// The body is empty, so a count of 3 can only come from the overridden synchronous form, showing
// the async form dispatches to it virtually.
TEST_F(PostHttpDelegateTest, AsyncFormUsesTheSubclassesBodyServing) {
  class FixedCountDelegate : public ReplyRecordingDelegate {
   public:
    using ReplyRecordingDelegate::ReplyRecordingDelegate;
    uint64_t OnRequestDataRequested(char*, uint64_t) override { return 3; }
  };
  FixedCountDelegate delegate(owner_, &network_, &metrics_, "", &replies_);
  std::optional<uint64_t> count;
  char room[8];
  delegate.OnRequestDataRequestedAsync(room, sizeof(room),
                                       [&count](uint64_t n) { count = n; });
  EXPECT_EQ(count, 3u);
}

// The 100 is replaced by the later 200, the header does not reach the reply, the zero-size chunk
// adds nothing, and both chunks of the last buffer are joined in order: "ab" + "" + "cd" + "ef" =
// "abcdef".
TEST_F(PostHttpDelegateTest, JoinsTheReplyInArrivalOrder) {
  auto delegate = MakeDelegate("");
  delegate->OnResponseCodeReceived(100);
  delegate->OnResponseCodeReceived(200);
  delegate->OnResponseHeaderReceived("Content-Type", "application/json");
  delegate->OnResponseDataChunkReceived(Chunks({"ab"}));
  delegate->OnResponseDataChunkReceived(Chunks({""}));
  delegate->OnResponseDataChunkReceived(Chunks({"cd", "ef"}));
  delegate->OnResponseComplete(haldo::ds::SUCCESS);

  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].transport_status, haldo::ds::SUCCESS);
  EXPECT_EQ(replies_[0].http_code, 200);
  EXPECT_EQ(replies_[0].body, "abcdef");
}

// No code arrived, so the handler sees 0; no chunk arrived, so the body is empty.
TEST_F(PostHttpDelegateTest, ReplyWithoutCodeOrChunks) {
  auto delegate = MakeDelegate("");
  delegate->OnResponseComplete(haldo::ds::SUCCESS);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].http_code, 0);
  EXPECT_EQ(replies_[0].body, "");
}

// A failing transport status does not drop what came before it: the code and the partial body
// still reach the handler.
TEST_F(PostHttpDelegateTest, TransportFailurePassesOnWhatArrived) {
  auto delegate = MakeDelegate("");
  delegate->OnResponseCodeReceived(200);
  delegate->OnResponseDataChunkReceived(Chunks({"part"}));
  delegate->OnResponseComplete(haldo::ds::TIMEOUT_EXCEEDED);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].transport_status, haldo::ds::TIMEOUT_EXCEEDED);
  EXPECT_EQ(replies_[0].http_code, 200);
  EXPECT_EQ(replies_[0].body, "part");
}

TEST_F(PostHttpDelegateTest, FlushAnswersBeforeReturning) {
  auto delegate = MakeDelegate("");
  bool flushed = false;
  delegate->FlushReceivedDataChunksAsync([&flushed] { flushed = true; });
  EXPECT_TRUE(flushed);
}

// The answer is not cached: each IsOnline asks the network delegate again, so both calls are
// recorded and the second sees the changed state.
TEST_F(PostHttpDelegateTest, IsOnlineAsksTheNetworkDelegate) {
  auto delegate = MakeDelegate("");
  network_.set_online(false);
  EXPECT_FALSE(delegate->IsOnline());
  network_.set_online(true);
  EXPECT_TRUE(delegate->IsOnline());
  EXPECT_THAT(network_.calls(), ElementsAre("IsOnline()", "IsOnline()"));
}

// The code arrives while the owner exists; after the reset, neither IsOnline nor completion asks
// the network delegate, and no reply is recorded.
TEST_F(PostHttpDelegateTest, OwnerGoneReachesNobody) {
  auto delegate = MakeDelegate("");
  delegate->OnResponseCodeReceived(200);
  owner_.reset();

  EXPECT_FALSE(delegate->IsOnline());
  delegate->OnResponseComplete(haldo::ds::SUCCESS);
  EXPECT_TRUE(replies_.empty());
  EXPECT_TRUE(network_.calls().empty());
}

// The client takes ownership of the delegate. Reading three bytes at a time yields 3, 3, 3 and 1
// bytes before the end, and the two reported chunks join into one JSON body. No metric is recorded
// on this successful path.
TEST_F(PostHttpDelegateTest, ExchangeThroughAHostClient) {
  RecordingHttpClient client;
  RequestContext context;
  context.http_method = HttpMethod::POST;
  context.has_body_data_sender = true;
  context.request_body_size = 10;
  client.Execute(std::move(context), MakeDelegate("0123456789"));

  EXPECT_EQ(client.ReadBody(0, /*piece_size=*/3), "0123456789");
  client.ReportResponseCode(0, 200);
  client.ReportDataChunk(0, "{\"ok\":");
  client.ReportDataChunk(0, "true}");
  client.Complete(0, haldo::ds::SUCCESS);

  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].transport_status, haldo::ds::SUCCESS);
  EXPECT_EQ(replies_[0].http_code, 200);
  EXPECT_EQ(replies_[0].body, "{\"ok\":true}");
  EXPECT_TRUE(metrics_.ids().empty());
}

}  // namespace
}  // namespace pelko::invalidations::internal
