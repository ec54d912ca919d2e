#include "util/utf8/internal/case_replace.h"

#include <cstring>

#include "util/utf8/internal/utf8_bytes.h"
#include "util/utf8/internal/utf8_replace_tables.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

using utf8_internal::kFoldCaseTable;
using utf8_internal::kLowerCaseTable;
using utf8_internal::kLowerCaseWidthKanaTable;
using utf8_internal::kLowerCaseWidthTable;
using utf8_internal::kTitleCaseTable;
using utf8_internal::kUpperCaseTable;
using utf8_internal::SequenceLengthByNibble;

// Counts summed over the steps of one operation.
struct Totals {
  int32_t consumed = 0;
  int32_t filled = 0;
  int32_t changed = 0;

  void Add(int32_t step_consumed, int32_t step_filled, int32_t step_changed) {
    consumed += step_consumed;
    filled += step_filled;
    changed += step_changed;
  }
  void Store(int32_t* bytes_consumed, int32_t* bytes_filled,
             int32_t* chars_changed) const {
    *bytes_consumed = consumed;
    *bytes_filled = filled;
    *chars_changed = changed;
  }
};

// The first bytes under which `table`, a table of 64-entry rows, changes
// no character: those whose subtree of states holds no exit. Computed once
// per table.
class UnchangedLeads {
 public:
  explicit UnchangedLeads(const UTF8StateTable& table) : table_(table) {
    const uint8_t* base = table.states + table.initial_state;
    for (int b = 0x80; b <= 0xBF; ++b) copied_[b] = true;
    for (int b = 0xC2; b <= 0xF4; ++b) {
      const int length = SequenceLengthByNibble(static_cast<uint8_t>(b));
      unchanged_[b] = base[b] < kExitBadUTF8 && Unchanged(base[b], length - 1);
      copied_[b] = unchanged_[b];
    }
  }

  // Whether the character that `first` starts stays as it is.
  bool IsUnchangedLead(uint8_t first) const { return unchanged_[first]; }

  // Whether `byte`, in valid text, belongs to a character that stays as it
  // is and is not ASCII: an unchanged first byte or any continuation byte
  // (those after a changing first byte are never reached).
  bool IsCopied(uint8_t byte) const { return copied_[byte]; }

 private:
  // Whether the `remaining` continuation bytes read from `state` always
  // end back in state 0 without an exit.
  bool Unchanged(uint32_t state, int remaining) {
    const uint8_t* row =
        table_.states + table_.initial_state + (state << table_.row_shift);
    for (int b = 0x80; b <= 0xBF; ++b) {
      const uint8_t entry = row[b];
      if (entry >= kExitBadUTF8) return false;
      if (remaining == 1 ? entry != 0 : !Unchanged(entry, remaining - 1)) {
        return false;
      }
    }
    return true;
  }

  const UTF8StateTable& table_;
  bool unchanged_[256] = {};
  bool copied_[256] = {};
};

// Runs of characters `table` leaves alone are copied whole: ASCII is
// lowered a word at a time, other characters under unchanged first bytes
// copied; the characters between go through `table`.
int FastPathAndTable(const UTF8StateTable& table,
                     const UnchangedLeads& unchanged, absl::string_view source,
                     char* destination, int32_t capacity,
                     int32_t* bytes_consumed, int32_t* bytes_filled,
                     int32_t* chars_changed, OffsetMap* offset_map) {
  Totals totals;
  int e = kExitOK;
  const auto* const bytes = reinterpret_cast<const uint8_t*>(source.data());
  const auto size = static_cast<int32_t>(source.size());
  while (totals.consumed < size) {
    if (capacity - totals.filled < size - totals.consumed) {
      e = kExitDstFull;
      break;
    }
    int32_t consumed, filled, changed;
    const int32_t start = totals.consumed;
    if (bytes[start] < 0x80) {
      // Has the room checked above, and always takes the first byte.
      AsciiLowerFastPath(source.data() + start, size - start,
                         destination + totals.filled, capacity - totals.filled,
                         &consumed, &filled, &changed);
      totals.Add(consumed, filled, changed);
      if (offset_map != nullptr) offset_map->Copy(filled);
      e = kExitOK;
      continue;
    }
    // A run of characters to copy, or else one to run through the table.
    // Byte by byte, so that no load waits for the one before: in valid
    // text the run ends on a character boundary.
    int32_t end = start;
    if (unchanged.IsUnchangedLead(bytes[start])) {
      while (end < size && unchanged.IsCopied(bytes[end])) ++end;
    }
    if (end > start) {
      std::memcpy(destination + totals.filled, bytes + start, end - start);
      totals.Add(end - start, end - start, 0);
      if (offset_map != nullptr) offset_map->Copy(end - start);
      continue;
    }
    while (end < size && bytes[end] >= 0x80 &&
           !unchanged.IsUnchangedLead(bytes[end])) {
      ++end;
    }
    e = GenericReplace(table, source.substr(start, end - start),
                       destination + totals.filled, capacity - totals.filled,
                       /*plain_text=*/false, &consumed, &filled, &changed,
                       offset_map);
    totals.Add(consumed, filled, changed);
    if (e != kExitOK && e != kExitDoAgain) break;
  }
  totals.Store(bytes_consumed, bytes_filled, chars_changed);
  return e;
}

}  // namespace

