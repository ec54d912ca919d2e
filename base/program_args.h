#ifndef PELKO_BASE_PROGRAM_ARGS_H_
#define PELKO_BASE_PROGRAM_ARGS_H_

// The program's arguments, recorded once at start-up and kept for the life
// of the process.

#include <cstdint>
#include <string>
#include <vector>

namespace base {

// Records the arguments on the first call (argc at least 1) and hands
// argv[0] to the flag library as the invocation name; later calls do
// nothing.
void RecordArgv(int argc, char** argv);
bool ArgvRecorded();

// All arguments, empty before recording.
const std::vector<std::string>& GetArgvList();
// The arguments joined by single spaces, "" before recording.
std::string GetArgvText();
// argv[0], "UNKNOWN" before recording.
const char* GetArgvZero();
const char* GetInvocationName();
// The part of the invocation name after its last "/", else after its last
// "\\", else all of it.
const char* GetInvocationShortName();
// The same rule on any name: a pointer into `invocation_name`.
const char* ShortNameOf(const char* invocation_name);
// The byte sum of the joined arguments, 0 before recording.
std::uint32_t GetArgvChecksum();

}  // namespace base

#endif  // PELKO_BASE_PROGRAM_ARGS_H_
