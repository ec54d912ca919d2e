/*
 * Reads a whole file into memory and parses it with JsonCpp's CharReader, reporting open and parse
 * faults through the caller's error string.
 */
#include "schemas/conformance/json_file.h"

#include <json/reader.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace pelko::schema_conformance {

bool LoadJsonFile(const std::string& path, Json::Value* value,
                  std::string* error) {
  // Binary mode hands the parser the file's bytes without newline translation.
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    *error = "cannot open " + path;
    return false;
  }
  std::stringstream contents;
  contents << stream.rdbuf();
  const std::string text = contents.str();

  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string parse_error;
  // The parse message is prefixed with the path, so a failing test names the file at fault.
  if (!reader->parse(text.data(), text.data() + text.size(), value,
                     &parse_error)) {
    *error = path + ": " + parse_error;
    return false;
  }
  return true;
}

}  // namespace pelko::schema_conformance
