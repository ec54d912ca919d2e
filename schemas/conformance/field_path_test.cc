// The reading language of the wire-case tables, on the library's own
// well-known messages.

#include "schemas/conformance/field_path.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <protobuf/struct.pb.h>
#include <protobuf/wrappers.pb.h>

#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

// A FieldDescriptorProto is the subject here. Its string, enum and nested options fields cover
// plain, enum-name and dotted paths. Its number field is left unset, so "has:number" reads false.
TEST(FieldPathTest, ReadsValuesPresenceSizesAndCases) {
  protobuf::FieldDescriptorProto field;
  field.set_name("f");
  field.set_type(protobuf::FieldDescriptorProto::TYPE_BYTES);
  field.mutable_options()->set_packed(true);

  EXPECT_EQ(CheckReading(field, "name", Json::Value("f")), std::nullopt);
  EXPECT_EQ(CheckReading(field, "type", Json::Value("TYPE_BYTES")),
            std::nullopt);
  EXPECT_EQ(CheckReading(field, "has:number", Json::Value(false)),
            std::nullopt);
  EXPECT_EQ(CheckReading(field, "options.packed", Json::Value(true)),
            std::nullopt);
  // A wrong value, a wrong presence claim and an unknown field name must each yield a mismatch
  // rather than nullopt.
  EXPECT_NE(CheckReading(field, "name", Json::Value("g")), std::nullopt);
  EXPECT_NE(CheckReading(field, "has:name", Json::Value(false)), std::nullopt);
  EXPECT_NE(CheckReading(field, "nonexistent", Json::Value(1)), std::nullopt);

  // In protobuf::Value, list_value belongs to the oneof kind, so setting it selects that case. The
  // list gets one element, so its size is 1 and index 1 is out of range.
  protobuf::Value value;
  value.mutable_list_value()->add_values()->set_number_value(0.5);
  EXPECT_EQ(CheckReading(value, "case:kind", Json::Value("list_value")),
            std::nullopt);
  EXPECT_EQ(CheckReading(value, "size:list_value.values", Json::Value(1)),
            std::nullopt);
  // The expected floating value is written as the string "0.5" rather than as a JSON number.
  EXPECT_EQ(CheckReading(value, "list_value.values[0].number_value",
                         Json::Value("0.5")),
            std::nullopt);
  EXPECT_NE(CheckReading(value, "list_value.values[1].number_value",
                         Json::Value("0.5")),
            std::nullopt);
}

// The text "0.1" read as a float equals the stored 0.1f, though neither is exactly the decimal
// 0.1. 0.1000001f is a different float, so the same text must mismatch.
TEST(FieldPathTest, FloatsCompareAsTheFieldsOwnType) {
  protobuf::FloatValue value;
  value.set_value(0.1f);
  EXPECT_EQ(CheckReading(value, "value", Json::Value("0.1")), std::nullopt);
  value.set_value(0.1000001f);
  EXPECT_NE(CheckReading(value, "value", Json::Value("0.1")), std::nullopt);
}

// Enum fields take their value by constant name, and message fields take a nested object whose
// keys are set on the submessage.
TEST(FieldPathTest, SetsNestedRepeatedAndEnumFields) {
  protobuf::FieldDescriptorProto field;
  Json::Value values;
  values["name"] = "f";
  values["label"] = "LABEL_REPEATED";
  values["options"]["deprecated"] = true;
  ASSERT_EQ(SetFields(&field, values), std::nullopt);
  EXPECT_EQ(field.name(), "f");
  EXPECT_EQ(field.label(), protobuf::FieldDescriptorProto::LABEL_REPEATED);
  EXPECT_TRUE(field.options().deprecated());

  // An unknown key makes SetFields report a fault instead of ignoring the entry.
  Json::Value unknown;
  unknown["no_such_field"] = 1;
  EXPECT_NE(SetFields(&field, unknown), std::nullopt);
}

}  // namespace
}  // namespace pelko::schema_conformance
