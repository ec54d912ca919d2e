#ifndef PELKO_BASE_FLAG_PARSING_H_
#define PELKO_BASE_FLAG_PARSING_H_

// Command-line parsing through the flag library, with the caller's argument
// array arranged afterwards. Each entry installs the usage configuration
// and records the arguments (program_args.h) if nothing has yet.

#include <cstdint>

namespace base {

// Parses, handling the usage flags (--help, --version ...: printed, then the
// process ends). With `remove_flags`, *argv and *argc afterwards see only
// argv[0] and the positional arguments, and the result is 1. Without it,
// the flags (with their values and any "--") move in front of the positional
// arguments, in their order, and the result is the index of the first
// positional argument. An undefined flag ends the process unless reparsing
// is allowed; so does a flag whose unset default its validator refuses.
std::uint32_t ParseFlags(int* argc, char*** argv, bool remove_flags);
// As ParseFlags, the usage flags ignored.
std::uint32_t ParseNonHelpFlags(int* argc, char*** argv, bool remove_flags);
// Parses and leaves only argv[0] and the positional arguments; an undefined
// flag always ends the process.
void ParseFlagsAndStripArgs(int* argc, char*** argv);

// From now on, undefined flag names are not errors (neither on the command
// line nor for the environment lists of flag texts).
void AllowFlagReparsing();
bool FlagReparsingAllowed();

}  // namespace base

#endif  // PELKO_BASE_FLAG_PARSING_H_
