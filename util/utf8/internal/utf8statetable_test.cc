/*
 * Checks the state-table scanners and property lookups by exit code, stopping offset and cursor
 * movement. Scan inputs are copied into exact-size heap buffers, then run through the two validity
 * tables. PropertyTable builds zeroed 256-entry rows and points a UTF8StateTableOf at them.
 * ChainedTable fills those rows so that a lead byte's entry names the row for the next byte, and a
 * final or ASCII byte's entry is the character's value.
 */
#include "util/utf8/internal/utf8statetable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "util/utf8/internal/utf8_validity_tables.h"

namespace {

using utf8_internal::kInterchangeValidTable;
using utf8_internal::kStructurallyValidTable;

struct ScanCase {
  std::string text;
  int exit;
  int consumed;
};

void ExpectScans(const UTF8StateTable& table,
                 const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    // An exact-size copy, so that a read past the end shows.
    std::unique_ptr<char[]> copy(new char[c.text.size()]);
    c.text.copy(copy.get(), c.text.size());
    // Starts at -1 so that a scan which never sets the count fails the check.
    int32_t consumed = -1;
    EXPECT_EQ(GenericScan(table, {copy.get(), c.text.size()}, &consumed),
              c.exit)
        << testing::PrintToString(c.text);
    EXPECT_EQ(consumed, c.consumed) << testing::PrintToString(c.text);
  }
}

TEST(GenericScanTest, StopsAtTheFirstByteOfTheCharacterItExitsIn) {
  const std::string kLong = "0123456789abcdef";  // past the fast path
  // Each count is the offset of the first byte of the character the scan exits in. The whole valid
  // text gives 16 + 3 + 16 = 35, but a cut-off E4 B8 after kLong gives 16, not 18.
  ExpectScans(kStructurallyValidTable,
              {
                  {"", kExitOK, 0},
                  {"abc", kExitOK, 3},
                  {kLong + "\xE4\xB8\xAD" + kLong, kExitOK, 35},
                  {"\xE4", kExitBadUTF8, 0},
                  {kLong + "\xE4\xB8", kExitBadUTF8, 16},
                  {"ab\xE4\x41", kExitBadUTF8, 2},
                  {"ab\xF0\x9F\x98\x41", kExitBadUTF8, 2},
                  {kLong + "\x80", kExitBadUTF8, 16},
                  {"ab\xED\xA0\x80zz", kExitReject, 2},  // a surrogate
                  {kLong + "\xED\xA0\x80", kExitReject, 16},
              });
}

TEST(GenericScanTest, ResumesAfterDoAgainAndNeverReturnsIt) {
  const std::string kLong = "0123456789abcdef";
  // Counts are offsets again: ten letters, a tab and 'k' put \x01 at offset 12, and 16 + 2 + 16
  // puts the 7F at 34. The cut-off EF BF gives BadUTF8 at offset 11, where the whole EF BF BF
  // gives Reject.
  ExpectScans(kInterchangeValidTable,
              {
                  {kLong, kExitOK, 16},
                  {"abcdefghij\tk\x01", kExitReject, 12},
                  {kLong + "\xC3\xA9" + kLong + "\x7F", kExitReject, 34},
                  {"abcdefghijk\xEF\xBF\xBF", kExitReject, 11},
                  {"abcdefghijk\xEF\xBF", kExitBadUTF8, 11},
              });
}

TEST(GenericScanSkipAsciiTest, CountsTheSkippedBytes) {
  int32_t consumed = -1;
  EXPECT_EQ(GenericScanSkipAscii(kStructurallyValidTable, "", &consumed),
            kExitOK);
  EXPECT_EQ(consumed, 0);
  // Ten digits, C3 A9 and 'z' take 13 bytes, so the FF sits at offset 13; the 13-byte all-ASCII
  // text also reports 13.
  EXPECT_EQ(GenericScanSkipAscii(kStructurallyValidTable,
                                 "0123456789\xC3\xA9z\xFF", &consumed),
            kExitBadUTF8);
  EXPECT_EQ(consumed, 13);
  EXPECT_EQ(
      GenericScanSkipAscii(kStructurallyValidTable, "0123456789abc", &consumed),
      kExitOK);
  EXPECT_EQ(consumed, 13);
}

