/*
 * Tests CordReader and CordByteSink on Cords built from known pieces. Contents are checked against
 * a flat copy, and pointers are checked to tell whether results share the source Cord's storage or
 * are copies. RecordingSink records whether bytes arrived through Append or AppendOwned, so the
 * tests can see how CopyTo splits a request between copying and handing over pieces. The flag
 * tests set copy_sharing_threshold and restore it to 512.
 */
#include "strings/cord_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/cord_test_helpers.h"
#include "strings/bytestream.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// `count` pieces of `size` bytes each, every byte telling its position.
std::vector<std::string> Pieces(std::size_t count, std::size_t size) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < count; ++i) {
    std::string piece(size, '\0');
    for (std::size_t j = 0; j < size; ++j) {
      // Each byte is a letter derived from its offset in the joined text, so bytes read from a
      // misplaced offset mostly show up as wrong letters.
      piece[j] = static_cast<char>('a' + (i * size + j) % 26);
    }
    pieces.push_back(piece);
  }
  return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  return joined;
}

// Whether `bytes` lie in place inside a chunk of `source`.
bool LiesInside(absl::string_view bytes, const absl::Cord& source) {
  for (absl::string_view origin : source.Chunks()) {
    // Comparing addresses rather than contents is what tells a shared view from an equal copy.
    if (bytes.data() >= origin.data() &&
        bytes.data() + bytes.size() <= origin.data() + origin.size()) {
      return true;
    }
  }
  return false;
}

// Whether every chunk of `cord` lies in place inside `source`.
bool SharesStorage(const absl::Cord& cord, const absl::Cord& source) {
  // Vacuously true for an empty Cord.
  for (absl::string_view chunk : cord.Chunks()) {
    if (!LiesInside(chunk, source)) return false;
  }
  return true;
}

TEST(CordReaderTest, EmptyCordHasNothing) {
  const absl::Cord cord;
  CordReader reader(cord);
  EXPECT_EQ(reader.Available(), 0u);
  EXPECT_TRUE(reader.Peek().empty());
  absl::string_view chunk;
  EXPECT_FALSE(reader.Next(&chunk));
  std::uint32_t value = 7;
  EXPECT_FALSE(reader.ReadLittleEndian32(&value));
  EXPECT_EQ(value, 7u);
}

TEST(CordReaderTest, InlineCordIsOnePiece) {
  const absl::Cord cord("0123456789");
  CordReader reader(cord);
  EXPECT_EQ(reader.Peek(), "0123456789");
  reader.Skip(10);
  EXPECT_EQ(reader.Available(), 0u);
}

TEST(CordReaderTest, NextHandsOutTheChunksInPlace) {
  // The tests' expected sizes take each given string as one chunk of the Cord.
  const absl::Cord cord = absl::MakeFragmentedCord(Pieces(5, 100));
  CordReader reader(cord);
  std::vector<const char*> seen;
  absl::string_view chunk;
  std::size_t available = cord.size();
  while (reader.Next(&chunk)) {
    available -= chunk.size();
    EXPECT_EQ(reader.Available(), available);
    seen.push_back(chunk.data());
  }
  std::vector<const char*> expected;
  for (absl::string_view piece : cord.Chunks())
    expected.push_back(piece.data());
  // Equal pointers show that Next hands out the Cord's own chunks in place, one per call, in
  // order.
  EXPECT_EQ(seen, expected);
}

TEST(CordReaderTest, SkipLandsOnTheRightByte) {
  const std::vector<std::string> pieces = Pieces(6, 100);
  const std::string flat = Joined(pieces);
  const absl::Cord cord = absl::MakeFragmentedCord(pieces);
  // Each row: skips in order, then where the next Peek must start.
  const std::vector<std::vector<std::size_t>> cases = {
      {0}, {5}, {100}, {150}, {5, 95}, {5, 300}, {599}, {250, 250, 99}, {600}};
  // The rows cover no skip, a skip inside a chunk, skips landing exactly on chunk boundaries (100,
  // and 5 then 95), skips across several chunks (5 then 300), and skips up to the end, where Peek
  // must be empty.
  for (const std::vector<std::size_t>& skips : cases) {
    CordReader reader(cord);
    std::size_t position = 0;
    for (std::size_t n : skips) {
      reader.Skip(n);
      position += n;
    }
    EXPECT_EQ(reader.Available(), flat.size() - position);
    const absl::string_view next = reader.Peek();
    EXPECT_EQ(next, absl::string_view(flat).substr(position, next.size()))
        << position;
    EXPECT_EQ(next.empty(), position == flat.size());
  }
}

