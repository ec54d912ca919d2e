// The message stream's record reader over any bytes, cut anywhere: every
// cut gives the records of the same bytes read in one chunk, no value begins
// with a byte of a length line, and the bytes left pending agree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/common/metrics_delegate.h"
#include "fuzz/chunked_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/quiet_logging.h"
#include "invalidations/stream_record_reader.h"

namespace {

using pelko::invalidations::internal::StreamRecordReader;

struct Reading {
  std::vector<std::string> records;
  int64_t pending_size = 0;
  bool at_empty_record = false;
};

// Reads every record that `chunks` complete, reading after each chunk.
Reading Read(const std::vector<absl::string_view>& chunks) {
  pelko::MetricsDelegate metrics;
  StreamRecordReader reader(&metrics);
  Reading reading;
  for (const absl::string_view chunk : chunks) {
    reader.Append(pelko::ChunkedBuffer(
        pelko::Buffer(chunk.data(), static_cast<int64_t>(chunk.size()))));
    while (std::optional<absl::string_view> record = reader.ReadRecord()) {
      reading.records.emplace_back(*record);
    }
  }
  reading.pending_size = reader.pending_size();
  reading.at_empty_record = reader.at_empty_record();
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropLogLines();
  const pelko::fuzzing::ChunkedInput input =
      pelko::fuzzing::ReadChunkedInput(data, size);
  const Reading whole = Read({input.stream});
  const Reading cut = Read(input.chunks);
  PELKO_FUZZ_CHECK(cut.records == whole.records);
  PELKO_FUZZ_CHECK(cut.pending_size == whole.pending_size);
  PELKO_FUZZ_CHECK(cut.at_empty_record == whole.at_empty_record);
  for (const std::string& record : whole.records) {
    PELKO_FUZZ_CHECK(!record.empty() && record[0] != '\n' &&
                     (record[0] < '0' || record[0] > '9'));
  }
  return 0;
}