// A property table of 256-entry rows, all zero until set.
template <typename Entry>
struct PropertyTable {
  // With row_shift 8 each row is 256 entries, and the first row holds the initial states. `table`
  // borrows the vector's buffer, so `states` must not be resized afterwards.
  explicit PropertyTable(int rows) : states(rows * 256) {
    table.row_shift = 8;
    table.entry_bytes = sizeof(Entry);
    table.table_size = static_cast<uint32_t>(states.size());
    table.initial_states_size = 256;
    table.states = states.data();
  }
  // Moving keeps the rows where `table` points.
  PropertyTable(PropertyTable&&) = default;
  // A copy would leave its `table` pointing at the source's rows.
  PropertyTable(const PropertyTable&) = delete;

  void Set(int row, uint8_t byte, int value) {
    states[row * 256 + byte] = static_cast<Entry>(value);
  }

  std::vector<Entry> states;
  UTF8StateTableOf<Entry> table = {};
};

// 'a' has 1, C3 A9 has 7, E4 B8 AD has 9, F0 9F 98 80 has 11, 'b' nothing.
template <typename Entry>
PropertyTable<Entry> ChainedTable() {
  // Row 0 reads first bytes, row 1 the two-byte character, rows 2 and 3 the three-byte one, and
  // rows 4 to 6 the four-byte one.
  PropertyTable<Entry> t(7);
  t.Set(0, 'a', 1);
  t.Set(0, 0xC3, 1);
  t.Set(1, 0xA9, 7);
  t.Set(0, 0xE4, 2);
  t.Set(2, 0xB8, 3);
  t.Set(3, 0xAD, 9);
  t.Set(0, 0xF0, 4);
  t.Set(4, 0x9F, 5);
  t.Set(5, 0x98, 6);
  t.Set(6, 0x80, 11);
  return t;
}

TEST(LookupPropertyTest, ReadsEachCharacterThroughItsRows) {
  const PropertyTable<uint8_t> t = ChainedTable<uint8_t>();
  const std::string text =
      "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
      "b\x80\xFF";
  const char* cursor = text.data();
  auto remaining = static_cast<int32_t>(text.size());
  const struct {
    int value;
    int32_t remaining;
  } kSteps[] = {{1, 12}, {7, 10}, {9, 7}, {11, 3},
                {0, 2},  {0, 1},  {0, 0}, {0, 0}};
  // 'b', the lone 80 and FF each move one byte with value 0. With nothing left, the lookup returns
  // 0 and does not move.
  for (const auto& step : kSteps) {
    EXPECT_EQ(LookupProperty(t.table, &cursor, &remaining), step.value);
    EXPECT_EQ(remaining, step.remaining);
    EXPECT_EQ(cursor, text.data() + text.size() - remaining);
  }
}

TEST(LookupPropertyTest, ACutOffCharacterMovesOneByte) {
  const PropertyTable<uint8_t> t = ChainedTable<uint8_t>();
  const char* text = "\xE4\xB8";
  const char* cursor = text;
  int32_t remaining = 2;
  // Row 3 is never reached, so the value is 0 and only E4 is passed, leaving B8 next.
  EXPECT_EQ(LookupProperty(t.table, &cursor, &remaining), 0);
  EXPECT_EQ(cursor, text + 1);
  EXPECT_EQ(remaining, 1);
}

TEST(LookupPropertyTest, SixteenBitEntries) {
  PropertyTable<uint16_t> t = ChainedTable<uint16_t>();
  t.Set(3, 0xAD, 0x1234);
  const char* text = "\xE4\xB8\xAD";
  const char* cursor = text;
  int32_t remaining = 3;
  EXPECT_EQ(LookupProperty2(t.table, &cursor, &remaining), 0x1234);
  EXPECT_EQ(remaining, 0);
  EXPECT_TRUE(HasProperty2(t.table, text, 3));
  EXPECT_FALSE(HasProperty2(t.table, "b", 1));
}

