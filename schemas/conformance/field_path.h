#ifndef PELKO_SCHEMAS_CONFORMANCE_FIELD_PATH_H_
#define PELKO_SCHEMAS_CONFORMANCE_FIELD_PATH_H_

#include <json/value.h>

#include <optional>
#include <string>

#include "schemas/protobuf.h"

namespace pelko::schema_conformance {

// Checks what `path` reads in `message` against `expected`, in the reading
// language of the wire-case tables: "a.b[2].c", "has:a", "size:a",
// "case:oneof", "initialized", "unknown_fields"; an extension is a segment
// "(full.name)". Returns a description of the mismatch, or nullopt.
std::optional<std::string> CheckReading(const protobuf::Message& message,
                                        const std::string& path,
                                        const Json::Value& expected);

// Checks the value of `field` (element `index` of a repeated field, -1 for a
// singular one) against `expected`. Returns a mismatch, or nullopt.
std::optional<std::string> CheckFieldValue(
    const protobuf::Message& message, const protobuf::FieldDescriptor& field,
    int index, const Json::Value& expected);

// Sets the fields that `values` names (an object of field names to values)
// in `message`. Returns a description of the fault, or nullopt.
std::optional<std::string> SetFields(protobuf::Message* message,
                                     const Json::Value& values);

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_FIELD_PATH_H_
