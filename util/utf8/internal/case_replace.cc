#include "util/utf8/internal/case_replace.h"

#include "util/utf8/internal/utf8_case_tables.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

using utf8_internal::kFoldCaseTable;
using utf8_internal::kLowerCaseTable;
using utf8_internal::kLowerCaseWidthKanaTable;
using utf8_internal::kLowerCaseWidthTable;
using utf8_internal::kTitleCaseTable;
using utf8_internal::kUpperCaseTable;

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

// ASCII runs through the fast path, the rest through `table`, in turns.
int FastPathAndTable(const UTF8StateTable& table, absl::string_view source,
                     char* destination, int32_t capacity,
                     int32_t* bytes_consumed, int32_t* bytes_filled,
                     int32_t* chars_changed, OffsetMap* offset_map) {
  Totals totals;
  int e = kExitOK;
  while (static_cast<size_t>(totals.consumed) < source.size()) {
    int32_t consumed, filled, changed;
    absl::string_view rest = source.substr(totals.consumed);
    if (static_cast<uint8_t>(rest.front()) < 0x80) {
      e = AsciiLowerFastPath(rest.data(), static_cast<int32_t>(rest.size()),
                             destination + totals.filled,
                             capacity - totals.filled, &consumed, &filled,
                             &changed);
      totals.Add(consumed, filled, changed);
      if (offset_map != nullptr) offset_map->Copy(filled);
      if (e == kExitDstFull) break;
      e = kExitOK;
      rest = source.substr(totals.consumed);
      if (rest.empty()) break;
    }
    e = GenericReplace(table, rest, destination + totals.filled,
                       capacity - totals.filled, /*plain_text=*/false,
                       &consumed, &filled, &changed, offset_map);
    totals.Add(consumed, filled, changed);
    if (e != kExitDoAgain) break;
  }
  totals.Store(bytes_consumed, bytes_filled, chars_changed);
  return e;
}

}  // namespace

int CaseFoldReplace(absl::string_view source, char* destination,
                    int32_t capacity, int32_t* bytes_consumed,
                    int32_t* bytes_filled, int32_t* chars_changed) {
  return FastPathAndTable(kFoldCaseTable, source, destination, capacity,
                          bytes_consumed, bytes_filled, chars_changed, nullptr);
}

int LowerCaseReplace(absl::string_view source, char* destination,
                     int32_t capacity, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed,
                     bool simple, bool fold_kana, OffsetMap* offset_map) {
  const UTF8StateTable& table = simple      ? kLowerCaseTable
                                : fold_kana ? kLowerCaseWidthKanaTable
                                            : kLowerCaseWidthTable;
  return FastPathAndTable(table, source, destination, capacity, bytes_consumed,
                          bytes_filled, chars_changed, offset_map);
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
    const int e = GenericReplace(table, rest, buffer.data(),
                                 static_cast<int32_t>(buffer.size()),
                                 /*plain_text=*/false, &consumed, &filled,
                                 &changed, nullptr);
    output->append(buffer.data(), filled);
    total_changed += changed;
    position += consumed;
    if (e != kExitDoAgain && e != kExitDstFull) break;
    if (consumed == 0) extra *= 2;
  }
  return total_changed;
}
