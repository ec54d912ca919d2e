#ifndef PELKO_CLIENT_BASE_LOCATION_H_
#define PELKO_CLIENT_BASE_LOCATION_H_

#include <string>

namespace pelko {

// A place in the source: carried by every log line, trace span, posted task
// and thread assertion. A plain aggregate, copied by value; the texts it
// points to live as long as the module, and nothing owns them.
struct Location {
  const char* function_name;  // may be empty
  const char* file_name;      // base name with extension, no directories
  int line;                   // 0: no line

  // "<file>:<line>:<function>"; empty when the file name is unset.
  std::string ToString() const;
};

namespace internal {

// The part of `path` after its last '/' or '\'.
constexpr const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

}  // namespace internal
}  // namespace pelko

// The location of the code that expands it, as a constant record with static
// storage: `const pelko::Location&`.
#define PELKO_HERE PELKO_HERE_IN_FILE(__FILE__)

// As PELKO_HERE, but the record names the base name of `file_path` instead
// of this file: for code split out of a source file whose locations keep
// that file's name. `file_path` is a string literal or a character array of
// static storage ("kmq_stream.cc"); the line and function are this site's.
#define PELKO_HERE_IN_FILE(file_path)                                \
  ([](const char* function) -> const ::pelko::Location& {            \
    static const ::pelko::Location location{                         \
        function, ::pelko::internal::BaseName(file_path), __LINE__}; \
    return location;                                                 \
  }(__func__))

#endif  // PELKO_CLIENT_BASE_LOCATION_H_
