/*
 * Runs the byte automata of UTF-8 state tables over text and reads the value a table stores for
 * one character. GenericScan moves from state 0 along the row each entry names until an exit
 * entry. Before that it skips runs of bytes that the word test and `fast_flags` let through, and
 * it reports where it stopped at a character's first byte. The lookups chain one character's bytes
 * through rows, or through the relative block layout. Lookup and Has share the length rules behind
 * the public wrappers, and SpanWithoutProperty2 repeats the lookup until a nonzero value.
 */
#include "util/utf8/internal/utf8statetable.h"

#include "util/utf8/internal/utf8_bytes.h"

namespace {

using utf8_internal::IsContinuationByte;

// The first byte of the character that ends before `p`: back from p - 1
// over continuation bytes, never before `start`.
const uint8_t* CharacterStart(const uint8_t* start, const uint8_t* p) {
  // Stops at `start` even on a continuation byte, so a stray continuation byte at the front counts
  // as its own first byte.
  const uint8_t* q = p - 1;
  while (q > start && IsContinuationByte(*q)) --q;
  return q;
}

// The bytes a character needs by its first byte for the property lookups;
// 0 for a byte that cannot start one.
int LookupLength(uint8_t first) {
  // For example 0xE4 gives 3; a continuation byte (0x80 to 0xBF) and 0xF8 to 0xFF give 0.
  if (first < 0x80) return 1;
  if (first < 0xC0) return 0;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  if (first < 0xF8) return 4;
  return 0;
}

// The value of the `length` bytes at `p`, each read in the row the previous
// one chose.
template <typename Entry>
Entry ChainedValue(const UTF8StateTableOf<Entry>& table, const uint8_t* p,
                   int length) {
  const Entry* base = table.states + table.initial_state;
  Entry value = base[p[0]];
  for (int i = 1; i < length; ++i) {
    // Each value is a state; with 256-entry rows, value 6 after E4 sends B8 to base[6 * 256 +
    // 0xB8].
    value = base[(static_cast<uint32_t>(value) << table.row_shift) + p[i]];
  }
  return value;
}

// As ChainedValue, in the relative layout.
uint8_t RelativeValue(const UTF8StateTable& table, const uint8_t* p,
                      int length) {
  if (length <= 2) return ChainedValue(table, p, length);
  const uint8_t* base = table.states + table.initial_state;
  // The first bytes choose a block of 16 rows; the next one a row relative
  // to it, the last one the value in that row.
  const uint8_t block_number = ChainedValue(table, p, length - 2);
  // A block is 16 rows, so with 64-entry rows block 3 starts 3 * 1024 entries after the initial
  // row.
  const uint8_t* block = base + (block_number << (table.row_shift + 4));
  // The offset is signed, so the chosen row may lie before the block.
  const int row_offset = static_cast<int8_t>(block[p[length - 2]]);
  const uint8_t* row = block + row_offset * (1 << table.row_shift);
  return row[p[length - 1]];
}

// LookupProperty with the value function `value_of`.
template <typename Table, typename ValueOf>
auto Lookup(const Table& table, const char** cursor, int32_t* remaining,
            ValueOf value_of) -> decltype(value_of(table, nullptr, 0)) {
  // Nothing is read or moved here.
  if (*remaining <= 0) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(*cursor);
  int length = LookupLength(p[0]);
  const bool whole = length != 0 && length <= *remaining;
  // Moving one byte keeps a caller's loop going past a bad or cut-off byte, which yields 0.
  if (!whole) length = 1;
  *cursor += length;
  *remaining -= length;
  return whole ? value_of(table, p, length) : 0;
}

// The bytes HasProperty reads for a character; a continuation byte alone.
int MembershipLength(uint8_t first) {
  // A byte below 0xC0, ASCII or continuation, is read alone; 0xF8 and above are read as 4 bytes.
  if (first < 0xC0) return 1;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  return 4;
}

template <typename Table, typename ValueOf>
bool Has(const Table& table, const char* character, int32_t length,
         ValueOf value_of) {
  if (length <= 0) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(character);
  const int needed = MembershipLength(p[0]);
  // A character cut off by `length` has no property, whatever the table holds.
  return needed <= length && value_of(table, p, needed) != 0;
}

}  // namespace

