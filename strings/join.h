#ifndef PELKO_STRINGS_JOIN_H_
#define PELKO_STRINGS_JOIN_H_

// Joining a row of fields into one CSV line.

#include <string>
#include <vector>

// Joins `fields` with `delimiter` into `*output`, which must be given and
// empty (else fatal). A field is put in double quotes, its own quotes
// doubled, when it holds the delimiter or a quote, or when it begins or ends
// with whitespace; other fields, the empty one included, stay as they are.
void JoinCsvFieldsWithDelimiter(const std::vector<std::string>& fields,
                                char delimiter, std::string* output);

// The same with the delimiter ",".
void JoinCsvFields(const std::vector<std::string>& fields, std::string* output);
std::string JoinCsvFields(const std::vector<std::string>& fields);

#endif  // PELKO_STRINGS_JOIN_H_
