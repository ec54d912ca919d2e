#ifndef PELKO_SCHEMAS_CONFORMANCE_LIBRARY_NAMES_H_
#define PELKO_SCHEMAS_CONFORMANCE_LIBRARY_NAMES_H_

#include <json/value.h>

namespace pelko::schema_conformance {

// The expectation data names the protocol-buffer library's own files and
// types by the project's short name for the library, as its headers do
// ("protobuf/any.proto", "protobuf.Timestamp"). Rewrites every such string
// value in `value`, at any depth, to the name the library registers it
// under. Keys and other strings stay as they are.
void ExpandLibraryNames(Json::Value* value);

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_LIBRARY_NAMES_H_
