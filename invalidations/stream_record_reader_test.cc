/*
 * Tests StreamRecordReader, which splits a byte stream into records. Each record is a decimal
 * length line ended by a line feed, followed by that many value bytes, and the bytes may arrive in
 * chunks of any size. The fixture appends one chunk and then calls ReadRecord until it returns
 * nothing. Most tests cut one stream at every byte, or at every pair of bytes, and check that each
 * value comes out once, in order, only when its last byte has arrived, and that pending_size
 * counts the bytes not yet consumed. A zero length halts the reader and records kLengthPositive on
 * metrics_ at each read.
 */
#include "invalidations/stream_record_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "invalidations/check_ids.h"

namespace pelko::invalidations::internal {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The check id that metrics_ records for a zero length; a valid stream must leave metrics_.ids()
// empty.
constexpr std::uint32_t kLengthPositive =
    check_ids::kmq_stream::kReadValueLengthPositive;

// An empty `bytes` makes an empty chunk, which SkipsEmptyChunks relies on.
ChunkedBuffer Chunk(absl::string_view bytes) {
  return ChunkedBuffer(
      Buffer(bytes.data(), static_cast<int64_t>(bytes.size())));
}

// The next value, copied: a value is valid only until the next Append.
std::optional<std::string> NextValue(StreamRecordReader* reader) {
  const std::optional<absl::string_view> value = reader->ReadRecord();
  if (!value) return std::nullopt;
  return std::string(*value);
}

// The length counts the bytes of `value`: Record("[1]") is "3\n[1]".
std::string Record(absl::string_view value) {
  return absl::StrCat(value.size(), "\n", value);
}

class StreamRecordReaderTest : public testing::Test {
 protected:
  // Appends `bytes` as one chunk and reads every record now complete.
  std::vector<std::string> Feed(absl::string_view bytes) {
    reader_.Append(Chunk(bytes));
    std::vector<std::string> values;
    while (std::optional<std::string> value = NextValue(&reader_)) {
      values.push_back(*value);
    }
    return values;
  }

  // Feeds `stream` cut before each index of `cuts`, in order; returns every
  // value read.
  std::vector<std::string> FeedCut(absl::string_view stream,
                                   const std::vector<size_t>& cuts) {
    std::vector<std::string> values;
    size_t start = 0;
    // Each cut is an end offset, so `cuts` are given in ascending order and no larger than the
    // stream's size.
    for (size_t end : cuts) {
      for (std::string& value : Feed(stream.substr(start, end - start))) {
        values.push_back(std::move(value));
      }
      start = end;
    }
    // The tail after the last cut; with no cuts this is the whole stream.
    for (std::string& value : Feed(stream.substr(start))) {
      values.push_back(std::move(value));
    }
    return values;
  }

  // Declared before reader_, which takes its address, because members are initialized in
  // declaration order.
  RecordingMetricsDelegate metrics_;
  StreamRecordReader reader_{&metrics_};
};

TEST_F(StreamRecordReaderTest, ReadsOneRecordCutAtAnyByte) {
  const std::string value = R"([[1,[{"message_id":"m1"}]]])";
  const std::string stream = Record(value);
  // A cut of 0 puts every byte in the second Append and a cut of stream.size() puts every byte in
  // the first; each pass uses a fresh reader but shares metrics_.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    StreamRecordReader reader(&metrics_);
    reader.Append(Chunk(stream.substr(0, cut)));
    std::optional<std::string> first = NextValue(&reader);
    reader.Append(Chunk(stream.substr(cut)));
    std::optional<std::string> second = NextValue(&reader);

    // Delivered once, when its last byte arrives.
    EXPECT_EQ(first.has_value(), cut == stream.size()) << "cut at " << cut;
    // Whichever of the two reads returned the value, that value must be exact.
    EXPECT_EQ(first.value_or(second.value_or("")), value) << "cut at " << cut;
    EXPECT_FALSE(first.has_value() && second.has_value()) << "cut at " << cut;
    EXPECT_EQ(reader.pending_size(), 0) << "cut at " << cut;
  }
  EXPECT_THAT(metrics_.ids(), IsEmpty());
}