TEST(CordReaderDeathTest, SkipBeyondWhatIsLeftIsFatal) {
  const absl::Cord cord("0123456789");
  CordReader reader(cord);
  // Matches the text that ReportFatal builds; the log prefix may or may not carry "RAW:".
  EXPECT_DEATH(
      reader.Skip(11),
      "cord ?: ?[0-9]+\\] (RAW: )?Check n <= Available\\(\\) failed: Requested "
      "skip \\(11\\) is larger than available \\(10\\)");
  const absl::Cord fragmented = absl::MakeFragmentedCord(Pieces(3, 100));
  CordReader partly_read(fragmented);
  partly_read.Skip(150);
  // After 150 of 300 bytes are skipped, 151 is one past what is left.
  EXPECT_DEATH(partly_read.Skip(151),
               "Requested skip \\(151\\) is larger than available \\(150\\)");
}

TEST(CordReaderTest, ReadBytesAndLittleEndianCrossChunks) {
  const absl::Cord cord = absl::MakeFragmentedCord(
      {"\x01\x02", "\x03", "\x04\x05\x06\x07\x08\x09"});
  CordReader reader(cord);
  std::uint32_t value32 = 0;
  ASSERT_TRUE(reader.ReadLittleEndian32(&value32));
  // The four bytes span three chunks; little-endian order puts the first byte lowest.
  EXPECT_EQ(value32, 0x04030201u);
  std::uint64_t value64 = 0;
  EXPECT_FALSE(reader.ReadLittleEndian64(&value64));  // 5 left
  // The failed read consumed nothing.
  EXPECT_EQ(reader.Available(), 5u);
  char bytes[5];
  reader.ReadBytes(5, bytes);
  EXPECT_EQ(std::string(bytes, 5), "\x05\x06\x07\x08\x09");
}

TEST(CordReaderTest, ReadCordSharesTheSourceStorage) {
  const std::vector<std::string> pieces = Pieces(8, 1000);
  const std::string flat = Joined(pieces);
  const absl::Cord cord = absl::MakeFragmentedCord(pieces);

  CordReader whole(cord);
  // Asking for the whole unread Cord takes the path that returns the Cord itself.
  const absl::Cord all = whole.ReadCord(cord.size());
  EXPECT_EQ(all, cord);
  EXPECT_TRUE(SharesStorage(all, cord));
  EXPECT_EQ(whole.Available(), 0u);

  CordReader reader(cord);
  reader.Skip(1700);
  // 10 bytes falls within the 15-byte copy path.
  const absl::Cord small = reader.ReadCord(10);
  EXPECT_EQ(small, flat.substr(1700, 10));
  EXPECT_FALSE(SharesStorage(small, cord));  // an inline copy
  // Bytes 1710 to 2310 cross the chunk boundary at 2000 and still share storage.
  const absl::Cord middle = reader.ReadCord(600);
  EXPECT_EQ(middle, flat.substr(1710, 600));
  EXPECT_TRUE(SharesStorage(middle, cord));
  const absl::Cord wide = reader.ReadCord(3000);
  EXPECT_EQ(wide, flat.substr(2310, 3000));
  EXPECT_TRUE(SharesStorage(wide, cord));
  EXPECT_EQ(reader.Available(), flat.size() - 5310);
  // 8000 bytes minus the 5310 read leaves 2690; Peek stops at the end of the sixth chunk, 690
  // bytes on.
  EXPECT_EQ(reader.Peek(), absl::string_view(flat).substr(5310, 690));
}

