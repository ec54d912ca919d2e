/*
 * Checks StreamBodyReader by transcripts: a driver runs a reader over a list of chunks and
 * records, in order, each body handed on as the hex of its serialization and each kTooBig stop,
 * both tagged with the chunk's index. Wire-format helpers build fields byte by byte, so tests can
 * aim at exact sizes and malformed encodings. Behaviour tests fix the expected events for chunk
 * boundaries, the 10000-byte limit and a field that fails to parse. Oracle tests compare the
 * transcript and final pending size with those of PerByteStreamBodyReader, on hand-built cases
 * split at every position and on random bytes cut randomly.
 */
#include "invalidations/stream_body_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "invalidations/testing/per_byte_stream_body_reader.h"
#include "vantor/rpc/stream_body.pb.h"

namespace pelko::invalidations::internal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// --- Wire bytes ---------------------------------------------------------

// The bytes of a literal, NUL bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the terminating NUL, so N - 1 keeps every byte before it, NULs included: Bytes("\0")
  // is one byte, where std::string("\0") would be empty.
  return std::string(literal, N - 1);
}

// Base 128, low seven bits first, with the high bit set on every byte but the last; the cast keeps
// the low eight bits. 300 gives 0xac 0x02: 300 | 0x80 ends in 0xac, and 300 >> 7 is 2.
std::string Varint(uint64_t value) {
  std::string bytes;
  while (value >= 0x80) {
    bytes.push_back(static_cast<char>(value | 0x80));
    value >>= 7;
  }
  bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The field number above a three-bit wire type: Tag(1, 2) is 0x0a and Tag(15, 2) is 0x7a, the
// first bytes of the expected hex below.
std::string Tag(uint32_t field, uint32_t wire_type) {
  return Varint(field << 3 | wire_type);
}

// Wire type 2 with a varint length before the payload, so LengthDelimited(1, "abc") is 0a 03 61 62
// 63.
std::string LengthDelimited(uint32_t field, absl::string_view payload) {
  return absl::StrCat(Tag(field, 2), Varint(payload.size()), payload);
}

std::string Messages(absl::string_view entry) {
  return LengthDelimited(1, entry);
}

// A start-group tag (wire type 3) and an end-group tag (wire type 4) of the same field around the
// contents.
std::string Group(uint32_t field, absl::string_view contents) {
  return absl::StrCat(Tag(field, 3), contents, Tag(field, 4));
}

// Each pass wraps what came before in another group of field 3, so depth 2 is 1b 1b 1c 1c and
// depth 0 is empty.
std::string NestedGroups(int depth) {
  std::string groups;
  for (int i = 0; i < depth; ++i) groups = Group(3, groups);
  return groups;
}

// A `messages` field of `size` bytes in all.
std::string MessagesFieldOfSize(size_t size) {
  // The tag and a 2-byte length take 3 bytes.
  return Messages(std::string(size - 3, 'm'));
}

// --- Transcripts --------------------------------------------------------

// What a reader did with a sequence of chunks: each body handed on, as the
// hex of its bytes, and each stop at the limit, with the chunk's index.
template <typename Reader>
std::vector<std::string> Transcript(const std::vector<std::string>& chunks,
                                    size_t* pending_size = nullptr) {
  // A template, so the same driver runs both the reader under test and the oracle.
  Reader reader;
  std::vector<std::string> events;
  for (size_t i = 0; i < chunks.size(); ++i) {
    // The callback captures the chunk index i, so each body shows which chunk completed it.
    const StreamBodyReader::Outcome outcome =
        reader.Read(chunks[i], [&](const vantor::rpc::StreamBody& body) {
          events.push_back(absl::StrCat(
              i, ": body ",
              absl::BytesToHexString(body.SerializePartialAsString())));
        });
    // Recorded after the chunk's bodies, since Read returns only once it stops or has used the
    // whole chunk.
    if (outcome == StreamBodyReader::Outcome::kTooBig) {
      events.push_back(absl::StrCat(i, ": too big"));
    }
  }
  // The bytes still waiting after the last chunk.
  if (pending_size != nullptr) *pending_size = reader.pending_size();
  return events;
}

std::vector<std::string> FastTranscript(const std::vector<std::string>& chunks,
                                        size_t* pending_size = nullptr) {
  return Transcript<StreamBodyReader>(chunks, pending_size);
}

std::vector<std::string> OracleTranscript(
    const std::vector<std::string>& chunks, size_t* pending_size = nullptr) {
  return Transcript<PerByteStreamBodyReader>(chunks, pending_size);
}

// Equal transcripts and equal pending sizes: the same bodies and stops at the same chunks, and the
// same bytes left waiting.
void ExpectMatchesOracle(const std::vector<std::string>& chunks) {
  size_t fast_pending = 0;
  size_t oracle_pending = 0;
  EXPECT_EQ(FastTranscript(chunks, &fast_pending),
            OracleTranscript(chunks, &oracle_pending));
  EXPECT_EQ(fast_pending, oracle_pending);
}

// One chunk per byte, the finest cut possible.
std::vector<std::string> ByteByByte(absl::string_view bytes) {
  std::vector<std::string> chunks;
  for (const char byte : bytes) chunks.emplace_back(1, byte);
  return chunks;
}

// `bytes` read whole, byte by byte, and split in two at every position.
void ExpectMatchesOracleOnEverySplit(absl::string_view bytes) {
  // The hex of the input names it in any failure below.
  SCOPED_TRACE(absl::BytesToHexString(bytes));
  ExpectMatchesOracle({std::string(bytes)});
  ExpectMatchesOracle(ByteByByte(bytes));
  // Splits run from 1 to size - 1, so neither half is empty; the whole and byte-by-byte runs above
  // cover the ends.
  for (size_t split = 1; split < bytes.size(); ++split) {
    ExpectMatchesOracle({std::string(bytes.substr(0, split)),
                         std::string(bytes.substr(split))});
  }
}

// --- Behaviour ----------------------------------------------------------

TEST(StreamBodyReaderTest, HandsOnAnEntryOnceWhenItsLastByteArrives) {
  // Messages("abc") is five bytes; every split from 1 to 4 leaves the last byte in chunk 1, so the
  // body comes once, at chunk 1.
  const std::string field = Messages("abc");
  for (size_t split = 1; split < field.size(); ++split) {
    EXPECT_THAT(FastTranscript({field.substr(0, split), field.substr(split)}),
                ElementsAre("1: body 0a03616263"))
        << split;
  }
}

TEST(StreamBodyReaderTest, HandsOnEachFieldOfAChunkInOrder) {
  // LengthDelimited(15, "") is 7a 00, a field with an empty payload; it is still a field and is
  // handed on between the two others.
  EXPECT_THAT(FastTranscript({absl::StrCat(
                  Messages("a"), LengthDelimited(15, ""), Messages("b"))}),
              ElementsAre("0: body 0a0161", "0: body 7a00", "0: body 0a0162"));
}

TEST(StreamBodyReaderTest, WaitsForAFieldLongerThanTheChunks) {
  size_t pending = 0;
  // Length 5 is declared but only "abcd" follows: the tag, the length byte and four bytes make 6
  // waiting, with no body.
  EXPECT_THAT(FastTranscript({Bytes("\x0a\x05") + "ab", "cd"}, &pending),
              IsEmpty());
  EXPECT_EQ(pending, 6u);
}

TEST(StreamBodyReaderTest, ReadsTenThousandWaitingBytes) {
  // A 10002-byte field cut after 10000 bytes: waiting bytes equal to the limit do not pass it, so
  // there is no stop.
  const std::string field = MessagesFieldOfSize(10002);
  size_t pending = 0;
  EXPECT_THAT(FastTranscript({field.substr(0, 10000)}, &pending), IsEmpty());
  EXPECT_EQ(pending, 10000u);
}

TEST(StreamBodyReaderTest, StopsAtTheByteThatPassesTheLimit) {
  // 10002 bytes of a 10003-byte field: the first piece is 10001 bytes, which pass the limit, so
  // Read stops and the last byte is never taken.
  const std::string field = MessagesFieldOfSize(10003);
  size_t pending = 0;
  EXPECT_THAT(FastTranscript({field.substr(0, 10002)}, &pending),
              ElementsAre("0: too big"));
  // The 10,002nd byte was not read.
  EXPECT_EQ(pending, 10001u);
}

TEST(StreamBodyReaderTest, AFieldCompletedByTheByteAtTheLimitIsHandedOn) {
  // The 10001st byte passes the limit but ends the field, which is parsed and cleared before the
  // size check, so there is no stop; the next field of the same chunk is read as well.
  const std::string field = MessagesFieldOfSize(10001);
  EXPECT_THAT(FastTranscript({field + Messages("x")}),
              ElementsAre(testing::StartsWith("0: body 0a"), "0: body 0a0178"));
}

TEST(StreamBodyReaderTest, PastTheLimitEachChunkGivesOneByte) {
  // The second chunk starts at index 10001, the byte the first one left unread, and the third at
  // 10002; each supplies only its first byte.
  const std::string field = MessagesFieldOfSize(10003);
  // The first chunk stops after 10,001 bytes; each later one adds its first
  // byte only, so the field is complete with the second of them.
  EXPECT_THAT(FastTranscript({field.substr(0, 10002), field.substr(10001),
                              field.substr(10002) + Messages("x")}),
              ElementsAre("0: too big", "1: too big",
                          testing::StartsWith("2: body 0a"), "2: body 0a0178"));
}

TEST(StreamBodyReaderTest, AFieldThatFailsToParseBlocksEverythingAfterIt) {
  // A status message that is not valid UTF-8.
  const std::string bad_status = "\x12\x03\x12\x01\xff";
  // Both fields come in one chunk; the bad one makes the reader stuck, so the valid field after it
  // is never handed on.
  EXPECT_THAT(FastTranscript({bad_status + Messages("a")}), IsEmpty());

  std::string chunk = bad_status;
  // Each Messages("a") adds 3 bytes to the 5 of the bad status, so the loop ends at 10001 bytes,
  // one past the limit: the first Read stops, and the second adds one more byte and stops again.
  while (chunk.size() <= StreamBodyReader::kMaxPendingBytes) {
    chunk += Messages("a");
  }
  EXPECT_THAT(FastTranscript({chunk, Messages("a")}),
              ElementsAre("0: too big", "1: too big"));
}

// --- Against the per-byte oracle ---------------------------------------

struct OracleCase {
  // Becomes the suffix of the instantiated test's name.
  const char* name;
  std::string bytes;
};

class StreamBodyReaderOracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(StreamBodyReaderOracleTest, MatchesOnEverySplit) {
  ExpectMatchesOracleOnEverySplit(GetParam().bytes);
}

// A status that parses, to set against the bad-UTF-8 cases below.
std::string WellFormedStatus() {
  vantor::rpc::StreamBody body;
  body.mutable_status()->set_code(5);
  body.mutable_status()->set_message("gone");
  return body.SerializeAsString();
}

// Each case aims at an encoding edge: unknown fields of every scalar wire type, known numbers with
// another wire type, nested and deeply nested groups, varints longer than needed or than ten
// bytes, a length near two gigabytes, and invalid tags, wire types and group ends. Most end with a
// valid field, so the transcripts show whether reading goes on past the edge.
INSTANTIATE_TEST_SUITE_P(
    Fields, StreamBodyReaderOracleTest,
    testing::Values(
        OracleCase{"entries_and_noop",
                   absl::StrCat(Messages("abc"), Messages(""),
                                LengthDelimited(15, "n"), Messages("d"))},
        OracleCase{"status", WellFormedStatus() + Messages("a")},
        OracleCase{"empty_status", LengthDelimited(2, "") + Messages("a")},
        OracleCase{"unknown_scalars",
                   absl::StrCat(Tag(3, 0), Varint(300), Tag(4, 1),
                                std::string(8, '\x01'), Tag(5, 5),
                                std::string(4, '\x02'), Messages("a"))},
        OracleCase{"known_number_other_wire_type",
                   absl::StrCat(Tag(1, 0), Varint(7), Tag(2, 5),
                                std::string(4, 'x'), Messages("a"))},
        OracleCase{"groups",
                   absl::StrCat(Group(3, absl::StrCat(Tag(1, 0), Varint(1),
                                                      Group(4, Messages("g")))),
                                Messages("a"))},
        OracleCase{"hundred_nested_groups", NestedGroups(100) + Messages("a")},
        OracleCase{"hundred_and_one_nested_groups",
                   NestedGroups(101) + Messages("a")},
        OracleCase{"long_tag_encodings",
                   // 10 in five bytes; 10 plus 2^32, whose high bits fall
                   // away; a five-byte tag cut short by its continuation.
                   absl::StrCat(Bytes("\x8a\x80\x80\x80\x00\x01") + "a",
                                Bytes("\x8a\x80\x80\x80\x10\x01") + "b",
                                Messages("c"))},
        OracleCase{"tag_longer_than_five_bytes",
                   Bytes("\x8a\x80\x80\x80\x80\x00\x01") + "a" + Messages("c")},
        OracleCase{"long_length_encodings",
                   absl::StrCat(Bytes("\x0a\x81\x80\x80\x80\x00") + "a",
                                "\x0a\x80\x80\x80\x80\x08", Messages("c"))},
        OracleCase{"length_of_two_gigabytes",
                   "\x0a\xf0\xff\xff\xff\x07" + Messages("c")},
        OracleCase{"ten_byte_varint",
                   absl::StrCat(Tag(3, 0), std::string(9, '\xff'), "\x7f",
                                Messages("a"))},
        OracleCase{"eleven_byte_varint",
                   absl::StrCat(Tag(3, 0), std::string(10, '\xff'), "\x01",
                                Messages("a"))},
        OracleCase{"bad_utf8_status", "\x12\x03\x12\x01\xff" + Messages("a")},
        OracleCase{"bad_utf8_entry", Messages("\xff") + Messages("a")},
        OracleCase{"tag_zero", Messages("a") + Bytes("\0") + Messages("b")},
        OracleCase{"field_number_zero", Bytes("\x02\x00") + Messages("b")},
        OracleCase{"wire_types_6_and_7", "\x0e\x0f" + Messages("b")},
        OracleCase{"stray_end_group", Tag(3, 4) + Messages("b")},
        OracleCase{"mismatched_end_group",
                   absl::StrCat(Tag(3, 3), Tag(4, 4), Messages("b"))},
        OracleCase{
            "tag_zero_in_group",
            absl::StrCat(Tag(3, 3), Bytes("\0"), Tag(3, 4), Messages("b"))}),
    [](const testing::TestParamInfo<OracleCase>& info) {
      // Names each instantiation after its case.
      return info.param.name;
    });

TEST(StreamBodyReaderOracleTest, MatchesOnRandomBytesCutRandomly) {
  // A fixed seed, so the same 2000 inputs come on every run.
  std::mt19937 random(20240601);
  // Bytes that are often tags, lengths and varint ends.
  const std::string alphabet =
      Bytes("\x0a\x12\x7a\x08\x1b\x1c\x0d\x09\x00\x01\x02\x03\x80\xff\x61");
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  // Lengths from 0 to 60, the empty input included.
  std::uniform_int_distribution<size_t> length(0, 60);
  // Chunks of 1 to 8 bytes; substr clips the last one to what remains.
  std::uniform_int_distribution<size_t> cut(1, 8);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const size_t size = length(random);
    for (size_t i = 0; i < size; ++i) bytes.push_back(alphabet[letter(random)]);
    std::vector<std::string> chunks;
    for (size_t at = 0; at < bytes.size();) {
      const size_t piece = cut(random);
      chunks.push_back(bytes.substr(at, piece));
      at += piece;
    }
    SCOPED_TRACE(absl::BytesToHexString(bytes));
    ExpectMatchesOracle(chunks);
    // The same bytes as one chunk as well.
    ExpectMatchesOracle({bytes});
  }
}

TEST(StreamBodyReaderOracleTest, MatchesAroundTheLimit) {
  // Fields of 10000, 10001 and 10002 bytes end just under, exactly at and just past the byte that
  // passes the limit.
  for (const size_t size : {10000u, 10001u, 10002u}) {
    const std::string bytes = MessagesFieldOfSize(size) + Messages("a");
    SCOPED_TRACE(size);
    ExpectMatchesOracle({bytes});
    // The second chunk holds bytes 9999 to 10001, where the limit is reached; the stray "x" and
    // Messages("b") then arrive after any stop.
    ExpectMatchesOracle({bytes.substr(0, 9999), bytes.substr(9999, 3),
                         bytes.substr(10002), "x", Messages("b")});
  }
}

}  // namespace
}  // namespace pelko::invalidations::internal