TEST_F(StreamRecordReaderTest, ReadsSeveralRecordsCutAtAnyTwoBytes) {
  const std::vector<std::string> values = {"[1]", R"([[1,[{"a":"b"}]]])",
                                           "[\"0123456789\"]"};
  const std::string stream =
      absl::StrCat(Record(values[0]), Record(values[1]), Record(values[2]));
  // Since first <= second, the three pieces may be empty; an N-byte stream gives (N+1)(N+2)/2
  // splits.
  for (size_t first = 0; first <= stream.size(); ++first) {
    for (size_t second = first; second <= stream.size(); ++second) {
      StreamRecordReader reader(&metrics_);
      std::vector<std::string> read;
      for (absl::string_view piece :
           {absl::string_view(stream).substr(0, first),
            absl::string_view(stream).substr(first, second - first),
            absl::string_view(stream).substr(second)}) {
        reader.Append(Chunk(piece));
        while (std::optional<std::string> value = NextValue(&reader)) {
          read.push_back(*value);
        }
      }
      EXPECT_THAT(read, ElementsAreArray(values))
          << "cuts at " << first << " and " << second;
      EXPECT_EQ(reader.pending_size(), 0);
    }
  }
  EXPECT_THAT(metrics_.ids(), IsEmpty());
}

TEST_F(StreamRecordReaderTest, ReadsRecordsArrivingByteByByte) {
  const std::string stream = Record("[1]") + Record("[22]");
  std::vector<size_t> cuts;
  // Cuts 1 to size-1 hand each Feed exactly one byte.
  for (size_t cut = 1; cut < stream.size(); ++cut) cuts.push_back(cut);
  EXPECT_THAT(FeedCut(stream, cuts), ElementsAre("[1]", "[22]"));
}

TEST_F(StreamRecordReaderTest, ReadsEveryRecordOfOneChunkInOrder) {
  EXPECT_THAT(Feed(Record("[1]") + Record("[2]") + Record("[3]")),
              ElementsAre("[1]", "[2]", "[3]"));
}

TEST_F(StreamRecordReaderTest, SkipsEmptyChunks) {
  ChunkedBuffer chunk = Chunk("");
  chunk.Append(Chunk("3\n"));
  chunk.Append(Chunk(""));
  chunk.Append(Chunk("[1]"));
  reader_.Append(std::move(chunk));
  EXPECT_EQ(NextValue(&reader_), "[1]");
  EXPECT_EQ(NextValue(&reader_), std::nullopt);
}

TEST_F(StreamRecordReaderTest, KeepsWhatItCannotReadYet) {
  EXPECT_THAT(Feed("10"), IsEmpty());
  // The length line is not over: nothing of it was consumed.
  EXPECT_EQ(reader_.pending_size(), 2);
  EXPECT_THAT(Feed("\n[1,"), IsEmpty());
  // The length line was; the value waits for its last byte.
  EXPECT_EQ(reader_.pending_size(), 3);
  // "\"abcd\"]" adds the missing 7 bytes; the trailing "9" starts the next length line, so 1 byte
  // stays pending.
  EXPECT_THAT(Feed("\"abcd\"]9"), ElementsAre("[1,\"abcd\"]"));
  EXPECT_EQ(reader_.pending_size(), 1);
}

struct LengthLineCase {
  std::string stream;
  std::vector<std::string> values;
};

// Prints only the stream, so a failing case is named by its input.
void PrintTo(const LengthLineCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.stream);
}

class StreamRecordLengthLineTest
    : public StreamRecordReaderTest,
      public testing::WithParamInterface<LengthLineCase> {};

