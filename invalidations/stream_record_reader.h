#ifndef PELKO_INVALIDATIONS_STREAM_RECORD_READER_H_
#define PELKO_INVALIDATIONS_STREAM_RECORD_READER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "absl/strings/string_view.h"
#include "client/base/chunked_buffer.h"
#include "client/common/metrics_delegate.h"

namespace pelko::invalidations::internal {

// Cuts the body of the message stream into records. A record is a length
// line, ASCII digits and a line feed, followed by exactly that many bytes:
// the record's value.
//
//   "27\n[[0,[{\"message_id\":\"m1\"}]]]" "10\n[[0,[{}]]]..."
//
// Bytes arrive in chunks cut anywhere; the reader keeps what it has not
// read yet and hands out each value once all of it has arrived:
//
//   reader.Append(chunk);
//   while (std::optional<absl::string_view> value = reader.ReadRecord()) {
//     Parse(*value);
//   }
//
// The length line is read leniently: it runs over every digit and line feed
// up to the first other byte, and counts when its last byte is a line feed;
// its number is that of the first digits, as large as int64 allows. A value
// therefore never begins with a digit or a line feed. The line is decided
// once that first other byte has arrived, since until then another digit or
// line feed could extend it: where the chunks are cut never changes the
// records. Each byte is scanned once and copied once, however it is cut.
class StreamRecordReader {
 public:
  // `metrics_delegate` receives the failed check of a record of length 0;
  // the host's, never null. The check's line is the stream transport's.
  explicit StreamRecordReader(MetricsDelegate* metrics_delegate);

  StreamRecordReader(const StreamRecordReader&) = delete;
  StreamRecordReader& operator=(const StreamRecordReader&) = delete;

  // Copies the bytes of `chunk` behind those not read yet. Values handed
  // out before are no longer valid.
  void Append(const ChunkedBuffer& chunk);

  // The bytes received and not read into a record yet, those of an
  // undecided length line included.
  int64_t pending_size() const {
    return static_cast<int64_t>(pending_.size() - read_offset_);
  }

  // The value of the next record once its length line and all of its bytes
  // have arrived, valid until the next Append; std::nullopt while they have
  // not, and for a record of length 0, which has no value (see
  // at_empty_record).
  std::optional<absl::string_view> ReadRecord();

  // The length line of the current record said 0: nothing after it can be
  // read. Each ReadRecord then fails a soft check.
  bool at_empty_record() const { return value_length_ == 0; }

 private:
  // `value_length_` while the length line is being read.
  static constexpr int64_t kReadingLength = -1;

  // What is known of the length line scanned so far, which starts at
  // `read_offset_`.
  struct LengthLine {
    int64_t size = 0;
    int64_t number = 0;        // of the first digits, saturated
    bool in_number = false;    // a digit has come
    bool past_number = false;  // a line feed has come after the first digits
    char last = '\0';
  };

  // The next record's length once its line is decided, read with it; else
  // kReadingLength. A line that ends other than in a line feed is never
  // complete: the reader stays there.
  int64_t ReadLength();

  // Extends `length_line_` by `c`; false when `c` cannot extend it, which
  // decides the line.
  bool ExtendLengthLine(char c);

  // The value of `value_length_` bytes once all have arrived, read; else
  // an empty view, with nothing read (a value is never empty).
  absl::string_view ReadValue();

  MetricsDelegate* const metrics_delegate_;
  // The bytes received; those before `read_offset_` are read, and go when
  // they are the larger part.
  std::string pending_;
  size_t read_offset_ = 0;
  int64_t value_length_ = kReadingLength;
  LengthLine length_line_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_STREAM_RECORD_READER_H_
