/*
 * Tests OffsetMap by filling maps through AppendEdits from short Edit lists. They check the exact
 * serial bytes and debug text, and the round trip through the reading constructor. They check
 * mapping both ways, in descending order, and after edits appended later. They check snapping to
 * character starts, composition (including into one of the inputs and with maps that do not fit),
 * cut-off or malformed serial forms, and a missing magic.
 */
#include "util/utf8/internal/offsetmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/edits.h>

#include <string>
#include <utility>
#include <vector>

#include "base/log_severity.h"
#include "base/testing/recording_log_sink.h"

namespace {

using base::testing::ScopedRecordingLogSink;
using testing::HasSubstr;
using testing::IsEmpty;

// An edit: an unchanged run of `old_length` bytes when `new_length` is -1,
// else a change of `old_length` bytes into `new_length`.
struct Edit {
  int32_t old_length;
  // The default of -1 lets a one-value Edit such as {3} stand for an unchanged run.
  int32_t new_length = -1;
};

// Builds the edits with ICU and passes them through AppendEdits, so each map in these tests goes
// through that path.
void Fill(OffsetMap* map, const std::vector<Edit>& edits) {
  icu::Edits icu_edits;
  for (const Edit& edit : edits) {
    if (edit.new_length < 0) {
      icu_edits.addUnchanged(edit.old_length);
    } else {
      icu_edits.addReplace(edit.old_length, edit.new_length);
    }
  }
  map->AppendEdits(icu_edits);
}

TEST(OffsetMapTest, SerialFormAndDebugText) {
  // In the records, "\x02\x03\xD8" is a count of 2, an unchanged run of 3, and head 0xC0 | 3 << 3
  // | 0, which deletes 3 bytes. A run of 191 needs head 0xBF and the varint BF 01. The change 7->7
  // writes head 0xFF and then both lengths as varints.
  const struct {
    std::vector<Edit> edits;
    std::string records;  // after "OffEdits1"
    std::string debug;
  } kCases[] = {
      {{}, std::string(1, '\0'), "{Offsetmap icu::Edits:}"},
      {{{3}, {3, 0}}, "\x02\x03\xD8", "{Offsetmap icu::Edits: =3 -3}"},
      {{{190}}, "\x01\xBE", "{Offsetmap icu::Edits: =190}"},
      {{{191}}, "\x01\xBF\xBF\x01", "{Offsetmap icu::Edits: =191}"},
      {{{3, 2}}, "\x01\xDA", "{Offsetmap icu::Edits: 3->2}"},
      {{{9, 2}}, "\x01\xFA\x09", "{Offsetmap icu::Edits: 9->2}"},
      {{{2, 300}}, "\x01\xD7\xAC\x02", "{Offsetmap icu::Edits: 2->300}"},
      {{{0, 4}, {1}, {7, 7}},
       "\x03\xC4\x01\xFF\x07\x07",
       "{Offsetmap icu::Edits: +4 =1 7->7}"},
  };
  for (const auto& c : kCases) {
    OffsetMap map;
    Fill(&map, c.edits);
    const std::string serialized = map.Serialize();
    EXPECT_EQ(serialized, "OffEdits1" + c.records) << c.debug;
    EXPECT_EQ(map.DebugString(), c.debug);

    // Reading the bytes back and writing them again must give the same bytes, so no record is lost
    // or merged on the way.
    OffsetMap read(serialized);
    EXPECT_EQ(read.Serialize(), serialized);
    EXPECT_EQ(read.DebugString(), c.debug);
  }
  // Nine bytes alone hold no records.
  EXPECT_EQ(OffsetMap("OffEdits1").DebugString(), "{Offsetmap icu::Edits:}");
}

TEST(OffsetMapTest, MapsOffsetsBothWays) {
  // "a" kept, 3 bytes become 1, "b" kept: input 5 bytes, output 3.
  OffsetMap map;
  Fill(&map, {{1}, {3, 1}, {1}});
  // Input bytes 1 to 3 become output byte 1. Input 2 and 3 fall strictly inside the change and map
  // forward to its end, 2. Output 3 and 4, at or past the output's end, map back to the input's
  // end, 5.
  const struct {
    int32_t offset;
    int32_t back;     // from the output
    int32_t forward;  // from the input
  } kCases[] = {
      {0, 0, 0}, {1, 1, 1}, {2, 4, 2}, {3, 5, 2}, {4, 5, 2}, {5, 5, 3},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(map.MapBack(c.offset), c.back) << c.offset;
  }
  for (const auto& c : kCases) {
    EXPECT_EQ(map.MapForward(c.offset), c.forward) << c.offset;
  }
  // The kept iterator also serves offsets in descending order.
  EXPECT_EQ(map.MapBack(2), 4);
  EXPECT_EQ(map.MapBack(0), 0);

  // A change at offset 0: output 1, the end of its span, maps back to 3, and input 1, inside it,
  // maps forward to 1.
  OffsetMap at_start;
  Fill(&at_start, {{3, 1}});
  EXPECT_EQ(at_start.MapBack(1), 3);
  EXPECT_EQ(at_start.MapForward(1), 1);
}

TEST(OffsetMapTest, MappingSeesEditsAppendedAfterIt) {
  OffsetMap map;
  Fill(&map, {{2}});
  EXPECT_EQ(map.MapForward(2), 2);
  // The appended edits are a deletion of 2 and a run of 3, so the input grows to 7 and the output
  // to 5. Output 3 then lies in the last run, which starts at input 4, so it maps back to 5.
  Fill(&map, {{2, 0}, {3}});
  EXPECT_EQ(map.MapForward(7), 5);
  EXPECT_EQ(map.MapBack(3), 5);
}

TEST(OffsetMapTest, SnapsToCharacterStarts) {
  // An ASCII byte, a three-byte sequence, then another ASCII byte. The map is identity, so only
  // snapping moves the offsets.
  const char* text =
      "a\xE4\xB8\xAD"
      "b";
  OffsetMap identity;
  Fill(&identity, {{5}});
  EXPECT_EQ(identity.MapBackToCharStart(0, text), 0);
  EXPECT_EQ(identity.MapBackToCharStart(1, text), 1);
  EXPECT_EQ(identity.MapBackToCharStart(2, text), 1);
  EXPECT_EQ(identity.MapBackToCharStart(3, text), 1);
  EXPECT_EQ(identity.MapBackToCharStart(4, text), 4);
  EXPECT_EQ(identity.MapForwardToCharStart(3, text), 1);
  EXPECT_EQ(identity.MapForwardToCharStart(5, text), 5);
  // Only continuation bytes before the offset, so the snap falls back to 0.
  EXPECT_EQ(identity.MapForwardToCharStart(1, "\x80\x80"), 0);
}

TEST(OffsetMapTest, ComposesTransformsRunOneAfterTheOther) {
  OffsetMap earlier;  // 5 bytes to 3
  Fill(&earlier, {{1}, {3, 1}, {1}});
  // The later map's input is 3 bytes, the earlier map's output, so the two fit.
  OffsetMap later;  // 3 bytes to 5: two bytes inserted before the last
  Fill(&later, {{2}, {0, 2}, {1}});
  OffsetMap composed;
  // The sink checks that a successful composition writes no log line.
  ScopedRecordingLogSink sink;
  ASSERT_TRUE(OffsetMap::ComposeOffsetMaps(later, earlier, &composed));
  EXPECT_EQ(composed.MapBack(1), 1);
  EXPECT_EQ(composed.MapBack(2), 4);
  EXPECT_EQ(composed.MapBack(4), 4);
  EXPECT_EQ(composed.MapBack(5), 5);
  EXPECT_THAT(sink.texts(), IsEmpty());

  // Into one of its own inputs, either one: the same result.
  OffsetMap earlier_copy(earlier.Serialize());
  ASSERT_TRUE(OffsetMap::ComposeOffsetMaps(later, earlier_copy, &earlier_copy));
  EXPECT_EQ(earlier_copy.Serialize(), composed.Serialize());
  OffsetMap later_copy(later.Serialize());
  ASSERT_TRUE(OffsetMap::ComposeOffsetMaps(later_copy, earlier, &later_copy));
  EXPECT_EQ(later_copy.Serialize(), composed.Serialize());
}

TEST(OffsetMapTest, MapsThatDoNotFitDoNotComposeAndLogNothing) {
  OffsetMap earlier;
  // A 1-byte output against a 2-byte input does not fit. Composing must fail, keep `result` as
  // "=4", and log nothing.
  Fill(&earlier, {{3, 1}});  // output 1 byte
  OffsetMap later;
  Fill(&later, {{2}});  // input 2 bytes
  OffsetMap result;
  Fill(&result, {{4}});
  ScopedRecordingLogSink sink;
  EXPECT_FALSE(OffsetMap::ComposeOffsetMaps(later, earlier, &result));
  EXPECT_THAT(sink.texts(), IsEmpty());
  EXPECT_EQ(result.DebugString(), "{Offsetmap icu::Edits: =4}");
}

TEST(OffsetMapTest, ReadingStopsInsideTheText) {
  // Each form keeps the records read before the failure and logs exactly one ERROR line. In the
  // third, the varint value is above 2^31 - 1. In the fourth, the second record's varint is cut
  // off. In the last, the run of 7 after the first change pushes the input total past 2^31 - 1.
  const struct {
    std::string serialized;
    std::string debug;
  } kCases[] = {
      {"OffEdits1\x05\xDA", "{Offsetmap icu::Edits: 3->2}"},  // count too high
      {"OffEdits1\x01\xFA", "{Offsetmap icu::Edits:}"},       // varint missing
      {"OffEdits1\x01\xBF\xFF\xFF\xFF\xFF\x10", "{Offsetmap icu::Edits:}"},
      {"OffEdits1\x02\x03\xBF\x80", "{Offsetmap icu::Edits: =3}"},
      {"OffEdits1\xFF", "{Offsetmap icu::Edits:}"},  // count cut off
      // An input of 2^31 - 2 bytes and then 7 more: past signed 32 bits.
      {"OffEdits1\x03\xFD\xFE\xFF\xFF\xFF\x07\x07",
       "{Offsetmap icu::Edits: 2147483646->5}"},
  };
  for (const auto& c : kCases) {
    ScopedRecordingLogSink sink;
    const std::string bytes(c.serialized);
    OffsetMap map(bytes);
    EXPECT_EQ(map.DebugString(), c.debug) << testing::PrintToString(bytes);
    const auto entries = sink.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].severity, base::ERROR);
    EXPECT_THAT(entries[0].text, HasSubstr("offsetmap:"));
  }
}

// The magic is checked before anything is read: a text that is too short, empty, or has another
// last character dies.
TEST(OffsetMapDeathTest, TextWithoutTheMagicIsFatal) {
  EXPECT_DEATH(OffsetMap("OffEdits"),
               "offsetmap:[0-9]+\\] Check failed: 0 == "
               "serialized_offset_map.compare\\(0, 9, \"OffEdits1\", 9\\) "
               "\\(0 vs. -?[0-9]+\\)");
  EXPECT_DEATH(OffsetMap("OffEdits2\x00"), "Check failed: 0 == ");
  EXPECT_DEATH(OffsetMap(""), "Check failed: 0 == ");
}

}  // namespace
