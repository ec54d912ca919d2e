// The walker must catch a difference in either direction. It is exercised on
// the library's own duration.proto so that it does not depend on our files.

#include "schemas/conformance/descriptor_expectations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <protobuf/duration.pb.h>

#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

// Builds one field record with the members the comparison reads; the label is always "optional",
// which fits both Duration fields as plain singular proto3 fields.
Json::Value Field(const char* name, int number, const char* type) {
  Json::Value field;
  field["name"] = name;
  field["number"] = number;
  field["label"] = "optional";
  field["type"] = type;
  return field;
}

// Builds a record that matches duration.proto exactly: one message Duration with seconds (1,
// int64) and nanos (2, int32), and no nested types, imports, enums, extensions or services. The
// full name and package are read from the generated descriptor, so the record follows whatever
// package the library uses. Empty lists are set to JSON arrays rather than left absent.
Json::Value DurationExpectation() {
  Json::Value message;
  message["name"] = "Duration";
  message["full_name"] = protobuf::Duration::descriptor()->full_name();
  message["fields_known"] = true;
  message["fields"].append(Field("seconds", 1, "int64"));
  message["fields"].append(Field("nanos", 2, "int32"));
  message["nested_messages"] = Json::arrayValue;
  message["enums"] = Json::arrayValue;

  Json::Value file;
  file["package"] = protobuf::Duration::descriptor()->file()->package();
  file["syntax"] = "proto3";
  file["dependencies"] = Json::arrayValue;
  file["dependencies_ordered"] = true;
  file["messages"].append(message);
  file["enums"] = Json::arrayValue;
  file["extensions"] = Json::arrayValue;
  file["services"] = Json::arrayValue;
  return file;
}

// The descriptor of the file that the generated Duration message belongs to, taken from the
// generated pool.
const protobuf::FileDescriptor& DurationFile() {
  return *protobuf::Duration::descriptor()->file();
}

// Baseline for the other tests: with it passing, any report they see comes from the edit they make
// to the record.
TEST(DescriptorExpectationsTest, MatchingRecordHasNoMismatch) {
  EXPECT_THAT(CompareFileWithExpectation(DurationFile(), DurationExpectation()),
              IsEmpty());
}

// An extra field in the record is reported as the expected name list in record order, here
// [seconds, nanos, extra].
TEST(DescriptorExpectationsTest, ReportsAFieldTheFileDoesNotDeclare) {
  Json::Value expected = DurationExpectation();
  expected["messages"][0]["fields"].append(Field("extra", 3, "int32"));
  EXPECT_THAT(CompareFileWithExpectation(DurationFile(), expected),
              Contains(HasSubstr("fields expected [seconds, nanos, extra]")));
}

// Cutting the record to seconds alone leaves nanos declared but unlisted; the report shows the
// file's full list.
TEST(DescriptorExpectationsTest, ReportsAFieldTheRecordDoesNotList) {
  Json::Value expected = DurationExpectation();
  expected["messages"][0]["fields"].resize(1);
  EXPECT_THAT(CompareFileWithExpectation(DurationFile(), expected),
              Contains(HasSubstr("found [seconds, nanos]")));
}

// The swap changes only order, and the report names the expected order. The second record gets
// four wrong members on one field, and each is reported on its own line, so the comparison does
// not stop at the first.
TEST(DescriptorExpectationsTest, ReportsOrderNumberTypeAndDefaultFaults) {
  Json::Value swapped = DurationExpectation();
  std::swap(swapped["messages"][0]["fields"][0],
            swapped["messages"][0]["fields"][1]);
  EXPECT_THAT(CompareFileWithExpectation(DurationFile(), swapped),
              Contains(HasSubstr("fields expected [nanos, seconds]")));

  Json::Value wrong = DurationExpectation();
  Json::Value& nanos = wrong["messages"][0]["fields"][1];
  nanos["number"] = 3;
  nanos["type"] = "int64";
  nanos["default"] = "1";
  nanos["default_explicit"] = true;
  const auto mismatches = CompareFileWithExpectation(DurationFile(), wrong);
  EXPECT_THAT(mismatches, Contains(HasSubstr("number expected 3, found 2")));
  EXPECT_THAT(mismatches,
              Contains(HasSubstr("type expected int64, found int32")));
  EXPECT_THAT(mismatches, Contains(HasSubstr("default expected 1")));
  EXPECT_THAT(mismatches,
              Contains(HasSubstr("explicit default expected true")));
}

// The record gains a message Later and an import the file lacks. The stage names only Duration and
// lists no dependencies, so narrowing drops both. The full record still reports the message list.
TEST(DescriptorExpectationsTest, StageKeepsOnlyTheDeclarationsBuiltSoFar) {
  Json::Value expected = DurationExpectation();
  Json::Value later = expected["messages"][0];
  later["name"] = "Later";
  expected["messages"].append(later);
  expected["dependencies"].append("some/later/import.proto");

  Json::Value stage;
  stage["messages"].append("Duration");
  EXPECT_THAT(CompareFileWithExpectation(
                  DurationFile(), NarrowExpectationToStage(expected, stage)),
              IsEmpty());
  EXPECT_THAT(CompareFileWithExpectation(DurationFile(), expected),
              Contains(HasSubstr("messages expected [Duration, Later]")));
}

// The order lists Earlier first; the corrected record follows it and keeps each message record
// unchanged, so position 1 equals the original first entry. A null correction returns the record
// as it was.
TEST(DescriptorExpectationsTest, CorrectionReordersTheRecordsMessages) {
  Json::Value expected = DurationExpectation();
  Json::Value earlier = expected["messages"][0];
  earlier["name"] = "Earlier";
  expected["messages"].append(earlier);

  Json::Value correction;
  correction["message_order"].append("Earlier");
  correction["message_order"].append("Duration");
  const Json::Value corrected = CorrectExpectation(expected, correction);
  ASSERT_EQ(corrected["messages"].size(), 2u);
  EXPECT_EQ(corrected["messages"][0]["name"].asString(), "Earlier");
  EXPECT_EQ(corrected["messages"][1], expected["messages"][0]);

  EXPECT_EQ(CorrectExpectation(expected, Json::Value()), expected);
}

// Only the named member of Duration.nanos is replaced: its type changes, its number stays and the
// other field is untouched. The entry for Missing.nanos does not disturb the rest.
TEST(DescriptorExpectationsTest, CorrectionReplacesMembersOfANamedField) {
  Json::Value expected = DurationExpectation();
  Json::Value correction;
  correction["fields"]["Duration.nanos"]["type"] = "int64";
  correction["fields"]["Missing.nanos"]["type"] = "int64";

  const Json::Value corrected = CorrectExpectation(expected, correction);
  EXPECT_EQ(corrected["messages"][0]["fields"][1]["type"].asString(), "int64");
  EXPECT_EQ(corrected["messages"][0]["fields"][1]["number"].asInt(), 2);
  EXPECT_EQ(corrected["messages"][0]["fields"][0],
            expected["messages"][0]["fields"][0]);
  // The corrected record feeds the comparison like any other, so the new type shows up as a
  // mismatch.
  EXPECT_THAT(CompareFileWithExpectation(DurationFile(), corrected),
              Contains(HasSubstr("type expected int64, found int32")));
}

}  // namespace
}  // namespace pelko::schema_conformance
