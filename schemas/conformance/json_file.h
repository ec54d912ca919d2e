#ifndef PELKO_SCHEMAS_CONFORMANCE_JSON_FILE_H_
#define PELKO_SCHEMAS_CONFORMANCE_JSON_FILE_H_

#include <json/value.h>

#include <string>

namespace pelko::schema_conformance {

// Reads and parses the JSON file at `path`. Returns false and describes the
// fault in `error` when the file cannot be read or is not JSON.
bool LoadJsonFile(const std::string& path, Json::Value* value,
                  std::string* error);

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_JSON_FILE_H_
