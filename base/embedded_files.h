#ifndef PELKO_BASE_EMBEDDED_FILES_H_
#define PELKO_BASE_EMBEDDED_FILES_H_

// Files the program carries inside itself (the Los Angeles time-zone file),
// each with the MD5 digest of its bytes. base/embedded_files_data.cc is
// written by tools/generate_embedded_files.py.

#include <cstddef>
#include <cstdint>

namespace base {

struct EmbeddedFileToc {
  const char* name;
  const unsigned char* data;
  std::uint64_t size;
  unsigned char digest[16];
};

// The table, ended by an entry whose fields are all zero.
const EmbeddedFileToc* EmbeddedFiles();

// The entries before the terminating one.
std::size_t EmbeddedFileCount();

}  // namespace base

#endif  // PELKO_BASE_EMBEDDED_FILES_H_
