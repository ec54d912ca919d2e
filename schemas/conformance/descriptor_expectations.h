#ifndef PELKO_SCHEMAS_CONFORMANCE_DESCRIPTOR_EXPECTATIONS_H_
#define PELKO_SCHEMAS_CONFORMANCE_DESCRIPTOR_EXPECTATIONS_H_

#include <json/value.h>

#include <string>
#include <vector>

#include "schemas/protobuf.h"

namespace pelko::schema_conformance {

// Compares a file descriptor of the generated pool with its expectation
// record (one entry of the schema expectations data), both ways: everything
// the record lists must be declared as listed, and the file must declare
// nothing the record does not list. Returns one line per mismatch.
std::vector<std::string> CompareFileWithExpectation(
    const protobuf::FileDescriptor& file, const Json::Value& expected);

// Narrows an expectation record to a file that is built in stages: only the
// top-level messages and enums named by `stage` ("messages", "enums") are
// expected so far, with the imports that `stage` lists ("dependencies").
Json::Value NarrowExpectationToStage(const Json::Value& expected,
                                     const Json::Value& stage);

// Applies the project's correction of an expectation record where the record
// and the text disagree. `correction` may hold
// - "message_order": the names of the top-level messages in the order the
//   text declares them; the record's messages are reordered so, and a name
//   the record lacks is left out;
// - "fields": an object from a field's path below the package
//   ("Outer.Inner.field") to members that replace those of its record.
Json::Value CorrectExpectation(const Json::Value& expected,
                               const Json::Value& correction);

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_DESCRIPTOR_EXPECTATIONS_H_
