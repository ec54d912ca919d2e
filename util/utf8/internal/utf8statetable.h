#ifndef PELKO_UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_
#define PELKO_UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_

// UTF-8 state tables: automata, held in constant tables, that read UTF-8 one
// byte at a time. One descriptor serves scanning (how far a text is
// acceptable), property lookup (the value a table stores for one character)
// and replacement (rewriting characters while copying).
//
// The row of state s starts at states + initial_state + (s << row_shift);
// its entry for byte b is at row + b. Initial-state rows are 256 entries
// wide. In tables of 64-entry rows a non-initial row only holds the
// continuation bytes 0x80 to 0xBF (at row + 0x80 to row + 0xBF), so such
// tables run only over structurally valid UTF-8. An entry below
// kExitBadUTF8 (0x8000 in 16-bit tables) is the next state; others exit.

#include <cstdint>

#include "absl/strings/string_view.h"

class OffsetMap;

enum StateTableExit {
  kExitDstFull = 239,    // replacement ran out of output space; never stored
  kExitBadUTF8 = 240,    // not UTF-8, or the input ends inside a character
  kExitOK = 241,         // the whole input was processed
  kExitReject = 242,     // a well-formed character the table refuses
  kExitReplace1 = 243,   // replacement: the last byte is replaced
  kExitReplace2 = 244,   // ... the last two bytes
  kExitReplace3 = 245,   // ... the last three bytes
  kExitReplace21 = 246,  // the last two bytes become one
  kExitReplace31 = 247,  // the last three bytes become one
  kExitReplace32 = 248,  // the last three bytes become two
  kExitRemap1 = 249,     // through a RemapEntry chosen by an 8-bit index
  kExitRemap2 = 250,     // through a RemapEntry chosen by a 16-bit index
  kExitReplace1Initial = 251,  // the last byte, in an initial 64-entry row
  kExitRemapKana = 252,  // kExitRemap1, then the half-width voiced-mark rule
  kExitDoAgain = 253,    // stop so that the fast path takes over again
};

// A replacement record of a replace table.
struct RemapEntry {
  // Bits 0-6: bytes removed from the end of the output. Bit 7: the next
  // state follows the replacement string in remap_bytes (one byte, or two
  // most significant first in 16-bit tables) instead of state 0.
  uint8_t delete_count;
  // Bits 0-6: bytes appended from remap_bytes. Bit 7: the next record is
  // this one's alternate, used when the caller's text is not plain text.
  uint8_t add_count;
  uint16_t bytes_offset;  // of the replacement string in remap_bytes
};

template <typename Entry>
struct UTF8StateTableOf {
  uint32_t initial_state;        // offset of the row of state 0 in states
  uint32_t initial_states_size;  // rows starting fewer entries after it are
                                 // initial: the automaton is between chars
  uint32_t table_size;           // entries in states
  int32_t max_expansion;         // informational only
  int32_t row_shift;             // log2 of the row length: 8 or 6
  int32_t entry_bytes;           // sizeof(Entry)
  uint32_t fast_low;             // a byte L in all four bytes
  uint32_t fast_high;            // a byte H in all four bytes
  const Entry* states;
  const RemapEntry* remap_entries;  // replace tables only
  const uint8_t* remap_bytes;       // replace tables only
  // Nonzero for each byte that the fast path hands to the automaton. Every
  // such byte b must fail the word test: b < L or b + H >= 0x80.
  const uint8_t* fast_flags;
};

using UTF8StateTable = UTF8StateTableOf<uint8_t>;
using UTF8StateTable2 = UTF8StateTableOf<uint16_t>;

// Runs `table` over `text` and returns kExitOK with everything consumed, or
// the exit code that stopped it (kExitBadUTF8, kExitReject, or another code
// of 240 or more stored in the table; never kExitDoAgain) with
// `*bytes_consumed` at the first byte of the character it stopped in.
int GenericScan(const UTF8StateTable& table, absl::string_view text,
                int32_t* bytes_consumed);

// GenericScan after skipping the leading bytes below 0x80.
int GenericScanSkipAscii(const UTF8StateTable& table, absl::string_view text,
                         int32_t* bytes_consumed);

