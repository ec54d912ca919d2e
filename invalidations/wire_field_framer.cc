/*
 * Splits a protocol-buffer byte stream into top-level fields by running a state machine over it
 * one byte at a time. A complete tag picks the next state from its wire type. Varint values and
 * length prefixes are gathered byte by byte, while fixed-size values and length-delimited bytes
 * are skipped by count. Group start tags are stacked, so a field ends only when its outermost
 * group closes; any framing the library would reject ends the field at once and empties the stack.
 * All state lives in members between calls, so the stream may be cut into pieces anywhere.
 */
#include "invalidations/wire_field_framer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pelko::invalidations::internal {
namespace {

enum WireType : uint32_t {
  kVarint = 0,
  kFixed64 = 1,
  kLengthDelimited = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kFixed32 = 5,
};

// The library's limits: a tag or a length takes at most 5 bytes, a varint
// value 10.
constexpr int kMaxTagBytes = 5;
constexpr int kMaxValueBytes = 10;
constexpr int kMaxLengthBytes = 5;
// The last byte of a 5-byte length must keep it below 2^31.
constexpr uint8_t kMaxLengthLastByte = 7;
// The library refuses a length that would overflow a position 16 bytes past
// the end of its buffer.
constexpr uint64_t kMaxLength = std::numeric_limits<int32_t>::max() - 16;

}  // namespace

WireFieldFramer::Step WireFieldFramer::Read(absl::string_view data) {
  size_t read = 0;
  while (read < data.size()) {
    if (state_ == State::kFixedOrBytes) {
      // Skips as much of the value as this piece holds. For example, 8 fixed bytes with only 3
      // left in the piece leave skip_ at 5, and the loop stops to wait for the next piece.
      const uint64_t count = std::min<uint64_t>(skip_, data.size() - read);
      read += count;
      skip_ -= count;
      if (skip_ > 0) break;
      if (OnValueEnd()) return {read, true};
      continue;
    }
    const bool varint_complete =
        TakeVarintByte(static_cast<uint8_t>(data[read++]));
    bool field_ended = false;
    switch (state_) {
      case State::kTag:
        if (varint_complete) {
          // Bits beyond 32 fall away, as in the library's tag reader.
          field_ended = OnTag(static_cast<uint32_t>(varint_));
        } else if (varint_length_ == kMaxTagBytes) {
          field_ended = OnBrokenFraming();
        }
        break;
      case State::kVarintValue:
        if (varint_complete) {
          field_ended = OnValueEnd();
        } else if (varint_length_ == kMaxValueBytes) {
          field_ended = OnBrokenFraming();
        }
        break;
      case State::kLengthPrefix:
        // Checked before completion. A fifth byte above 7 either sets bit 31 or higher, or still
        // carries its continuation bit; 0x08, for example, sets bit 31.
        if (varint_length_ == kMaxLengthBytes &&
            varint_last_ > kMaxLengthLastByte) {
          field_ended = OnBrokenFraming();
        } else if (!varint_complete) {
          break;
        } else if (varint_ > kMaxLength) {
          field_ended = OnBrokenFraming();
        } else if (varint_ == 0) {
          field_ended = OnValueEnd();
        } else {
          state_ = State::kFixedOrBytes;
          skip_ = varint_;
        }
        break;
      case State::kFixedOrBytes:
        break;  // handled above
    }
    if (field_ended) return {read, true};
  }
  return {read, false};
}

bool WireFieldFramer::TakeVarintByte(uint8_t byte) {
  // Seven bits per byte, lowest group first. Callers give up at 10 bytes, so the shift never
  // passes 63.
  varint_ |= static_cast<uint64_t>(byte & 0x7F) << (7 * varint_length_);
  ++varint_length_;
  varint_last_ = byte;
  return byte < 0x80;
}

bool WireFieldFramer::OnTag(uint32_t tag) {
  // Field number 0, that is tag values 0 through 7, is never valid framing.
  if (tag >> 3 == 0) return OnBrokenFraming();
  // Clears the tag's bits so that the value or length varint read next starts from zero.
  varint_ = 0;
  varint_length_ = 0;
  switch (tag & 7) {
    case kVarint:
      state_ = State::kVarintValue;
      return false;
    case kFixed64:
      state_ = State::kFixedOrBytes;
      skip_ = 8;
      return false;
    case kLengthDelimited:
      state_ = State::kLengthPrefix;
      return false;
    case kStartGroup:
      open_groups_.push_back(tag);
      StartTag();
      return false;
    case kEndGroup:
      // An end-group tag is its start tag plus one, because the field number and wire type share
      // the tag. Start 0x0B (field 1, type 3) closes with 0x0C.
      if (open_groups_.empty() || open_groups_.back() + 1 != tag) {
        return OnBrokenFraming();
      }
      open_groups_.pop_back();
      return OnValueEnd();
    case kFixed32:
      state_ = State::kFixedOrBytes;
      skip_ = 4;
      return false;
    default:
      return OnBrokenFraming();
  }
}

bool WireFieldFramer::OnValueEnd() {
  StartTag();
  // Inside a group, a finished value only returns the framer to reading tags.
  return open_groups_.empty();
}

bool WireFieldFramer::OnBrokenFraming() {
  // Cleared so that the next field starts with no groups open.
  open_groups_.clear();
  StartTag();
  return true;
}

void WireFieldFramer::StartTag() {
  state_ = State::kTag;
  varint_ = 0;
  varint_length_ = 0;
  skip_ = 0;
}

}  // namespace pelko::invalidations::internal
