#ifndef PELKO_INVALIDATIONS_WIRE_FIELD_FRAMER_H_
#define PELKO_INVALIDATIONS_WIRE_FIELD_FRAMER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"

namespace pelko::invalidations::internal {

// Finds where each top-level field of a protocol-buffer byte stream ends,
// reading the stream in pieces cut anywhere:
//
//   while (!data.empty()) {
//     const WireFieldFramer::Step step = framer.Read(data);
//     field.append(data.substr(0, step.consumed));
//     data.remove_prefix(step.consumed);
//     if (step.field_ended) {
//       Handle(field);
//       field.clear();
//     }
//   }
//
// A field ends where the library's parser finishes reading it: after its
// value, or for a group after the end-group tag that matches its start. The
// framer checks only the framing, decoding tags, varints and lengths as the
// library does; whether a field's contents are well formed (valid UTF-8,
// nested messages) is for the library's parse of the field to say. A field
// whose framing is broken (tag 0, field number 0, wire type 6 or 7, an
// end-group tag that closes no group or another one, a varint or length that
// runs too long) ends at the byte that breaks it, where the library gives up
// too; nothing read after it can make it parse.
class WireFieldFramer {
 public:
  struct Step {
    size_t consumed;   // bytes read from the front of the data
    bool field_ended;  // the last byte read ended the current field
  };

  // Reads `data` up to the end of the current field, or all of it when the
  // field goes on. After a field ends, the next byte starts a new one.
  Step Read(absl::string_view data);

 private:
  enum class State {
    kTag,           // reading a tag varint
    kVarintValue,   // reading the value of a varint field
    kLengthPrefix,  // reading the length of a length-delimited field
    kFixedOrBytes,  // skipping a fixed-size value or a length's bytes
  };

  // Takes one byte of a varint; true once its last byte has come.
  bool TakeVarintByte(uint8_t byte);

  // Acts on a complete tag; true when it ends the field.
  bool OnTag(uint32_t tag);

  // A field's value is complete: the field ends unless a group is open.
  bool OnValueEnd();

  // The field's framing is broken: it ends here.
  bool OnBrokenFraming();

  void StartTag();

  State state_ = State::kTag;
  uint64_t varint_ = 0;      // the bits of the varint read so far
  int varint_length_ = 0;    // its bytes read so far
  uint8_t varint_last_ = 0;  // its latest byte
  uint64_t skip_ = 0;        // bytes left in kFixedOrBytes
  // The start tags of the groups open in the current field, innermost last.
  std::vector<uint32_t> open_groups_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_WIRE_FIELD_FRAMER_H_
