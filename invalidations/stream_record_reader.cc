#include "invalidations/stream_record_reader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "client/common/check_ids.h"
#include "client/common/soft_check.h"
#include "invalidations/kmq_log_files.h"

namespace pelko::invalidations::internal {

StreamRecordReader::StreamRecordReader(MetricsDelegate* metrics_delegate)
    : metrics_delegate_(metrics_delegate) {}

void StreamRecordReader::Append(ChunkedBuffer chunk) {
  pending_size_ += chunk.size();
  pending_.Append(std::move(chunk));
}

std::optional<std::string> StreamRecordReader::ReadRecord() {
  if (value_length_ == kReadingLength) {
    value_length_ = ReadLength();
    if (value_length_ == kReadingLength) return std::nullopt;
  }
  std::optional<std::string> value = ReadValue();
  if (value) value_length_ = kReadingLength;
  return value;
}

int64_t StreamRecordReader::ReadLength() {
  while (!pending_.empty()) {
    const Buffer& front = *pending_.begin();
    for (; read_offset_ < front.size(); ++read_offset_) {
      if (ExtendLengthLine(front.data()[read_offset_])) continue;
      // Decided by a byte that stays pending: a value's first, or where the
      // reader stops for good.
      if (length_line_.size == 0 || length_line_.last != '\n') {
        return kReadingLength;
      }
      pending_size_ -= length_line_.size;
      const int64_t length = length_line_.number;
      length_line_ = LengthLine();
      return length;
    }
    pending_.PopFront();
    read_offset_ = 0;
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

std::optional<std::string> StreamRecordReader::ReadValue() {
  PELKO_SOFT_CHECK_IN_FILE(kKmqStreamLogFile, metrics_delegate_,
                           value_length_ > 0,
                           check_ids::kmq_stream::kReadValueLengthPositive);
  if (value_length_ <= 0 || pending_size_ < value_length_) return std::nullopt;
  std::string value;
  value.reserve(static_cast<size_t>(value_length_));
  Consume(value_length_, &value);
  return value;
}

void StreamRecordReader::Consume(int64_t count, std::string* out) {
  pending_size_ -= count;
  while (!pending_.empty()) {
    const Buffer& front = *pending_.begin();
    const int64_t taken = std::min(count, front.size() - read_offset_);
    if (out != nullptr) out->append(front.data() + read_offset_, taken);
    count -= taken;
    read_offset_ += taken;
    if (read_offset_ < front.size()) return;
    pending_.PopFront();
    read_offset_ = 0;
    if (count == 0) return;
  }
}

}  // namespace pelko::invalidations::internal
