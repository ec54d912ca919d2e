// The replacement engines over small hand-built tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

// A table of 256-entry rows whose entries are the exit kExitBadUTF8 until
// set, with its remap records and bytes.
template <typename Entry>
struct ReplaceTable {
  ReplaceTable(int rows, int initial_rows, std::vector<RemapEntry> remaps,
               std::string bytes)
      : states(rows * 256, sizeof(Entry) == 1 ? kExitBadUTF8 : 0x8000),
        remap_entries(std::move(remaps)),
        remap_bytes(bytes.begin(), bytes.end()) {
    table.initial_states_size = initial_rows * 256;
    table.table_size = static_cast<uint32_t>(states.size());
    table.row_shift = 8;
    table.entry_bytes = sizeof(Entry);
    table.states = states.data();
    table.remap_entries = remap_entries.data();
    table.remap_bytes = remap_bytes.data();
  }
  ReplaceTable(ReplaceTable&&) = default;
  ReplaceTable(const ReplaceTable&) = delete;

  void Set(int row, int first, int last, uint32_t value) {
    for (int byte = first; byte <= last; ++byte) {
      states[row * 256 + byte] = static_cast<Entry>(value);
    }
  }
  void Set(int row, int byte, uint32_t value) { Set(row, byte, byte, value); }
  // An exit code as the entry width stores it.
  static uint32_t Exit(int code) {
    return sizeof(Entry) == 1 ? code : code + (0x8000 - kExitBadUTF8);
  }

  std::vector<Entry> states;
  std::vector<RemapEntry> remap_entries;
  std::vector<uint8_t> remap_bytes;
  UTF8StateTableOf<Entry> table = {};
};

// State 0 passes ASCII and replaces some of it; state 4 follows C3, states
// 6 and 7 follow E4 and E4 B8. Rows 1 to 3, 5 and 8 to 10 hold replacement
// data of the rows above them.
ReplaceTable<uint8_t> OneByteTable() {
  ReplaceTable<uint8_t> t(11, 1,
                          {
                              {1, 3, 0},         // 0: x into "xyz"
                              {1, 1 | 0x80, 3},  // 1: q into "Q", or
                              {1, 3, 4},         // 2: "&q;" in markup
                              {1 | 0x80, 1, 7},  // 3: r into "R", state 4
                              {1, 0, 9},         // 4: d deleted
                              {0, 0, 0},         // 5: unused
                              {3, 6, 9},         // 6: into "ABCDEF"
                          },
                          "xyzQ&q;R\x04"
                          "ABCDEF");
  t.Set(0, 0x00, 0x7F, 0);
  t.Set(0, 'a', kExitReplace1);
  t.Set(1, 'a', 'A');
  for (const auto& [byte, index] : std::vector<std::pair<int, int>>{
           {'x', 0}, {'q', 1}, {'r', 3}, {'d', 4}}) {
    t.Set(0, byte, kExitRemap1);
    t.Set(1, byte, index);
  }
  t.Set(0, '#', kExitReject);
  t.Set(0, 0xC3, 4);
  t.Set(0, 0xE4, 6);

  t.Set(4, 0x80, 0xBF, 0);
  t.Set(4, 0xA9, kExitReplace1);  // é into É
  t.Set(5, 0xA9, 0x89);
  t.Set(4, 0xA8, kExitReplace21);  // è into e
  t.Set(5, 0xA8, 'e');

  t.Set(6, 0xB8, 7);
  t.Set(7, 0x80, 0xBF, 0);
  t.Set(7, 0xAD, kExitReplace3);  // U+4E2D into U+6587
  t.Set(10, 0xAD, 0xE6);
  t.Set(9, 0xAD, 0x96);
  t.Set(8, 0xAD, 0x87);
  t.Set(7, 0xAE, kExitReplace31);  // into z
  t.Set(8, 0xAE, 'z');
  t.Set(7, 0xAF, kExitReplace32);  // into é
  t.Set(9, 0xAF, 0xC3);
  t.Set(8, 0xAF, 0xA9);
  t.Set(7, 0xB0, kExitReplace2);  // U+4E30 into U+4E31
  t.Set(9, 0xB0, 0xB8);
  t.Set(8, 0xB0, 0xB1);
  t.Set(7, 0x80, kExitRemap2);  // U+4E00 into ABCDEF
  t.Set(9, 0x80, 0);
  t.Set(8, 0x80, 6);
  return t;
}

struct ReplaceResult {
  int exit;
  std::string output;
  int32_t consumed;
  int32_t changed;
  std::string map;
};

