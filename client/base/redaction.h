#ifndef PELKO_CLIENT_BASE_REDACTION_H_
#define PELKO_CLIENT_BASE_REDACTION_H_

#include <string>

namespace pelko {

// Replaces with "<Redacted>" the value after every access_token=,
// refresh_token=, client_secret=, client_id= and resourcekey=, and after an
// "Authorization: Bearer" header, up to the next '&', whitespace or the end.
// The key, the blanks after it and the delimiter stay. Returns the number of
// values replaced.
int RedactCredentials(std::string* text);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_REDACTION_H_
