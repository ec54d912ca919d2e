#ifndef PELKO_BASE_WORKING_DIRECTORY_H_
#define PELKO_BASE_WORKING_DIRECTORY_H_

#include <string>

namespace base {

// Stores the current directory (a Windows path of at most 259 characters)
// in `*directory` and returns true; false, leaving it unchanged, when the
// directory cannot be read.
bool CurrentWorkingDirectory(std::string* directory);

}  // namespace base

#endif  // PELKO_BASE_WORKING_DIRECTORY_H_
