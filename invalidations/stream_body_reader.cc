/*
 * Feeds each chunk to the framer in pieces bounded by the room left under kMaxPendingBytes plus
 * one byte, keeping the consumed bytes in pending_. When a field ends, pending_ holds that field
 * alone; it is parsed, handed on and cleared, or sets stuck_ on failure.
 */
#include "invalidations/stream_body_reader.h"

#include <algorithm>

namespace pelko::invalidations::internal {

StreamBodyReader::Outcome StreamBodyReader::Read(
    absl::string_view data,
    absl::FunctionRef<void(const vantor::rpc::StreamBody&)> on_body) {
  while (!data.empty()) {
    // At most up to the byte that passes the limit, then one at a time.
    const size_t room = pending_.size() < kMaxPendingBytes
                            ? kMaxPendingBytes + 1 - pending_.size()
                            : 1;
    const absl::string_view piece = data.substr(0, room);
    // Once stuck, the framer is skipped and the whole piece just piles up.
    WireFieldFramer::Step step{piece.size(), false};
    if (!stuck_) step = framer_.Read(piece);
    pending_.append(piece.data(), step.consumed);
    data.remove_prefix(step.consumed);
    if (step.field_ended) {
      if (body_.ParseFromString(pending_)) {
        pending_.clear();
        on_body(body_);
        continue;
      }
      stuck_ = true;
    }
    if (pending_.size() > kMaxPendingBytes) return Outcome::kTooBig;
  }
  return Outcome::kReadAll;
}

}  // namespace pelko::invalidations::internal