int CaseFoldReplace(absl::string_view source, char* destination,
                    int32_t capacity, int32_t* bytes_consumed,
                    int32_t* bytes_filled, int32_t* chars_changed) {
  static const UnchangedLeads* const kUnchanged =
      new UnchangedLeads(kFoldCaseTable);
  return FastPathAndTable(kFoldCaseTable, *kUnchanged, source, destination,
                          capacity, bytes_consumed, bytes_filled, chars_changed,
                          nullptr);
}

int LowerCaseReplace(absl::string_view source, char* destination,
                     int32_t capacity, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed, bool simple,
                     bool fold_kana, OffsetMap* offset_map) {
  static const UnchangedLeads* const kSimple =
      new UnchangedLeads(kLowerCaseTable);
  static const UnchangedLeads* const kWidth =
      new UnchangedLeads(kLowerCaseWidthTable);
  static const UnchangedLeads* const kWidthKana =
      new UnchangedLeads(kLowerCaseWidthKanaTable);
  const UTF8StateTable& table = simple      ? kLowerCaseTable
                                : fold_kana ? kLowerCaseWidthKanaTable
                                            : kLowerCaseWidthTable;
  const UnchangedLeads& unchanged = simple      ? *kSimple
                                    : fold_kana ? *kWidthKana
                                                : *kWidth;
  return FastPathAndTable(table, unchanged, source, destination, capacity,
                          bytes_consumed, bytes_filled, chars_changed,
                          offset_map);
}

int UpperCaseReplace(absl::string_view source, char* destination,
                     int32_t capacity, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed) {
  return GenericReplace(kUpperCaseTable, source, destination, capacity,
                        /*plain_text=*/false, bytes_consumed, bytes_filled,
                        chars_changed, nullptr);
}

int TitleCaseReplace(absl::string_view source, char* destination,
                     int32_t capacity, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed) {
  return GenericReplace(kTitleCaseTable, source, destination, capacity,
                        /*plain_text=*/false, bytes_consumed, bytes_filled,
                        chars_changed, nullptr);
}

int LowerCaseWidthKanaToString(const char* source, int32_t length,
                               std::string* output) {
  output->clear();
  const absl::string_view text(source, length > 0 ? length : 0);
  const UTF8StateTable& table = kLowerCaseWidthKanaTable;
  std::string buffer;
  int32_t position = 0;
  int32_t total_changed = 0;
  // Room for what is left plus the largest growth of one character, so
  // that every pass gets at least one character done; more when a pass
  // still does nothing.
  int32_t extra = table.max_expansion;
  while (static_cast<size_t>(position) < text.size()) {
    const absl::string_view rest = text.substr(position);
    buffer.resize(rest.size() + extra);
    int32_t consumed, filled, changed;
    const int e = GenericReplace(
        table, rest, buffer.data(), static_cast<int32_t>(buffer.size()),
        /*plain_text=*/false, &consumed, &filled, &changed, nullptr);
    output->append(buffer.data(), filled);
    total_changed += changed;
    position += consumed;
    if (e != kExitDoAgain && e != kExitDstFull) break;
    if (consumed == 0) extra *= 2;
  }
  return total_changed;
}