// Runs the same two-cut sweep as ReadsSeveralRecordsCutAtAnyTwoBytes over each case's stream.
TEST_P(StreamRecordLengthLineTest, ReadsTheLineLenientlyWhereverItIsCut) {
  const absl::string_view stream = GetParam().stream;
  for (size_t first = 0; first <= stream.size(); ++first) {
    for (size_t second = first; second <= stream.size(); ++second) {
      StreamRecordReader reader(&metrics_);
      std::vector<std::string> read;
      for (absl::string_view piece :
           {stream.substr(0, first), stream.substr(first, second - first),
            stream.substr(second)}) {
        reader.Append(Chunk(piece));
        while (std::optional<std::string> value = NextValue(&reader)) {
          read.push_back(*value);
        }
      }
      EXPECT_THAT(read, ElementsAreArray(GetParam().values))
          << "cuts at " << first << " and " << second;
    }
  }
  EXPECT_THAT(metrics_.ids(), IsEmpty());
}

// An empty `values` means no cut of that stream yields any record.
INSTANTIATE_TEST_SUITE_P(
    Lines, StreamRecordLengthLineTest,
    testing::Values(
        // Line feeds before the digits are blanks.
        LengthLineCase{"\n\n3\n[1]", {"[1]"}},
        // The line runs over digits and line feeds; its first number counts.
        LengthLineCase{"3\n45\n[1]", {"[1]"}},
        LengthLineCase{"0003\n[1]", {"[1]"}}, LengthLineCase{"1\n\nX", {"X"}},
        // A number beyond int64 asks for more bytes than can ever come.
        LengthLineCase{"99999999999999999999999\n[1]", {}},
        // A line that never ends in a line feed is never complete, even
        // where a cut after its line feed would have ended it.
        LengthLineCase{"3[1]", {}}, LengthLineCase{"1\n2", {}},
        LengthLineCase{"1\n2[", {}}));

TEST_F(StreamRecordReaderTest, DecidesALengthLineOnlyOnceTheNextByteHasCome) {
  // Another line feed could still extend the line, so "3\n" stays pending as 2 bytes.
  EXPECT_THAT(Feed("3\n"), IsEmpty());
  EXPECT_EQ(reader_.pending_size(), 2);
  // The line now runs over "3\n\n"; its first number, 3, still counts.
  EXPECT_THAT(Feed("\n"), IsEmpty());
  EXPECT_EQ(reader_.pending_size(), 3);
  // '[' is neither a digit nor a line feed, so it ends the line and starts the 3-byte value.
  EXPECT_THAT(Feed("[1]"), ElementsAre("[1]"));
  EXPECT_EQ(reader_.pending_size(), 0);
}

TEST_F(StreamRecordReaderTest, LengthZeroStopsTheReaderAndFailsTheCheck) {
  // The zero length halts the reader, so the complete "[1]" record after it is never delivered.
  EXPECT_THAT(Feed("0\n" + Record("[1]")), IsEmpty());
  EXPECT_TRUE(reader_.at_empty_record());
  EXPECT_THAT(metrics_.ids(), ElementsAre(kLengthPositive));

  // Every further read fails again; nothing after it is reached.
  EXPECT_THAT(Feed(Record("[2]")), IsEmpty());
  // Feed calls ReadRecord until the first empty result, so each Feed adds exactly one more id.
  EXPECT_THAT(metrics_.ids(), ElementsAre(kLengthPositive, kLengthPositive));
}

TEST_F(StreamRecordReaderTest, BlankLineIsALengthOfZero) {
  // A line holding no digits is read as a length of zero, unlike the leading blanks of
  // "\n\n3\n[1]", which precede digits.
  EXPECT_THAT(Feed("\n[1]"), IsEmpty());
  EXPECT_TRUE(reader_.at_empty_record());
  EXPECT_THAT(metrics_.ids(), ElementsAre(kLengthPositive));
}

}  // namespace
}  // namespace pelko::invalidations::internal
