#ifndef PELKO_SCHEMAS_CONFORMANCE_WIRE_CASE_H_
#define PELKO_SCHEMAS_CONFORMANCE_WIRE_CASE_H_

#include <json/value.h>

#include <string>
#include <vector>

namespace pelko::schema_conformance {

// Runs one case of a wire-case table (see wire_cases/README.md) against the
// generated pool. Returns one line per mismatch; empty when the case holds.
std::vector<std::string> RunWireCase(const Json::Value& wire_case);

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_WIRE_CASE_H_
