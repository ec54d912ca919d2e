#ifndef PELKO_BASE_RAW_LOG_HOOKS_H_
#define PELKO_BASE_RAW_LOG_HOOKS_H_

// The hooks that abseil's raw logger calls, installed when the module loads
// (abseil_hooks.cc): raw messages get a prefix like the log lines' with
// "RAW: " added and follow the same standard-error rules, and a raw FATAL
// message ends with a stack dump.

namespace base {

// Writes "%c%02d%02d %02d:%02d:%02d.%06d %7u %s:%d] RAW: " at `*buf` and
// advances `*buf` and `*size` past it. Until InitRawLogTimeZone has run the
// date and time fields are 0 and the seconds are those since 1970. Returns
// false (drop the message) when the routing flags filter it out after the
// command line was parsed, for INFO under silent_init, and when the prefix
// does not fit in `*size` bytes.
bool RawLogPrefix(int severity, const char* file, int line, char** buf,
                  int* size);

// Dumps the stack to standard error and aborts.
[[noreturn]] void RawLogAbort();

// Makes raw prefixes show the local date and time (start-up calls it).
void InitRawLogTimeZone();

// Notes that the command line has been parsed, which lets the routing flags
// filter raw messages (start-up calls it).
void MarkCommandLineFlagsParsed();

}  // namespace base

#endif  // PELKO_BASE_RAW_LOG_HOOKS_H_
