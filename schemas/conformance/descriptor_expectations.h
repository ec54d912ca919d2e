#ifndef PELKO_SCHEMAS_CONFORMANCE_DESCRIPTOR_EXPECTATIONS_H_
#define PELKO_SCHEMAS_CONFORMANCE_DESCRIPTOR_EXPECTATIONS_H_

#include <string>
#include <vector>

#include <json/value.h>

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

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_DESCRIPTOR_EXPECTATIONS_H_