int GenericScan(const UTF8StateTable& table, absl::string_view text,
                int32_t* bytes_consumed) {
  *bytes_consumed = 0;
  // An empty text is accepted with nothing consumed.
  if (text.empty()) return kExitOK;
  const auto* const start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = start + text.size();
  const uint8_t* const base = table.states + table.initial_state;
  const uint8_t* const flags = table.fast_flags;
  const uint8_t* src = start;
  for (;;) {
    // Skip 8 bytes at a time while none of them needs the automaton.
    while (end - src >= 8) {
      const uint32_t w1 = utf8_internal::LoadWord32(src);
      const uint32_t w2 = utf8_internal::LoadWord32(src + 4);
      // A zero result means no byte fell below L or reached 0x80 with H added. When the test
      // fails, the flags decide which half needs the automaton.
      if ((((w1 - table.fast_low) | (w1 + table.fast_high) |
            (w2 - table.fast_low) | (w2 + table.fast_high)) &
           0x80808080) == 0) {
        src += 8;
        continue;
      }
      if ((flags[src[0]] | flags[src[1]] | flags[src[2]] | flags[src[3]]) !=
          0) {
        break;
      }
      // Only the second half holds a flagged byte, so the first four are skipped.
      if ((flags[src[4]] | flags[src[5]] | flags[src[6]] | flags[src[7]]) !=
          0) {
        src += 4;
        break;
      }
      // Neither half is flagged: the word test failed on bytes the table passes.
      src += 8;
    }
    const uint8_t* row = base;
    uint32_t entry = 0;
    for (; src < end; ++src) {
      entry = row[*src];
      // `src` stays on the exiting byte; `row` is the row that byte was read in.
      if (entry >= kExitBadUTF8) break;
      row = base + (entry << table.row_shift);
    }
    // A row inside the initial states means no character is pending.
    const bool between_characters =
        static_cast<uint32_t>(row - base) < table.initial_states_size;
    if (src == end) {
      if (between_characters) {
        *bytes_consumed = static_cast<int32_t>(end - start);
        return kExitOK;
      }
      *bytes_consumed =
          static_cast<int32_t>(CharacterStart(start, end) - start);
      // For "a\xE4\xB8" this reports 1 consumed, the first byte of the cut-off character.
      return kExitBadUTF8;
    }
    // From a non-initial row the exit fell inside a character, so the report goes back to its
    // first byte.
    if (!between_characters) src = CharacterStart(start, src);
    // kExitDoAgain returns to the fast path at `src` with state 0, so it is never returned.
    if (entry != kExitDoAgain) {
      *bytes_consumed = static_cast<int32_t>(src - start);
      return static_cast<int>(entry);
    }
  }
}

int GenericScanSkipAscii(const UTF8StateTable& table, absl::string_view text,
                         int32_t* bytes_consumed) {
  const auto* const start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = start + text.size();
  const uint8_t* src = start;
  while (end - src >= 8 && ((utf8_internal::LoadWord32(src) |
                             utf8_internal::LoadWord32(src + 4)) &
                            0x80808080) == 0) {
    src += 8;
  }
  while (src < end && *src < 0x80) ++src;
  const auto skipped = static_cast<int32_t>(src - start);
  if (src == end) {
    *bytes_consumed = skipped;
    return kExitOK;
  }
  // The counts of the rest are relative to the substring, hence adding `skipped`.
  const int exit = GenericScan(table, text.substr(skipped), bytes_consumed);
  *bytes_consumed += skipped;
  return exit;
}

uint8_t LookupProperty(const UTF8StateTable& table, const char** cursor,
                       int32_t* remaining) {
  // The three lookups differ only in how the bytes are turned into a value.
  return Lookup(table, cursor, remaining, ChainedValue<uint8_t>);
}

uint16_t LookupProperty2(const UTF8StateTable2& table, const char** cursor,
                         int32_t* remaining) {
  return Lookup(table, cursor, remaining, ChainedValue<uint16_t>);
}

uint8_t LookupPropertyRelative(const UTF8StateTable& table, const char** cursor,
                               int32_t* remaining) {
  return Lookup(table, cursor, remaining, RelativeValue);
}

bool HasProperty(const UTF8StateTable& table, const char* character,
                 int32_t length) {
  return Has(table, character, length, ChainedValue<uint8_t>);
}

bool HasProperty2(const UTF8StateTable2& table, const char* character,
                  int32_t length) {
  return Has(table, character, length, ChainedValue<uint16_t>);
}

bool HasPropertyRelative(const UTF8StateTable& table, const char* character,
                         int32_t length) {
  return Has(table, character, length, RelativeValue);
}

int SpanWithoutProperty2(const UTF8StateTable2& table, absl::string_view text,
                         int32_t* bytes_consumed) {
  const auto* const start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = start + text.size();
  const uint8_t* src = start;
  int exit = kExitOK;
  while (src < end) {
    const int length = LookupLength(*src);
    // A byte that cannot start a character, or one cut off by the end, stops the span with
    // `*bytes_consumed` at it.
    if (length == 0 || length > end - src) {
      exit = kExitBadUTF8;
      break;
    }
    // A nonzero value ends the span with kExitOK before that character.
    if (ChainedValue(table, src, length) != 0) break;
    src += length;
  }
  *bytes_consumed = static_cast<int32_t>(src - start);
  return exit;
}