template <typename Entry>
ReplaceResult Replace(const UTF8StateTableOf<Entry>& table,
                      const std::string& source, int32_t capacity,
                      bool plain_text = true) {
  std::string output(capacity, '\0');
  int32_t consumed = -1, filled = -1, changed = -1;
  OffsetMap map;
  int exit;
  if constexpr (sizeof(Entry) == 1) {
    exit = GenericReplace(table, source, output.data(), capacity, plain_text,
                          &consumed, &filled, &changed, &map);
  } else {
    exit = GenericReplace2(table, source, output.data(), capacity, plain_text,
                           &consumed, &filled, &changed, &map);
  }
  output.resize(filled);
  return {exit, output, consumed, changed, map.DebugString()};
}

void ExpectResult(const ReplaceResult& actual, const ReplaceResult& expected,
                  const std::string& source) {
  SCOPED_TRACE(testing::PrintToString(source));
  EXPECT_EQ(actual.exit, expected.exit);
  EXPECT_EQ(actual.output, expected.output);
  EXPECT_EQ(actual.consumed, expected.consumed);
  EXPECT_EQ(actual.changed, expected.changed);
  EXPECT_EQ(actual.map, "{Offsetmap icu::Edits:" + expected.map + "}");
}

struct Case {
  std::string source;
  int32_t capacity;
  ReplaceResult expected;
};

TEST(GenericReplaceTest, DirectAndRemapExits) {
  const ReplaceTable<uint8_t> t = OneByteTable();
  const Case kCases[] = {
      {"", 0, {kExitOK, "", 0, 0, ""}},
      {"bab", 3, {kExitOK, "bAb", 3, 1, " =3"}},
      {"xa", 4, {kExitOK, "xyzA", 2, 2, " =1 +2 =1"}},
      {"bdb", 3, {kExitOK, "bb", 3, 1, " =1 -1 =1"}},
      {"r\xA9", 2, {kExitOK, "R\x89", 2, 2, " =2"}},  // next state 4
      {"\xC3\xA9", 2, {kExitOK, "\xC3\x89", 2, 1, " =2"}},
      {"\xC3\xA8z", 3, {kExitOK, "ez", 3, 1, " =1 -1 =1"}},
      {"\xE4\xB8\xAD", 3, {kExitOK, "\xE6\x96\x87", 3, 1, " =3"}},
      {"\xE4\xB8\xAE", 3, {kExitOK, "z", 3, 1, " =1 -2"}},
      {"\xE4\xB8\xAF", 3, {kExitOK, "\xC3\xA9", 3, 1, " =2 -1"}},
      {"\xE4\xB8\xB0", 3, {kExitOK, "\xE4\xB8\xB1", 3, 1, " =3"}},
      {"\xE4\xB8\x80", 6, {kExitOK, "ABCDEF", 3, 1, " =3 +3"}},
      {"\xE4\xB8\xBF", 3, {kExitOK, "\xE4\xB8\xBF", 3, 0, " =3"}},
  };
  for (const Case& c : kCases) {
    ExpectResult(Replace(t.table, c.source, c.capacity), c.expected, c.source);
  }
}

TEST(GenericReplaceTest, AlternatesAreForMarkup) {
  const ReplaceTable<uint8_t> t = OneByteTable();
  ExpectResult(Replace(t.table, "q", 1, true), {kExitOK, "Q", 1, 1, " =1"},
               "q");
  ExpectResult(Replace(t.table, "q", 3, false),
               {kExitOK, "&q;", 1, 1, " =1 +2"}, "q");
}

TEST(GenericReplaceTest, StopsBeforeTheCharacterItCannotFinish) {
  const ReplaceTable<uint8_t> t = OneByteTable();
  const Case kCases[] = {
      // Less room than source: nothing at all.
      {"aaaa", 3, {kExitDstFull, "", 0, 0, ""}},
      // A growing replacement that does not fit.
      {"\xE4\xB8\x80", 3, {kExitDstFull, "", 0, 0, ""}},
      {"a\xE4\xB8\x80", 4, {kExitDstFull, "A", 1, 1, " =1"}},
      {"ab#c", 4, {kExitReject, "Ab", 2, 1, " =2"}},
      {"a\xE4\xB8", 3, {kExitBadUTF8, "A", 1, 1, " =1"}},
      {"a\xE4\x41", 3, {kExitBadUTF8, "A", 1, 1, " =1"}},
      {"a\x80", 2, {kExitBadUTF8, "A", 1, 1, " =1"}},
  };
  for (const Case& c : kCases) {
    ExpectResult(Replace(t.table, c.source, c.capacity), c.expected, c.source);
  }
}

// Two initial states: the second one leaves through kExitDoAgain.
ReplaceTable<uint8_t> DoAgainTable() {
  ReplaceTable<uint8_t> t(2, 2, {}, "");
  t.Set(0, 0x00, 0xFF, 1);
  t.Set(1, 0x00, 0xFF, kExitDoAgain);
  return t;
}