TEST(HasPropertyTest, NeverReadsPastTheGivenLength) {
  const PropertyTable<uint8_t> t = ChainedTable<uint8_t>();
  const struct {
    std::string character;
    bool has;
  } kCases[] = {
      {"a", true},
      {"b", false},
      {"\xC3\xA9", true},
      {"\xE4\xB8\xAD", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},          // cut off
      {"\xE4\xB8", false},      // cut off
      {"\xF0\x9F\x98", false},  // cut off
      {"", false},
  };
  // Cut-off characters and the empty text have no property, because the lookup stops at the given
  // length.
  for (const auto& c : kCases) {
    std::unique_ptr<char[]> exact(new char[c.character.size() + 1]);
    c.character.copy(exact.get(), c.character.size());
    EXPECT_EQ(HasProperty(t.table, exact.get(),
                          static_cast<int32_t>(c.character.size())),
              c.has)
        << testing::PrintToString(c.character);
  }
  // A continuation byte is looked up on its own.
  PropertyTable<uint8_t> continuation(1);
  continuation.Set(0, 0x80, 5);
  std::unique_ptr<char[]> lone(new char[1]{'\x80'});
  EXPECT_TRUE(HasProperty(continuation.table, lone.get(), 1));
}

// The third (fourth) byte is read in a row that a block of 16 rows selects
// by a signed offset.
TEST(LookupPropertyRelativeTest, FollowsBlockAndRowOffsets) {
  // 33 rows so that row 32, the first of block 2, exists. 'a' takes its value 3 straight from row
  // 0.
  PropertyTable<uint8_t> t(33);
  t.Set(0, 'a', 3);
  t.Set(0, 0xE4, 1);   // block 1: rows 16 to 31
  t.Set(16, 0xB8, 2);  // row 18
  t.Set(18, 0xAD, 42);
  t.Set(0, 0xF0, 3);      // row 3
  t.Set(3, 0x9F, 2);      // block 2: rows 32 to 47
  t.Set(32, 0x98, 0xFF);  // -1: row 31
  t.Set(31, 0x80, 77);
  const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80";
  const char* cursor = text.data();
  auto remaining = static_cast<int32_t>(text.size());
  EXPECT_EQ(LookupPropertyRelative(t.table, &cursor, &remaining), 3);
  // E4 picks block 1, and B8's 2 selects row 16 + 2 = 18, where AD holds 42. For the four-byte
  // text, 9F in row 3 picks block 2, and 98's -1 selects row 32 - 1 = 31, where 80 holds 77.
  EXPECT_EQ(LookupPropertyRelative(t.table, &cursor, &remaining), 42);
  EXPECT_EQ(LookupPropertyRelative(t.table, &cursor, &remaining), 77);
  EXPECT_EQ(remaining, 0);
  EXPECT_TRUE(HasPropertyRelative(t.table, "\xF0\x9F\x98\x80", 4));
  EXPECT_FALSE(HasPropertyRelative(t.table, "\xF0\x9F\x98", 3));
}

TEST(SpanWithoutProperty2Test, StopsAtAPropertyOrBrokenCharacter) {
  const PropertyTable<uint16_t> t = ChainedTable<uint16_t>();
  // The split literals keep a following 'a' or 'b' from being read as one more hex digit of the
  // escape before it.
  const struct {
    std::string text;
    int exit;
    int consumed;
  } kCases[] = {
      {"", kExitOK, 0},
      {"bbb", kExitOK, 3},
      {"bb\xC3\xA9"
       "b",
       kExitOK, 2},
      {"b\xC3\xA8"
       "a",
       kExitOK, 3},
      {"bb\x80", kExitBadUTF8, 2},
      {"bb\xE4\xB8", kExitBadUTF8, 2},
      {"b\xFF", kExitBadUTF8, 1},
  };
  // The scan stops with OK before the first character that has a property. After 'b', C3 A8 has no
  // value in row 1 but 'a' does, so the count is 3. Broken bytes stop it with BadUTF8 at their
  // offset.
  for (const auto& c : kCases) {
    int32_t consumed = -1;
    EXPECT_EQ(SpanWithoutProperty2(t.table, c.text, &consumed), c.exit)
        << testing::PrintToString(c.text);
    EXPECT_EQ(consumed, c.consumed) << testing::PrintToString(c.text);
  }
}

}  // namespace
