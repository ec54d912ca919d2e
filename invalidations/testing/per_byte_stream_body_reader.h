#ifndef PELKO_INVALIDATIONS_TESTING_PER_BYTE_STREAM_BODY_READER_H_
#define PELKO_INVALIDATIONS_TESTING_PER_BYTE_STREAM_BODY_READER_H_

// The plain reading of a streamed StreamBody, kept as the oracle that
// StreamBodyReader must match: after every byte received, parse all bytes
// waiting as one StreamBody; hand it on and start afresh when the parse
// succeeds, and stop the read once more than 10,000 bytes wait. Its cost is
// quadratic in the bytes of a field, so it serves tests only.
//
//   PerByteStreamBodyReader oracle;
//   oracle.Read(chunk, [&](const vantor::rpc::StreamBody& body) { ... });

#include <cstddef>
#include <string>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"
#include "invalidations/stream_body_reader.h"
#include "vantor/rpc/stream_body.pb.h"

namespace pelko::invalidations::internal {

class PerByteStreamBodyReader {
 public:
  StreamBodyReader::Outcome Read(
      absl::string_view data,
      absl::FunctionRef<void(const vantor::rpc::StreamBody&)> on_body) {
    vantor::rpc::StreamBody body;
    for (const char byte : data) {
      pending_.push_back(byte);
      if (body.ParseFromString(pending_)) {
        pending_.clear();
        on_body(body);
      } else if (pending_.size() > StreamBodyReader::kMaxPendingBytes) {
        return StreamBodyReader::Outcome::kTooBig;
      }
    }
    return StreamBodyReader::Outcome::kReadAll;
  }

  size_t pending_size() const { return pending_.size(); }

 private:
  std::string pending_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_TESTING_PER_BYTE_STREAM_BODY_READER_H_
