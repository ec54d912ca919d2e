/*
 * Keeps a text transform's length changes as an icu::Edits and converts it to and from a compact
 * byte string. The reading constructor checks the magic, reads a varint record count, then decodes
 * that many records with ReadRecord into addUnchanged or addReplace calls. Serialize walks a fine
 * iterator and writes each edit with WriteRecord behind the count. Copy, Delete, Insert,
 * AppendEdits and ComposeOffsetMaps change edits_ and clear iterator_valid_, so the next MapBack
 * or MapForward gets a fresh iterator from Iterator(). Until then the same iterator serves every
 * mapping call.
 */
#include "util/utf8/internal/offsetmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "absl/strings/str_format.h"
#include "base/logging.h"
#include "i18n/icu/errorcode.h"
#include "util/coding/varint.h"
#include "util/utf8/internal/utf8_bytes.h"

namespace {

// Passed as the source name to the check and log macros, so their messages carry "offsetmap:".
constexpr char kFile[] = "util/utf8/internal/offsetmap";

constexpr absl::string_view kMagic = "OffEdits1";
// Head bytes 0x00 to 0xBE are themselves the length of an unchanged run, so 190 is the longest run
// written in one byte.
constexpr uint8_t kLongUnchanged = 0xBF;  // unchanged runs above 190 bytes
// The two top bits mark a change and leave three bits for the old length and three for the new.
constexpr uint8_t kChangeFlag = 0xC0;
// Inline lengths are therefore 0 to 6. A length of exactly 7 also goes out as a varint. A change
// of 9 into 2 writes head 0xC0 | 7 << 3 | 2 = 0xFA, then the varint 0x09.
constexpr uint32_t kLengthFollows = 7;  // in a change's length fields

// Reads a varint of at most 32 bits from the front of `*text`.
bool ReadVarint32(absl::string_view* text, int32_t* value) {
  if (text->empty()) return false;
  // A 32-bit value takes at most five varint bytes of seven bits each, so the parse never looks
  // further.
  const char* limit = text->data() + std::min<size_t>(text->size(), 5);
  uint64_t parsed;
  const char* end = ParseVarint64WithLimit(text->data(), limit, &parsed);
  // Lengths and counts must also fit the signed 32 bits of the edits.
  if (end == nullptr ||
      parsed > uint64_t{std::numeric_limits<int32_t>::max()}) {
    return false;
  }
  *value = static_cast<int32_t>(parsed);
  // `*text` moves only on success, so a failed read leaves the varint bytes in place.
  text->remove_prefix(end - text->data());
  return true;
}

// One edit: an unchanged run of `old_length` bytes, or a change of
// `old_length` bytes into `new_length`.
struct Record {
  bool change;
  int32_t old_length;
  int32_t new_length;
};

// Reads one record from the front of `*text`.
bool ReadRecord(absl::string_view* text, Record* record) {
  if (text->empty()) return false;
  const auto head = static_cast<uint8_t>(text->front());
  text->remove_prefix(1);
  if (head < kLongUnchanged) {
    *record = {false, head, head};
    return true;
  }
  if (head == kLongUnchanged) {
    int32_t length;
    if (!ReadVarint32(text, &length)) return false;
    *record = {false, length, length};
    return true;
  }
  // For a change head such as 0xDA, (0xDA >> 3) & 7 = 3 and 0xDA & 7 = 2, which gives a change of
  // 3 bytes into 2.
  int32_t old_length = (head >> 3) & 7;
  int32_t new_length = head & 7;
  // The old length's varint is read before the new one's, in the order WriteRecord appends them.
  if (old_length == kLengthFollows && !ReadVarint32(text, &old_length)) {
    return false;
  }
  if (new_length == kLengthFollows && !ReadVarint32(text, &new_length)) {
    return false;
  }
  *record = {true, old_length, new_length};
  return true;
}

void WriteRecord(const icu::Edits::Iterator& edit, std::string* out) {
  if (!edit.hasChange()) {
    const int32_t length = edit.oldLength();
    // A run of 191 bytes gets head 0xBF and then the varint bytes 0xBF 0x01.
    if (length < kLongUnchanged) {
      out->push_back(static_cast<char>(length));
    } else {
      out->push_back(static_cast<char>(kLongUnchanged));
      AppendVarint32(out, length);
    }
    return;
  }
  const auto old_length = static_cast<uint32_t>(edit.oldLength());
  const auto new_length = static_cast<uint32_t>(edit.newLength());
  // A change of 2 into 300 gives head 0xC0 | 2 << 3 | 7 = 0xD7, then 300 as the varint 0xAC 0x02.
  const uint32_t old_field = std::min(old_length, kLengthFollows);
  const uint32_t new_field = std::min(new_length, kLengthFollows);
  out->push_back(static_cast<char>(kChangeFlag | (old_field << 3) | new_field));
  if (old_field == kLengthFollows) AppendVarint32(out, old_length);
  if (new_field == kLengthFollows) AppendVarint32(out, new_length);
}

// `offset` snapped back to the start of the character of `text` it falls
// in; an offset right after a whole character stays.
int32_t SnapToCharStart(int32_t offset, const char* text) {
  if (offset <= 0) return 0;
  int32_t first = offset - 1;
  // Walks back over continuation bytes to the lead byte. The walk reads `text` below `offset`, so
  // `text` must hold at least that many bytes.
  while (first >= 0 && utf8_internal::IsContinuationByte(text[first])) {
    --first;
  }
  if (first < 0) return 0;
  const int length = utf8_internal::SequenceLengthByNibble(text[first]);
  // With "a", a three-byte sequence and "b", offset 3 finds the lead at 1; 1 + 3 is not 3, so 1 is
  // returned. Offset 4 gives 1 + 3 = 4 and stays.
  return first + length == offset ? offset : first;
}

}  // namespace

