#ifndef PELKO_SCHEMAS_CONFORMANCE_BUILT_SCHEMA_FILES_H_
#define PELKO_SCHEMAS_CONFORMANCE_BUILT_SCHEMA_FILES_H_

#include <string>
#include <vector>

namespace pelko::schema_conformance {

// Import paths of every schema file that the build generates, in the order
// the build lists them.
const std::vector<std::string>& BuiltSchemaFiles();

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_BUILT_SCHEMA_FILES_H_
