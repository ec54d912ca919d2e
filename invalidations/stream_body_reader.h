#ifndef PELKO_INVALIDATIONS_STREAM_BODY_READER_H_
#define PELKO_INVALIDATIONS_STREAM_BODY_READER_H_

#include <cstddef>
#include <string>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"
#include "invalidations/wire_field_framer.h"
#include "vantor/rpc/stream_body.pb.h"

namespace pelko::invalidations::internal {

// Reassembles a streamed response body of `vantor.rpc.StreamBody` fields
// from chunks cut anywhere. The body is handed on one field at a time, as a
// StreamBody parsed from that field alone, as soon as the field's last byte
// has arrived:
//
//   if (reader.Read(chunk, on_body) == StreamBodyReader::Outcome::kTooBig) {
//     Cancel();
//   }
//
// The bytes received since the last complete field wait in the reader. Once
// a complete field fails to parse (say, a status message that is not valid
// UTF-8), nothing after it can parse either: the bytes only pile up. When
// more than kMaxPendingBytes wait without forming a field, Read stops at the
// byte that passed the limit and ignores the rest of its data; each later
// Read then takes one byte, which either completes the waiting field or
// stops it again.
//
// The outcome is exactly that of parsing all waiting bytes as one StreamBody
// after every byte received, in time linear in the bytes.
class StreamBodyReader {
 public:
  static constexpr size_t kMaxPendingBytes = 10000;

  enum class Outcome {
    kReadAll,
    kTooBig,  // stopped after the byte that passed kMaxPendingBytes
  };

  StreamBodyReader() = default;
  StreamBodyReader(const StreamBodyReader&) = delete;
  StreamBodyReader& operator=(const StreamBodyReader&) = delete;

  // Reads `data`, calling `on_body` for each field it completes; the body
  // lives for the call.
  Outcome Read(absl::string_view data,
               absl::FunctionRef<void(const vantor::rpc::StreamBody&)> on_body);

  // The bytes received since the last complete field.
  size_t pending_size() const { return pending_.size(); }

 private:
  WireFieldFramer framer_;
  std::string pending_;
  // A complete field failed to parse: no later byte can make one.
  bool stuck_ = false;
  // Reused for every field, to keep its storage.
  vantor::rpc::StreamBody body_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_STREAM_BODY_READER_H_