TEST(GenericReplaceTest, DoAgainStopsAPassThatAllCompletes) {
  const ReplaceTable<uint8_t> t = DoAgainTable();
  ExpectResult(Replace(t.table, "abcde", 5), {kExitDoAgain, "a", 1, 0, " =1"},
               "abcde");
  std::string output(5, '\0');
  int32_t consumed, filled, changed;
  OffsetMap map;
  EXPECT_EQ(GenericReplaceAll(t.table, "abcde", output.data(), 5, true,
                              &consumed, &filled, &changed, &map),
            kExitOK);
  EXPECT_EQ(consumed, 5);
  EXPECT_EQ(filled, 5);
  EXPECT_EQ(output, "abcde");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =5}");
}

using GenericReplaceDeathTest = testing::Test;

TEST(GenericReplaceDeathTest, ATableThatMakesNoProgressIsFatal) {
  ReplaceTable<uint8_t> t(1, 1, {}, "");
  t.Set(0, 0x00, 0xFF, kExitDoAgain);
  char output[4];
  int32_t consumed, filled, changed;
  EXPECT_DEATH(GenericReplace(t.table, "ab", output, 4, true, &consumed,
                              &filled, &changed, nullptr),
               "utf8statetable:[0-9]+\\] Check failed: \\(e != kExitDoAgain\\) "
               "\\|\\| \\(\\*bytes_consumed > 0\\) Internal error: "
               "GenericReplace source pointer did not advance.");
}

// Half-width katakana into full width, with the voiced-mark rule. States
// 2, 3 and 5 follow EF, EF BD and EF BE; rows 4 and 6 hold the remap
// indexes of rows 3 and 5.
ReplaceTable<uint8_t> KanaTable() {
  ReplaceTable<uint8_t> t(7, 1,
                          {
                              {3, 3, 0},  // U+FF76 into U+30AB
                              {3, 3, 3},  // U+FF8A into U+30CF
                              {3, 3, 6},  // U+FF73 into U+30A6
                              {3, 3, 9},  // U+FF80 into U+30BF
                          },
                          "\xE3\x82\xAB\xE3\x83\x8F\xE3\x82\xA6\xE3\x82\xBF");
  t.Set(0, 0x00, 0x7F, 0);
  t.Set(0, 0xEF, 2);
  t.Set(2, 0xBD, 3);
  t.Set(2, 0xBE, 5);
  t.Set(3, 0x80, 0xBF, 0);
  t.Set(5, 0x80, 0xBF, 0);
  const struct {
    int row;
    int byte;
    int index;
  } kLetters[] = {{3, 0xB6, 0}, {5, 0x8A, 1}, {3, 0xB3, 2}, {5, 0x80, 3}};
  for (const auto& letter : kLetters) {
    t.Set(letter.row, letter.byte, kExitRemapKana);
    t.Set(letter.row + 1, letter.byte, letter.index);
  }
  return t;
}

TEST(GenericReplaceTest, HalfWidthVoicedMarksJoinTheLetterBefore) {
  const ReplaceTable<uint8_t> t = KanaTable();
  const std::string kVoiced = "\xEF\xBE\x9E";
  const std::string kSemiVoiced = "\xEF\xBE\x9F";
  const Case kCases[] = {
      {"\xEF\xBD\xB6" + kVoiced, 6, {kExitOK, "\xE3\x82\xAC", 6, 1, " =3 -3"}},
      {"\xEF\xBE\x8A" + kSemiVoiced,
       6,
       {kExitOK, "\xE3\x83\x91", 6, 1, " =3 -3"}},
      {"\xEF\xBE\x8A" + kVoiced, 6, {kExitOK, "\xE3\x83\x90", 6, 1, " =3 -3"}},
      {"\xEF\xBD\xB3" + kVoiced, 6, {kExitOK, "\xE3\x83\xB4", 6, 1, " =3 -3"}},
      {"\xEF\xBE\x80" + kVoiced, 6, {kExitOK, "\xE3\x83\x80", 6, 1, " =3 -3"}},
      // A semi-voiced mark after another letter stays as it is.
      {"\xEF\xBD\xB6" + kSemiVoiced,
       6,
       {kExitOK, "\xE3\x82\xAB" + kSemiVoiced, 6, 1, " =6"}},
      // A letter at the end, and a mark with nothing to join.
      {"\xEF\xBD\xB6", 3, {kExitOK, "\xE3\x82\xAB", 3, 1, " =3"}},
      {"a" + kVoiced, 4, {kExitOK, "a" + kVoiced, 4, 0, " =4"}},
  };
  for (const Case& c : kCases) {
    ExpectResult(Replace(t.table, c.source, c.capacity), c.expected, c.source);
  }
}