OffsetMap::OffsetMap(absl::string_view serialized_offset_map) {
  // A text shorter than nine bytes compares unequal too, so an empty string is also fatal.
  BASE_CHECK_EQ(kFile, 0, serialized_offset_map.compare(0, 9, "OffEdits1", 9));
  absl::string_view rest = serialized_offset_map.substr(kMagic.size());
  int32_t count = 0;
  // The magic alone leaves a count of 0 and an empty map. A count that cannot be read becomes -1,
  // which skips the loop and logs.
  if (!rest.empty() && !ReadVarint32(&rest, &count)) count = -1;
  // Both texts must stay within the signed 32-bit offsets of the edits.
  int64_t old_total = 0;
  int64_t new_total = 0;
  constexpr int64_t kMaxTotal = std::numeric_limits<int32_t>::max();
  for (int32_t i = 0; i < count; ++i) {
    Record record;
    // Short-circuiting stops at the first failed read or the first total past the limit. The
    // records added before it stay in edits_.
    if (!ReadRecord(&rest, &record) ||
        (old_total += record.old_length) > kMaxTotal ||
        (new_total += record.new_length) > kMaxTotal) {
      count = -1;
      break;
    }
    if (record.change) {
      edits_.addReplace(record.old_length, record.new_length);
    } else {
      edits_.addUnchanged(record.old_length);
    }
  }
  if (count < 0) {
    // The offset counts the bytes the reader has taken so far, including part of a record that
    // failed.
    BASE_LOG(kFile, ERROR) << "Offset map cut off or malformed at byte "
                           << serialized_offset_map.size() - rest.size();
  }
}

void OffsetMap::AppendEdits(const icu::Edits& edits) {
  kxicu::ErrorCode error;
  icu::Edits::Iterator edit = edits.getFineIterator();
  while (edit.next(error)) {
    if (edit.hasChange()) {
      edits_.addReplace(edit.oldLength(), edit.newLength());
    } else {
      edits_.addUnchanged(edit.oldLength());
    }
  }
  // Without this, a kept iterator would map over the edits as they were before the append.
  iterator_valid_ = false;
}

