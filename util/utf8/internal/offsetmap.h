#ifndef PELKO_UTIL_UTF8_INTERNAL_OFFSETMAP_H_
#define PELKO_UTIL_UTF8_INTERNAL_OFFSETMAP_H_

// How a text transform changed lengths: unchanged runs, and changes of o
// input bytes into n output bytes (a deletion has n = 0, an insertion
// o = 0). Maps a byte offset of the output back to the input and an input
// offset forward to the output; maps of two transforms run one after the
// other compose into one; a map writes itself to a compact byte string and
// reads itself back.
//
//   OffsetMap map;
//   ... a transform appends its edits ...
//   int32_t input_offset = map.MapBack(output_offset);
//
// Mapping keeps an iterator between calls, so mapping many offsets in
// ascending order is cheap. Not safe for concurrent use, mapping included.

#include <unicode/edits.h>

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

class OffsetMap {
 public:
  OffsetMap() = default;

  // The map that Serialize wrote into `serialized_offset_map`. Fatal when
  // the text does not start with "OffEdits1". Reading stops, with an ERROR
  // line, at a record that is cut off or malformed, or that would make
  // either text longer than 2^31 - 1 bytes.
  explicit OffsetMap(absl::string_view serialized_offset_map);

  OffsetMap(const OffsetMap&) = delete;
  OffsetMap& operator=(const OffsetMap&) = delete;

  // Appends each edit of `edits`, unchanged runs included.
  void AppendEdits(const icu::Edits& edits);

  // Append one edit: `bytes` kept, removed from the input, or added to the
  // output. Counts of 0 or less add nothing.
  void Copy(int32_t bytes);
  void Delete(int32_t bytes);
  void Insert(int32_t bytes);

  // "OffEdits1", the number of edit records as a varint, then the records:
  // a head byte h; 0x00 to 0xBE an unchanged run of h bytes; 0xBF an
  // unchanged run whose length follows as a varint; 0xC0 to 0xFF a change,
  // bits 3-5 the old length and bits 0-2 the new one, the value 7 meaning
  // that the length follows as a varint (old before new).
  std::string Serialize() const;

  // "{Offsetmap icu::Edits:" and per edit " =n" (unchanged), " +n"
  // (insertion), " -n" (deletion) or " o->n" (other change), then "}".
  std::string DebugString() const;

  // Offsets in unchanged runs map one to one; an offset strictly inside a
  // change maps to the end of the corresponding span; offsets at or past
  // the end map to the end.
  int32_t MapBack(int32_t output_offset);
  int32_t MapForward(int32_t input_offset);

  // As above, snapped back to the start of the UTF-8 character of the text
  // on the result side that the mapped offset falls in (an offset right
  // after a whole character stays).
  int32_t MapBackToCharStart(int32_t output_offset, const char* input);
  int32_t MapForwardToCharStart(int32_t input_offset, const char* output);

  // Fills `*result` with the map of the earlier transform followed by the
  // later one. False, leaving `*result` unchanged, when the earlier map's
  // output length differs from the later map's input length. `result` may
  // be one of the inputs.
  static bool ComposeOffsetMaps(const OffsetMap& later,
                                const OffsetMap& earlier, OffsetMap* result);

 private:
  icu::Edits::Iterator& Iterator();

  icu::Edits edits_;
  // A fine iterator over edits_, valid while iterator_valid_ is true; every
  // change to edits_ clears it.
  icu::Edits::Iterator iterator_;
  bool iterator_valid_ = false;
};

#endif  // PELKO_UTIL_UTF8_INTERNAL_OFFSETMAP_H_