// The 16-bit engine. State 0 turns C3 A9 into C3 89 by a 2-byte
// replacement, C3 A8 into "1234" by a remap with a 16-bit index, and '!'
// into "B" followed by state 2, which turns '?' into '%'. Rows 1, 3 and 5
// hold the data of rows 0, 2 and 4 (after C3).
ReplaceTable<uint16_t> TwoByteTable() {
  using T = ReplaceTable<uint16_t>;
  std::vector<RemapEntry> remaps(0x102);
  remaps[0x100] = {1 | 0x80, 1, 4};
  remaps[0x101] = {2, 4, 0};
  T t(6, 1, std::move(remaps), std::string("1234B\x00\x02", 7));
  t.Set(0, 0x00, 0x7F, 0);
  t.Set(0, '!', T::Exit(kExitRemap2));
  t.Set(1, '!', 0x100);
  t.Set(2, '?', T::Exit(kExitReplace1));
  t.Set(3, '?', '%');
  t.Set(0, 0xC3, 4);
  t.Set(4, 0x80, 0xBF, 0);
  t.Set(4, 0xA9, T::Exit(kExitReplace2));
  t.Set(5, 0xA9, 0xC389);
  t.Set(4, 0xA8, T::Exit(kExitRemap2));
  t.Set(5, 0xA8, 0x101);
  t.Set(0, 0xEF, T::Exit(kExitRemapKana));
  return t;
}

// Two initial states; the second leaves through kExitDoAgain.
ReplaceTable<uint16_t> TwoByteDoAgainTable() {
  using T = ReplaceTable<uint16_t>;
  T t(2, 2, {}, "");
  t.Set(0, 0x00, 0xFF, 1);
  t.Set(1, 0x00, 0xFF, T::Exit(kExitDoAgain));
  return t;
}

TEST(GenericReplace2Test, SixteenBitEntries) {
  const ReplaceTable<uint16_t> t = TwoByteTable();
  const Case kCases[] = {
      {"\xC3\xA9z", 3, {kExitOK, "\xC3\x89z", 3, 1, " =3"}},
      {"\xC3\xA8", 4, {kExitOK, "1234", 2, 1, " =2 +2"}},
      {"\xC3\xA8", 2, {kExitDstFull, "", 0, 0, ""}},
      {"!?", 2, {kExitOK, "B%", 2, 2, " =2"}},
      {"a\xEF", 2, {kExitRemapKana, "a", 1, 0, " =1"}},  // no voiced marks
      {"aa", 1, {kExitDstFull, "", 0, 0, ""}},
  };
  for (const Case& c : kCases) {
    ExpectResult(Replace(t.table, c.source, c.capacity), c.expected, c.source);
  }
}

TEST(GenericReplace2Test, StartsANewPassAfterDoAgain) {
  const ReplaceTable<uint16_t> t = TwoByteDoAgainTable();
  ExpectResult(Replace(t.table, "abcde", 5), {kExitOK, "abcde", 5, 0, " =5"},
               "abcde");
}

TEST(AsciiLowerFastPathTest, LowersTheAsciiPrefixAWordAtATime) {
  const struct {
    std::string source;
    std::string output;
    int changed;
    int exit;
  } kCases[] = {
      {"", "", 0, kExitOK},
      {"Hello, WORLD! 0123 [@]", "hello, world! 0123 [@]", 6, kExitOK},
      {"ABCDEFGH\xC3\x89", "abcdefgh", 8, kExitOK},
      {"abc\xC3\x89xyzw", "abc", 0, kExitDoAgain},
      {"\x01\x1F", "\x01\x1F", 0, kExitOK},
  };
  for (const auto& c : kCases) {
    // Every alignment of the destination.
    for (int offset = 0; offset < 4; ++offset) {
      std::string buffer(c.source.size() + 4, '\0');
      int32_t consumed, filled, changed;
      EXPECT_EQ(AsciiLowerFastPath(c.source.data(),
                                   static_cast<int32_t>(c.source.size()),
                                   buffer.data() + offset,
                                   static_cast<int32_t>(c.source.size()),
                                   &consumed, &filled, &changed),
                c.exit);
      EXPECT_EQ(buffer.substr(offset, filled), c.output);
      EXPECT_EQ(consumed, filled);
      EXPECT_EQ(changed, c.changed);
    }
  }
  char small[2];
  int32_t consumed, filled, changed;
  EXPECT_EQ(
      AsciiLowerFastPath("ABC", 3, small, 2, &consumed, &filled, &changed),
      kExitDstFull);
  EXPECT_EQ(consumed, 0);
}

}  // namespace