// The value `table` stores for the character at `*cursor`, reading it
// through the rows of its bytes. Moves `*cursor` past the character and
// lowers `*remaining`. A byte that cannot start a character, or a character
// cut off by `*remaining`, gives 0 and moves one byte; nothing is read or
// moved when `*remaining` is 0 or less. Continuation bytes are not checked.
uint8_t LookupProperty(const UTF8StateTable& table, const char** cursor,
                       int32_t* remaining);
uint16_t LookupProperty2(const UTF8StateTable2& table, const char** cursor,
                         int32_t* remaining);

// LookupProperty over a table in the relative layout: the third (fourth)
// byte of a character is looked up in a row that a block, chosen by the
// value of the first (two) bytes, selects by a signed row offset stored in
// the block's first row for the second (third) byte. A block is 16 rows.
uint8_t LookupPropertyRelative(const UTF8StateTable& table, const char** cursor,
                               int32_t* remaining);

// Whether the value stored for the one character at the start of the
// `length` bytes at `character` is nonzero. A character cut off by `length`
// has no property; a continuation byte is looked up on its own.
bool HasProperty(const UTF8StateTable& table, const char* character,
                 int32_t length);
bool HasProperty2(const UTF8StateTable2& table, const char* character,
                  int32_t length);
bool HasPropertyRelative(const UTF8StateTable& table, const char* character,
                         int32_t length);

// How far `text` runs without a character whose value is nonzero: kExitOK
// with `*bytes_consumed` at that character (or the end), or kExitBadUTF8 at
// a character that cannot start or is cut off by the end.
int SpanWithoutProperty2(const UTF8StateTable2& table, absl::string_view text,
                         int32_t* bytes_consumed);

// Replacement: copies `source` to `destination` and rewrites characters on
// the way as a replace table directs. Reports the input bytes used, the
// output bytes written and the characters replaced, so that a caller can
// continue after a full buffer, and appends every change of length to
// `offset_map` when one is given (a replacement of the same length counts
// as unchanged). With a capacity below the source length nothing is done
// and the result is kExitDstFull.
//
// A pass ends at the end of the input (kExitOK, or kExitBadUTF8 inside a
// character), at a replacement that does not fit (kExitDstFull), or at an
// exit that is not a replacement (kExitReject, kExitBadUTF8, kExitDoAgain,
// ...); the counts then stop before the character in progress, never half
// of one. Tables of 64-entry rows take structurally valid text only.
// `plain_text` false picks the alternate replacements (entities) of
// tables that have them.
int GenericReplace(const UTF8StateTable& table, absl::string_view source,
                   char* destination, int32_t capacity, bool plain_text,
                   int32_t* bytes_consumed, int32_t* bytes_filled,
                   int32_t* chars_changed, OffsetMap* offset_map);

// GenericReplace over 16-bit entries. kExitDoAgain does not end it: a new
// pass starts where the last one stopped.
int GenericReplace2(const UTF8StateTable2& table, absl::string_view source,
                    char* destination, int32_t capacity, bool plain_text,
                    int32_t* bytes_consumed, int32_t* bytes_filled,
                    int32_t* chars_changed, OffsetMap* offset_map);

// GenericReplace repeated on the rest of the source while it returns
// kExitDoAgain; the counts are totals.
int GenericReplaceAll(const UTF8StateTable& table, absl::string_view source,
                      char* destination, int32_t capacity, bool plain_text,
                      int32_t* bytes_consumed, int32_t* bytes_filled,
                      int32_t* chars_changed, OffsetMap* offset_map);

// Lowercases the ASCII prefix of the source (A to Z; other bytes are
// copied), a word at a time. kExitOK when fewer than 4 bytes are left
// unhandled, else kExitDoAgain; kExitDstFull, doing nothing, with a
// capacity below the source length.
int AsciiLowerFastPath(const char* source, int32_t length, char* destination,
                       int32_t capacity, int32_t* bytes_consumed,
                       int32_t* bytes_filled, int32_t* chars_changed);

#endif  // PELKO_UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_