TEST(CordReaderTest, ReadCordBeyondTheEndReturnsTheRest) {
  const absl::Cord cord = absl::MakeFragmentedCord(Pieces(2, 600));
  CordReader reader(cord);
  reader.Skip(100);
  ::testing::internal::CaptureStderr();
  // Only 1100 bytes remain after the skip, so the request is clamped to them.
  const absl::Cord rest = reader.ReadCord(5000);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("CordReader::ReadCord() overran input."));
  EXPECT_EQ(rest, std::string(cord).substr(100));
  EXPECT_EQ(reader.Available(), 0u);
}

// Records how it was given its bytes.
class RecordingSink : public strings::ByteSink {
 public:
  explicit RecordingSink(std::size_t min_owned_size)
      : min_owned_size_(min_owned_size) {}
  // Runs the releases it was handed, so the heap Cords that CopyTo gave away are freed with the
  // sink.
  ~RecordingSink() override {
    for (const auto& release : releases_) release();
  }

  void Append(const char* bytes, std::size_t n) override {
    copied_.push_back(n);
    contents_.append(bytes, n);
  }
  void AppendOwned(absl::string_view bytes, void* release_arg,
                   void (*release)(void*)) override {
    owned_.push_back(bytes);
    contents_.append(bytes.data(), bytes.size());
    // Release is deferred, as a sink that keeps the bytes would do, so the owned_ views stay valid
    // for the test to inspect.
    releases_.push_back([release_arg, release] { release(release_arg); });
  }
  std::size_t MinOwnedSize() override { return min_owned_size_; }

  std::vector<std::size_t> copied_;
  std::vector<absl::string_view> owned_;
  std::string contents_;

 private:
  const std::size_t min_owned_size_;
  std::vector<std::function<void()>> releases_;
};

TEST(CordReaderTest, CopyToOffersLargeChunksForOwnership) {
  const absl::Cord cord = absl::MakeFragmentedCord(
      {std::string(1200, 'a'), std::string(800, 'b'), std::string(1500, 'c')});
  CordReader reader(cord);
  RecordingSink sink(1000);
  reader.CopyTo(&sink, 3000);
  EXPECT_EQ(sink.contents_,
            absl::string_view(std::string(cord)).substr(0, 3000));
  // The 800-byte chunk is below the sink's minimum of 1000 and is the only one copied.
  EXPECT_THAT(sink.copied_, ElementsAre(800u));
  ASSERT_EQ(sink.owned_.size(), 2u);  // 1200 bytes, then 1000 of the 1500
  EXPECT_EQ(sink.owned_[0].size(), 1200u);
  EXPECT_EQ(sink.owned_[1].size(), 1000u);
  // 3000 of the 3500 bytes were taken.
  EXPECT_EQ(reader.Available(), 500u);
  EXPECT_TRUE(LiesInside(sink.owned_[0], cord));
  EXPECT_TRUE(LiesInside(sink.owned_[1], cord));
}

TEST(CordReaderTest, SmallCopiesGoThroughAppend) {
  const absl::Cord cord = absl::MakeFragmentedCord(Pieces(3, 1000));
  CordReader reader(cord);
  RecordingSink sink(1);
  reader.CopyTo(&sink, 100);  // below the threshold: never owned
  // A single Append of 100, since the first chunk alone holds them.
  EXPECT_THAT(sink.copied_, ElementsAre(100u));
  EXPECT_TRUE(sink.owned_.empty());
}

