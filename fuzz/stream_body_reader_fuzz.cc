// The protocol-buffer stream body reader over any bytes, cut anywhere,
// against the per-byte reading it must match: the same bodies handed on,
// the same stops at the limit, the same bytes left waiting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "fuzz/chunked_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/quiet_logging.h"
#include "invalidations/stream_body_reader.h"
#include "invalidations/testing/per_byte_stream_body_reader.h"
#include "vantor/rpc/stream_body.pb.h"

namespace {

using pelko::invalidations::internal::PerByteStreamBodyReader;
using pelko::invalidations::internal::StreamBodyReader;

// Records what a reader did, in order. Each body handed on and each kTooBig stop is tagged with
// the index of the chunk that caused it, and the count of bytes left waiting is taken at the end.
// Equality compares all of these, so a body delivered one chunk later counts as a mismatch.
struct Transcript {
  std::vector<std::string> events;
  size_t pending_size = 0;

  bool operator==(const Transcript& other) const {
    return events == other.events && pending_size == other.pending_size;
  }
};

// Feeds the chunks, in order, to one fresh Reader. Both reader types must take the same Read call
// and return StreamBodyReader's Outcome values.
template <typename Reader>
Transcript Read(const std::vector<absl::string_view>& chunks) {
  Reader reader;
  Transcript transcript;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const StreamBodyReader::Outcome outcome =
        reader.Read(chunks[i], [&](const vantor::rpc::StreamBody& body) {
          transcript.events.push_back(
              absl::StrCat(i, ": body ", body.SerializePartialAsString()));
        });
    if (outcome == StreamBodyReader::Outcome::kTooBig) {
      transcript.events.push_back(absl::StrCat(i, ": too big"));
    }
  }
  transcript.pending_size = reader.pending_size();
  return transcript;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropLogLines();
  const pelko::fuzzing::ChunkedInput input =
      pelko::fuzzing::ReadChunkedInput(data, size);
  // Both readers get the same cuts, so any difference in bodies, the chunk a body arrives in,
  // limit stops or pending bytes fails the check.
  PELKO_FUZZ_CHECK(Read<StreamBodyReader>(input.chunks) ==
                   Read<PerByteStreamBodyReader>(input.chunks));
  return 0;
}
