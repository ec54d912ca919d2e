/*
 * Builds, at compile time, the state rows for two UTF8StateTable validators. The first accepts
 * structurally valid UTF-8. The second also rejects most C0 controls, DEL, C1 controls, surrogates
 * and noncharacters. Each row has 256 one-byte entries indexed by the next byte, which matches
 * row_shift 8. Any byte a row does not set stays kExitBadUTF8, while surrogates and the unfit
 * characters get kExitReject. Each table also has a flag array that is 0 for exactly the bytes its
 * between-character rows accept as a whole one-byte character.
 */
#include "util/utf8/internal/utf8_validity_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace utf8_internal {
namespace {

// Rows of 256 entries, every entry kExitBadUTF8 until set.
template <size_t kStates>
struct Rows {
  // Row r starts at entry r * 256.
  std::array<uint8_t, kStates * 256> entries;

  constexpr Rows() : entries() {
    for (uint8_t& entry : entries) entry = kExitBadUTF8;
  }
  // Writes the inclusive range first to last. A later call overwrites an earlier one for the same
  // bytes.
  constexpr void Set(int state, int first, int last, int value) {
    for (int byte = first; byte <= last; ++byte) {
      entries[state * 256 + byte] = static_cast<uint8_t>(value);
    }
  }
};

// State 0 is between characters. State 1 needs one more continuation byte and state 3 needs two;
// states 2, 4, 5, 6 and 7 limit the next byte. For example, F4 8F BF BF goes 0, 6, 3, 1, 0, while
// F4 90 is bad.
constexpr Rows<9> StructuralRows() {
  Rows<9> rows;
  rows.Set(0, 0x00, 0x7F, 0);
  rows.Set(0, 0xC2, 0xDF, 1);
  rows.Set(0, 0xE0, 0xE0, 2);
  rows.Set(0, 0xE1, 0xEC, 3);
  rows.Set(0, 0xEE, 0xEF, 3);
  rows.Set(0, 0xF0, 0xF0, 4);
  rows.Set(0, 0xF1, 0xF3, 5);
  rows.Set(0, 0xF4, 0xF4, 6);
  // ED gets its own state so that a second byte of A0 to BF, a surrogate, can go to state 8.
  rows.Set(0, 0xED, 0xED, 7);
  rows.Set(1, 0x80, 0xBF, 0);
  rows.Set(2, 0xA0, 0xBF, 1);  // no overlong three-byte forms
  rows.Set(3, 0x80, 0xBF, 1);
  rows.Set(4, 0x90, 0xBF, 3);  // no overlong four-byte forms
  rows.Set(5, 0x80, 0xBF, 3);
  rows.Set(6, 0x80, 0x8F, 3);  // nothing above U+10FFFF
  rows.Set(7, 0x80, 0x9F, 1);
  rows.Set(7, 0xA0, 0xBF, 8);
  rows.Set(8, 0x80, 0xBF, kExitReject);  // a surrogate
  return rows;
}

// States 0 to 3 are between characters and count the ASCII characters read
// since the last other one.
constexpr Rows<17> InterchangeRows() {
  Rows<17> rows;
  for (int state = 0; state <= 3; ++state) {
    // Every counted ASCII byte moves to the next state, and the fourth one in a row yields
    // kExitDoAgain. For example, "abcd" goes 0, 1, 2, 3, then exits.
    const int ascii = state < 3 ? state + 1 : kExitDoAgain;
    rows.Set(state, 0x09, 0x0A, ascii);
    rows.Set(state, 0x0C, 0x0D, ascii);
    rows.Set(state, 0x20, 0x7E, ascii);
    rows.Set(state, 0x00, 0x08, kExitReject);
    rows.Set(state, 0x0B, 0x0B, kExitReject);
    rows.Set(state, 0x0E, 0x1F, kExitReject);
    rows.Set(state, 0x7F, 0x7F, kExitReject);
    // C2, ED, EF, F0 and F4 get their own states so the next byte can be checked for C1 controls,
    // surrogates, noncharacters, overlong forms and the U+10FFFF limit.
    rows.Set(state, 0xC2, 0xC2, 7);
    rows.Set(state, 0xC3, 0xDF, 4);
    rows.Set(state, 0xE0, 0xE0, 5);
    rows.Set(state, 0xE1, 0xEC, 6);
    rows.Set(state, 0xEE, 0xEE, 6);
    rows.Set(state, 0xED, 0xED, 8);
    rows.Set(state, 0xEF, 0xEF, 10);
    rows.Set(state, 0xF0, 0xF0, 13);
    rows.Set(state, 0xF1, 0xF3, 15);
    rows.Set(state, 0xF4, 0xF4, 16);
  }
  rows.Set(4, 0x80, 0xBF, 0);
  rows.Set(5, 0xA0, 0xBF, 4);
  rows.Set(6, 0x80, 0xBF, 4);
  rows.Set(7, 0x80, 0x9F, kExitReject);  // C1 controls
  rows.Set(7, 0xA0, 0xBF, 0);
  // ED followed by 80 to 9F is a valid three-byte start, so one continuation byte (state 4)
  // remains.
  rows.Set(8, 0x80, 0x9F, 4);
  rows.Set(8, 0xA0, 0xBF, 9);
  rows.Set(9, 0x80, 0xBF, kExitReject);  // surrogates
  // EF: U+FDD0 to U+FDEF and U+FFFE, U+FFFF are noncharacters.
  rows.Set(10, 0x80, 0xB6, 4);
  rows.Set(10, 0xB8, 0xBE, 4);
  rows.Set(10, 0xB7, 0xB7, 11);
  rows.Set(10, 0xBF, 0xBF, 12);
  rows.Set(11, 0x80, 0x8F, 0);
  rows.Set(11, 0xB0, 0xBF, 0);
  rows.Set(11, 0x90, 0xAF, kExitReject);
  rows.Set(12, 0x80, 0xBD, 0);
  rows.Set(12, 0xBE, 0xBF, kExitReject);
  // Four-byte forms: the last two code points of every plane.
  for (int plane_low : {0x90, 0xA0, 0xB0}) {
    rows.Set(13, plane_low, plane_low + 0x0E, 6);
    rows.Set(13, plane_low + 0x0F, plane_low + 0x0F, 14);
  }
  rows.Set(14, 0x80, 0xBE, 4);
  rows.Set(14, 0xBF, 0xBF, 12);
  for (int plane_low : {0x80, 0x90, 0xA0, 0xB0}) {
    rows.Set(15, plane_low, plane_low + 0x0E, 6);
    rows.Set(15, plane_low + 0x0F, plane_low + 0x0F, 14);
  }
  // F4 allows a second byte only up to 8F, which keeps code points at or below U+10FFFF.
  rows.Set(16, 0x80, 0x8E, 6);
  rows.Set(16, 0x8F, 0x8F, 14);
  return rows;
}

template <typename Predicate>
constexpr std::array<uint8_t, 256> FastFlags(Predicate flagged) {
  std::array<uint8_t, 256> flags{};
  for (int byte = 0; byte < 256; ++byte) flags[byte] = flagged(byte) ? 1 : 0;
  return flags;
}

constexpr Rows<9> kStructuralRows = StructuralRows();
constexpr Rows<17> kInterchangeRows = InterchangeRows();
// Flags every byte from 0x80 up, exactly the bytes that row 0 does not send back to state 0.
constexpr std::array<uint8_t, 256> kStructuralFastFlags =
    FastFlags([](int byte) { return byte >= 0x80; });
// Leaves unflagged exactly the tab, LF, FF, CR and 0x20 to 0x7E bytes that rows 0 to 3 count as
// ASCII.
constexpr std::array<uint8_t, 256> kInterchangeFastFlags =
    FastFlags([](int byte) {
      const bool allowed_control =
          byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D;
      return byte >= 0x7F || (byte < 0x20 && !allowed_control);
    });

}  // namespace

