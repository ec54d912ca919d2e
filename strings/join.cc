/*
 * Builds one CSV line from a row of fields: each field is appended as it is or, when NeedsQuotes
 * says so, wrapped by AppendQuoted, and the finished line is moved into the caller's output at the
 * end. The output checks are fatal and carry the kFile tag.
 */
#include "strings/join.h"

#include "base/logging.h"
#include "strings/internal/ascii.h"

namespace {

using strings_internal::IsAsciiSpace;

constexpr char kFile[] = "strings/join";

bool NeedsQuotes(const std::string& field, char delimiter) {
  // Empty fields are never quoted, so {"", "x", ""} joins to ",x,".
  if (field.empty()) return false;
  if (IsAsciiSpace(field.front()) || IsAsciiSpace(field.back())) return true;
  return field.find_first_of({delimiter, '"'}) != std::string::npos;
}

// Appends the whole field, NUL bytes included, in quotes.
void AppendQuoted(const std::string& field, std::string* line) {
  line->push_back('"');
  for (char c : field) {
    // Each quote is doubled, so x"y becomes "x""y".
    if (c == '"') line->push_back('"');
    line->push_back(c);
  }
  line->push_back('"');
}

}  // namespace

void JoinCsvFieldsWithDelimiter(const std::vector<std::string>& fields,
                                char delimiter, std::string* output) {
  BASE_CHECK(kFile, output);
  BASE_CHECK(kFile, output->empty());
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(delimiter);
    if (NeedsQuotes(fields[i], delimiter)) {
      AppendQuoted(fields[i], &line);
    } else {
      line += fields[i];
    }
  }
  *output = std::move(line);
}

void JoinCsvFields(const std::vector<std::string>& fields,
                   std::string* output) {
  JoinCsvFieldsWithDelimiter(fields, ',', output);
}

std::string JoinCsvFields(const std::vector<std::string>& fields) {
  std::string line;
  JoinCsvFields(fields, &line);
  return line;
}