TEST(CordReaderTest, CopyToCordSinkSharesPiecesFromTheThreshold) {
  const std::vector<std::string> pieces = Pieces(6, 1000);
  const absl::Cord cord = absl::MakeFragmentedCord(pieces);
  CordReader reader(cord);
  reader.Skip(300);
  absl::Cord dest("head");
  CordByteSink sink(&dest);
  // 4096 is over the threshold and the sink is a CordByteSink, so the reader appends a shared Cord
  // of bytes 300 to 4396.
  reader.CopyTo(&sink, 4096);
  EXPECT_EQ(dest, "head" + Joined(pieces).substr(300, 4096));
  EXPECT_TRUE(SharesStorage(dest.Subcord(4, 4096), cord));

  std::string flat;
  strings::StringByteSink string_sink(&flat);
  // 100 is under the threshold, so this copy goes through the base loop into the string.
  reader.CopyTo(&string_sink, 100);
  EXPECT_EQ(flat, Joined(pieces).substr(4396, 100));
}

TEST(CordReaderTest, ThresholdFlagIsRegisteredAtLoad) {
  const absl::CommandLineFlag* flag =
      absl::FindCommandLineFlag("copy_sharing_threshold");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->DefaultValue(), "512");
}

TEST(CordReaderTest, ThresholdFollowsItsFlag) {
  const absl::Cord cord = absl::MakeFragmentedCord(Pieces(4, 1000));
  // 1 << 20 puts 4000 under the threshold, so nothing is handed over.
  absl::SetFlag(&FLAGS_copy_sharing_threshold, 1 << 20);
  {
    CordReader reader(cord);
    RecordingSink sink(1);
    reader.CopyTo(&sink, 4000);
    EXPECT_TRUE(sink.owned_.empty());
  }
  // Restoring the default also leaves the tests that follow at 512.
  absl::SetFlag(&FLAGS_copy_sharing_threshold, 512);
  CordReader reader(cord);
  RecordingSink sink(1);
  reader.CopyTo(&sink, 4000);
  // Each of the four 1000-byte chunks meets the sink's minimum of 1 and is handed over whole.
  EXPECT_EQ(sink.owned_.size(), 4u);
}

TEST(CordReaderTest, CopyToBeyondTheEndCopiesWhatIsLeft) {
  const absl::Cord cord = absl::MakeFragmentedCord(Pieces(2, 600));
  struct Case {
    std::size_t n;
    std::size_t min_owned;
    const char* message;
  };
  const Case cases[] = {
      {2000, 1, "CordReader::CopyTo() overran input."},
      {2000, ~std::size_t{0}, "CordReader::CopyTo() overran input."}};
  for (const Case& c : cases) {
    CordReader reader(cord);
    RecordingSink sink(c.min_owned);
    ::testing::internal::CaptureStderr();
    reader.CopyTo(&sink, c.n);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.message));
    EXPECT_EQ(sink.contents_, std::string(cord));
  }
  CordReader reader(cord);
  std::string flat;
  strings::StringByteSink sink(&flat);
  ::testing::internal::CaptureStderr();
  reader.Skip(1100);
  reader.CopyTo(&sink, 200);  // below the threshold: the plain loop
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("ByteSource::CopyTo() overran input."));
  // Only 100 of the 1200 bytes remained after the skip.
  EXPECT_EQ(flat.size(), 100u);
}

TEST(CordByteSinkTest, AppendsCopiesAndAdoptsOwnedBytes) {
  absl::Cord dest;
  CordByteSink sink(&dest);
  EXPECT_EQ(sink.MinOwnedSize(), 512u);
  sink.Append("abc", 3);

  int released = 0;
  const auto count = [](void* counter) { ++*static_cast<int*>(counter); };
  sink.AppendOwned("", &released, count);
  EXPECT_EQ(released, 1);  // empty: released at once

  const std::string owned(2000, 'o');
  sink.AppendOwned(owned, &released, count);
  // The 2000 bytes are adopted and not released yet.
  EXPECT_EQ(released, 1);
  EXPECT_EQ(dest, "abc" + owned);
  bool adopted = false;
  for (absl::string_view chunk : dest.Chunks()) {
    // A chunk starting at the string's own data shows the bytes were not copied.
    adopted = adopted || chunk.data() == owned.data();
  }
  EXPECT_TRUE(adopted);
  dest.Clear();
  // Clearing the Cord drops the external piece and runs its release.
  EXPECT_EQ(released, 2);
}

}  // namespace