void OffsetMap::Copy(int32_t bytes) {
  // A count of zero or less returns before iterator_valid_ is touched, so the kept iterator stays
  // usable.
  if (bytes <= 0) return;
  edits_.addUnchanged(bytes);
  iterator_valid_ = false;
}

void OffsetMap::Delete(int32_t bytes) {
  if (bytes <= 0) return;
  edits_.addReplace(bytes, 0);
  iterator_valid_ = false;
}

void OffsetMap::Insert(int32_t bytes) {
  if (bytes <= 0) return;
  edits_.addReplace(0, bytes);
  iterator_valid_ = false;
}

std::string OffsetMap::Serialize() const {
  kxicu::ErrorCode error;
  std::string records;
  uint32_t count = 0;
  icu::Edits::Iterator edit = edits_.getFineIterator();
  while (edit.next(error)) {
    WriteRecord(edit, &records);
    ++count;
  }
  // The records are built apart first because the count comes before them and is known only after
  // the walk. An empty map gives the magic plus a single zero byte.
  std::string serialized(kMagic);
  AppendVarint32(&serialized, count);
  serialized += records;
  return serialized;
}

std::string OffsetMap::DebugString() const {
  kxicu::ErrorCode error;
  std::string text = "{Offsetmap icu::Edits:";
  icu::Edits::Iterator edit = edits_.getFineIterator();
  while (edit.next(error)) {
    if (!edit.hasChange()) {
      absl::StrAppendFormat(&text, " =%d", edit.oldLength());
    } else if (edit.oldLength() == 0) {
      absl::StrAppendFormat(&text, " +%d", edit.newLength());
    } else if (edit.newLength() == 0) {
      absl::StrAppendFormat(&text, " -%d", edit.oldLength());
    } else {
      absl::StrAppendFormat(&text, " %d->%d", edit.oldLength(),
                            edit.newLength());
    }
  }
  text += "}";
  return text;
}

icu::Edits::Iterator& OffsetMap::Iterator() {
  // The iterator is rebuilt only after an edit. Otherwise it keeps its position between calls, and
  // returning it by reference lets mapping move that position in place.
  if (!iterator_valid_) {
    iterator_ = edits_.getFineIterator();
    iterator_valid_ = true;
  }
  return iterator_;
}

int32_t OffsetMap::MapBack(int32_t output_offset) {
  kxicu::ErrorCode error;
  return Iterator().sourceIndexFromDestinationIndex(output_offset, error);
}

int32_t OffsetMap::MapForward(int32_t input_offset) {
  kxicu::ErrorCode error;
  return Iterator().destinationIndexFromSourceIndex(input_offset, error);
}

int32_t OffsetMap::MapBackToCharStart(int32_t output_offset,
                                      const char* input) {
  // MapBack yields an input offset, so the snap reads `input`.
  return SnapToCharStart(MapBack(output_offset), input);
}

int32_t OffsetMap::MapForwardToCharStart(int32_t input_offset,
                                         const char* output) {
  return SnapToCharStart(MapForward(input_offset), output);
}

bool OffsetMap::ComposeOffsetMaps(const OffsetMap& later,
                                  const OffsetMap& earlier, OffsetMap* result) {
  kxicu::ErrorCode error;
  // Merged apart from `result`, which may be one of the inputs.
  icu::Edits merged;
  // The earlier map comes first in the merge, because its output is the later map's input.
  merged.mergeAndAppend(earlier.edits_, later.edits_, error);
  if (error.get() == U_ILLEGAL_ARGUMENT_ERROR) {
    error.reset();  // the maps do not fit together: an answer, not a fault
    return false;
  }
  // `result` is assigned only after the merge has succeeded. This way a false return leaves it
  // untouched, and a `result` that is also an input is still read whole.
  result->edits_ = std::move(merged);
  result->iterator_valid_ = false;
  return true;
}
