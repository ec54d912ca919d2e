/*
 * Feeds a fixed request body to the HTTP transport in pieces, keeps the response code and body
 * chunks, and on completion joins the chunks and passes status, code and body to the other
 * OnResponseComplete overload. Nothing is passed on once the owner watched by `owner_` has
 * expired.
 */
#include "invalidations/post_http_delegate.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pelko::invalidations::internal {

PostHttpDelegate::PostHttpDelegate(AliveWatch owner,
                                   NetworkDelegate* network_delegate,
                                   MetricsDelegate* metrics_delegate,
                                   std::string request_body)
    : owner_(std::move(owner)),
      network_delegate_(network_delegate),
      metrics_delegate_(metrics_delegate),
      request_body_(std::move(request_body)) {}

// Copies the unsent bytes that fit; a 10-byte body read with size 4 yields 4, 4, 2, then 0.
uint64_t PostHttpDelegate::OnRequestDataRequested(char* buffer, uint64_t size) {
  const uint64_t count =
      std::min<uint64_t>(size, request_body_.size() - request_body_sent_);
  if (count == 0) return 0;
  std::memcpy(buffer, request_body_.data() + request_body_sent_, count);
  request_body_sent_ += count;
  return count;
}

// Answers through `callback` before returning.
void PostHttpDelegate::OnRequestDataRequestedAsync(
    char* buffer, uint64_t size, std::function<void(uint64_t)> callback) {
  callback(OnRequestDataRequested(buffer, size));
}

void PostHttpDelegate::OnResponseCodeReceived(int http_code) {
  http_code_ = http_code;
}

void PostHttpDelegate::OnResponseHeaderReceived(std::string /*key*/,
                                                std::string /*value*/) {}

void PostHttpDelegate::OnResponseDataChunkReceived(ChunkedBuffer buffer) {
  response_chunks_.Append(std::move(buffer));
}

void PostHttpDelegate::FlushReceivedDataChunksAsync(
    std::function<void()> callback) {
  callback();
}

void PostHttpDelegate::OnResponseComplete(haldo::ds::Status transport_status) {
  // The owner is gone, so the joined body has no one to reach.
  if (owner_.expired()) return;
  std::string body;
  body.reserve(response_chunks_.size());
  for (const Buffer& chunk : response_chunks_) {
    body.append(chunk.data(), chunk.size());
  }
  OnResponseComplete(transport_status, http_code_, std::move(body));
}

// Once the owner has expired this is false without asking `network_delegate_`.
bool PostHttpDelegate::IsOnline() {
  return !owner_.expired() && network_delegate_->IsOnline();
}

}  // namespace pelko::invalidations::internal
