// The field framer over any bytes, cut anywhere: it consumes every byte,
// and its fields are those of the same bytes read in one piece.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"
#include "fuzz/chunked_input.h"
#include "fuzz/fuzz_check.h"
#include "invalidations/wire_field_framer.h"

namespace {

using pelko::invalidations::internal::WireFieldFramer;

// The offsets in the stream where the framer ended a field.
std::vector<size_t> FieldEnds(const std::vector<absl::string_view>& pieces) {
  WireFieldFramer framer;
  std::vector<size_t> ends;
  size_t offset = 0;
  for (absl::string_view piece : pieces) {
    while (!piece.empty()) {
      const WireFieldFramer::Step step = framer.Read(piece);
      PELKO_FUZZ_CHECK(step.consumed > 0 && step.consumed <= piece.size());
      piece.remove_prefix(step.consumed);
      offset += step.consumed;
      if (step.field_ended) ends.push_back(offset);
    }
  }
  return ends;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const pelko::fuzzing::ChunkedInput input =
      pelko::fuzzing::ReadChunkedInput(data, size);
  PELKO_FUZZ_CHECK(FieldEnds(input.chunks) == FieldEnds({input.stream}));
  return 0;
}
