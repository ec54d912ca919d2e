#include "invalidations/stream_record_reader.h"

#include <limits>
#include <utility>

#include "client/common/soft_check.h"
#include "invalidations/check_ids.h"
#include "invalidations/kmq_log_files.h"

namespace pelko::invalidations::internal {

StreamRecordReader::StreamRecordReader(MetricsDelegate* metrics_delegate)
    : metrics_delegate_(metrics_delegate) {}

void StreamRecordReader::Append(const ChunkedBuffer& chunk) {
  // Dropping the read bytes moves the rest: done once they are the larger
  // part, it costs each byte O(1) over its life.
  if (read_offset_ > 0 && 2 * read_offset_ >= pending_.size()) {
    pending_.erase(0, read_offset_);
    read_offset_ = 0;
  }
  for (const Buffer& buffer : chunk) {
    pending_.append(buffer.data(), static_cast<size_t>(buffer.size()));
  }
}

absl::string_view StreamRecordReader::ReadValue() {
  PELKO_SOFT_CHECK_IN_FILE(kKmqStreamLogFile, metrics_delegate_,
                           value_length_ > 0,
                           check_ids::kmq_stream::kReadValueLengthPositive);
  if (value_length_ <= 0 || pending_size() < value_length_) return {};
  const absl::string_view value(pending_.data() + read_offset_,
                                static_cast<size_t>(value_length_));
  read_offset_ += static_cast<size_t>(value_length_);
  return value;
}

std::optional<absl::string_view> StreamRecordReader::ReadRecord() {
  if (value_length_ == kReadingLength) {
    value_length_ = ReadLength();
    if (value_length_ == kReadingLength) return std::nullopt;
  }
  const absl::string_view value = ReadValue();
  if (value.empty()) return std::nullopt;
  value_length_ = kReadingLength;
  return value;
}

int64_t StreamRecordReader::ReadLength() {
  for (size_t i = read_offset_ + static_cast<size_t>(length_line_.size);
       i < pending_.size(); ++i) {
    if (ExtendLengthLine(pending_[i])) continue;
    // Decided by a byte that stays unread: a value's first, or where the
    // reader stops for good.
    if (length_line_.size == 0 || length_line_.last != '\n') {
      return kReadingLength;
    }
    read_offset_ += static_cast<size_t>(length_line_.size);
    return std::exchange(length_line_, LengthLine()).number;
  }
  return kReadingLength;
}

bool StreamRecordReader::ExtendLengthLine(char c) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  LengthLine& line = length_line_;
  if (c == '\n') {
    // Line feeds before the digits are blanks; the first after them ends
    // the number.
    line.past_number = line.in_number;
  } else if (c >= '0' && c <= '9') {
    line.in_number = true;
    if (!line.past_number) {
      const int digit = c - '0';
      line.number =
          line.number > (kMax - digit) / 10 ? kMax : line.number * 10 + digit;
    }
  } else {
    return false;
  }
  line.last = c;
  ++line.size;
  return true;
}

}  // namespace pelko::invalidations::internal