// Only row 0 is an initial state. The table has 9 * 256 = 2304 entries.
const UTF8StateTable kStructurallyValidTable = {
    /*initial_state=*/0,
    /*initial_states_size=*/256,
    /*table_size=*/static_cast<uint32_t>(kStructuralRows.entries.size()),
    /*max_expansion=*/0,
    /*row_shift=*/8,
    /*entry_bytes=*/1,
    /*fast_low=*/0x20202020,
    /*fast_high=*/0x00000000,
    kStructuralRows.entries.data(),
    /*remap_entries=*/nullptr,
    /*remap_bytes=*/nullptr,
    kStructuralFastFlags.data()};

// Rows 0 to 3, the between-character counting states, are initial states. The table has 17 * 256 =
// 4352 entries.
const UTF8StateTable kInterchangeValidTable = {
    /*initial_state=*/0,
    /*initial_states_size=*/4 * 256,
    /*table_size=*/static_cast<uint32_t>(kInterchangeRows.entries.size()),
    /*max_expansion=*/0,
    /*row_shift=*/8,
    /*entry_bytes=*/1,
    /*fast_low=*/0x20202020,
    /*fast_high=*/0x01010101,
    kInterchangeRows.entries.data(),
    /*remap_entries=*/nullptr,
    /*remap_bytes=*/nullptr,
    kInterchangeFastFlags.data()};

}  // namespace utf8_internal
