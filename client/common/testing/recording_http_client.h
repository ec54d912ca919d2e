#ifndef PELKO_CLIENT_COMMON_TESTING_RECORDING_HTTP_CLIENT_H_
#define PELKO_CLIENT_COMMON_TESTING_RECORDING_HTTP_CLIENT_H_

// An HttpClient for tests that plays the host: it keeps every request it is
// given and reports an exchange's events to the request's delegate only when
// the test says so, on the test's thread.
//
//   RecordingHttpClient client;
//   wtp.Connect(auth_data, on_status, on_message);
//   ASSERT_EQ(client.size(), 1u);
//   EXPECT_EQ(client.request(0).context.http_method, HttpMethod::GET);
//   client.ReportResponseCode(0, 200);
//   client.ReportDataChunk(0, record);
//   client.Complete(0, haldo::ds::TIMEOUT_EXCEEDED);
//
// Like a host, it honours the delegate's cancel flag: a report to a request
// whose flag is set is not delivered; the exchange is completed with
// CANCELLED instead, and the report returns false. A completed request
// receives nothing more, and its delegate is released, which destroys it.
// Delegates may start new requests while they handle a report.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "absl/strings/string_view.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/common/http_client.h"
#include "client/common/http_delegate.h"
#include "client/common/request_context.h"

namespace pelko {

class RecordingHttpClient : public HttpClient {
 public:
  struct Request {
    RequestContext context;
    std::unique_ptr<HttpDelegate> delegate;  // null once completed
    // The status that the exchange completed with; none while it runs.
    std::optional<haldo::ds::Status> completion;
    // Completed because the delegate's cancel flag was set.
    bool cancelled = false;
  };

  void Execute(RequestContext request_context,
               std::unique_ptr<HttpDelegate> delegate) override {
    Request& request = requests_.emplace_back();
    request.context = std::move(request_context);
    request.delegate = std::move(delegate);
  }

  // The number of requests executed so far.
  std::size_t size() const { return requests_.size(); }

  // The request executed `index`th, from 0. The reference stays valid.
  const Request& request(std::size_t index) const {
    return requests_.at(index);
  }

  // The body the delegate serves, read as a host does: in blocks of at most
  // `block_size` bytes, through OnRequestDataRequested or, with
  // `has_async_data_reader`, its async form, until a block of 0 bytes (or an
  // async call that does not answer before returning). Empty for a request
  // without either flag; nothing is read from a request that is over.
  std::string ReadBody(std::size_t index, std::uint64_t block_size = 4096) {
    std::string body;
    const RequestContext& context = requests_.at(index).context;
    if (!context.has_body_data_sender && !context.has_async_data_reader) {
      return body;
    }
    // Shared with the async callback, which may outlive this call.
    const auto block = std::make_shared<std::string>(block_size, '\0');
    const auto written = std::make_shared<std::uint64_t>();
    while (HttpDelegate* delegate = OpenDelegate(index)) {
      *written = 0;
      if (context.has_body_data_sender) {
        *written = delegate->OnRequestDataRequested(block->data(), block_size);
      } else {
        delegate->OnRequestDataRequestedAsync(
            block->data(), block_size,
            [block, written](std::uint64_t count) { *written = count; });
      }
      if (*written == 0) break;
      body.append(*block, 0, *written);
    }
    return body;
  }

  // Each report returns true when it was delivered.
  bool ReportResponseCode(std::size_t index, int http_code) {
    HttpDelegate* const delegate = OpenDelegate(index);
    if (delegate == nullptr) return false;
    delegate->OnResponseCodeReceived(http_code);
    return true;
  }

  bool ReportHeader(std::size_t index, std::string key, std::string value) {
    HttpDelegate* const delegate = OpenDelegate(index);
    if (delegate == nullptr) return false;
    delegate->OnResponseHeaderReceived(std::move(key), std::move(value));
    return true;
  }

  // Hands `data` over as one chunk.
  bool ReportDataChunk(std::size_t index, absl::string_view data) {
    HttpDelegate* const delegate = OpenDelegate(index);
    if (delegate == nullptr) return false;
    delegate->OnResponseDataChunkReceived(ChunkedBuffer(
        Buffer(data.data(), static_cast<std::int64_t>(data.size()))));
    return true;
  }

  // Asks the delegate to process what it has received; true when it
  // confirmed before returning.
  bool Flush(std::size_t index) {
    HttpDelegate* const delegate = OpenDelegate(index);
    if (delegate == nullptr) return false;
    bool flushed = false;
    delegate->FlushReceivedDataChunksAsync([&flushed] { flushed = true; });
    return flushed;
  }

  // Ends the exchange with `transport_status` and releases the delegate.
  bool Complete(std::size_t index, haldo::ds::Status transport_status) {
    if (OpenDelegate(index) == nullptr) return false;
    Finish(requests_[index], transport_status);
    return true;
  }

  // Answers request `index` with a whole response: `http_code`, then `body`
  // (when not empty) as one chunk, then a successful end.
  void Reply(std::size_t index, int http_code, absl::string_view body = "") {
    ReportResponseCode(index, http_code);
    if (!body.empty()) ReportDataChunk(index, body);
    Complete(index, haldo::ds::SUCCESS);
  }

  // Completes with CANCELLED every running request whose cancel flag is
  // set, as a host does once it notices; returns how many.
  std::size_t CompleteCancelled() {
    std::size_t completed = 0;
    // By index: completions may execute new requests.
    for (std::size_t index = 0; index < requests_.size(); ++index) {
      const Request& request = requests_[index];
      if (!request.completion && request.delegate->ShouldCancelRequest()) {
        OpenDelegate(index);
        ++completed;
      }
    }
    return completed;
  }

 private:
  // The delegate of a running request that may receive a report; null when
  // the request is over, or when its cancel flag is set, which completes it
  // now with CANCELLED.
  HttpDelegate* OpenDelegate(std::size_t index) {
    Request& request = requests_.at(index);
    if (request.completion) return nullptr;
    if (request.delegate->ShouldCancelRequest()) {
      request.cancelled = true;
      Finish(request, haldo::ds::CANCELLED);
      return nullptr;
    }
    return request.delegate.get();
  }

  // Marks the request over before the delegate hears of it, so that reports
  // made from inside the completion are refused; the delegate dies after.
  static void Finish(Request& request, haldo::ds::Status transport_status) {
    request.completion = transport_status;
    const std::unique_ptr<HttpDelegate> delegate = std::move(request.delegate);
    delegate->OnResponseComplete(transport_status);
  }

  std::deque<Request> requests_;  // a deque keeps references valid on growth
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_TESTING_RECORDING_HTTP_CLIENT_H_
