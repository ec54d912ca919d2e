#ifndef PELKO_FUZZ_CHUNKED_INPUT_H_
#define PELKO_FUZZ_CHUNKED_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"

namespace pelko::fuzzing {

// A fuzz input read as a byte stream and the chunks a peer might cut it
// into, for targets that compare a reader fed in chunks with the same reader
// fed the whole stream at once:
//
//   byte 0        n, the number of chunk sizes that follow (modulo 32)
//   bytes 1..n    the chunk sizes, used in turn and over again until the
//                 stream is cut whole; 0 makes an empty chunk
//   the rest      the stream
//
// With no size, or only sizes 0, the stream is one chunk.
struct ChunkedInput {
  absl::string_view stream;
  std::vector<absl::string_view> chunks;
};

inline ChunkedInput ReadChunkedInput(const uint8_t* data, size_t size) {
  const absl::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return {input, {input}};
  const size_t size_count = std::min<size_t>(input[0] % 32, input.size() - 1);
  const absl::string_view sizes = input.substr(1, size_count);
  ChunkedInput chunked{input.substr(1 + size_count), {}};
  absl::string_view rest = chunked.stream;
  bool cuts = false;
  for (const char c : sizes) cuts = cuts || c != 0;
  for (size_t i = 0; cuts && !rest.empty(); i = (i + 1) % sizes.size()) {
    const size_t chunk_size = static_cast<uint8_t>(sizes[i]);
    chunked.chunks.push_back(rest.substr(0, chunk_size));
    rest.remove_prefix(std::min(chunk_size, rest.size()));
  }
  if (!cuts) chunked.chunks.push_back(rest);
  return chunked;
}

}  // namespace pelko::fuzzing

#endif  // PELKO_FUZZ_CHUNKED_INPUT_H_
