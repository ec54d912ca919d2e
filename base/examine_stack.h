#ifndef PELKO_BASE_EXAMINE_STACK_H_
#define PELKO_BASE_EXAMINE_STACK_H_

// Stack dumps: the current call stack as text lines, each handed to a
// writer. A frame line is "    @ " + the address in 18 columns, then, when
// symbolize_stacktrace is on, two spaces and the symbol ("(unknown)" when
// none is found). The dumpers take no lock and format in fixed buffers on
// the stack, so they may run during a fatal failure.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/windef.h"

namespace base {

// Receives one line of a dump, newline included.
using DumpWriter = void (*)(const char* line, void* arg);

// Writers: to file descriptor 2 unbuffered (errno unchanged), to the
// std::ostream at `arg`, to the std::string at `arg`, to the FILE at `arg`.
void WriteToStderr(const char* line, void* arg);
void AppendToStream(const char* line, void* arg);
void AppendToString(const char* line, void* arg);
void WriteToFile(const char* line, void* arg);

// Sees every trace that DumpStackTrace and DumpStackTraceWithSizes dump.
using StackDumpHook = void (*)(const void* const* frames, int depth,
                               DumpWriter writer, void* arg);
void SetStackDumpHook(StackDumpHook hook);
StackDumpHook GetStackDumpHook();

// Dumps the caller's stack (at most 32 frames), leaving out the `skip`
// innermost frames of the caller.
void DumpStackTrace(int skip, DumpWriter writer, void* arg);

// Dumps `pc` (when not null) as "PC: @ ..." and then the given frames.
void DumpPCAndStackTrace(void* pc, void* const* frames, int depth,
                         DumpWriter writer, void* arg);

// Dumps the stack of a fault context (at most 63 frames) with frame sizes.
void DumpStackTraceWithSizes(const void* context, DumpWriter writer, void* arg);

// The printer behind DumpStackTraceWithSizes: a frame's size in 9 columns,
// "(unknown)" when it is not above 0, and "    @ ... and at least <n> more
// frames" when `dropped` is above 0.
void DumpStackFramesAndSizes(void* pc, void* const* frames, const int* sizes,
                             int depth, int dropped, bool symbolize,
                             DumpWriter writer, void* arg);

// The program counter recorded in a fault context; none (0) here.
void* ProgramCounterFromContext(const void* context);

// "Stack trace:\n" and the caller's stack.
std::string CurrentStackTrace();

// Up to 32 return addresses of a stack.
struct CapturedStackTrace {
  int depth = 0;
  void* frames[32];
};

// Records the caller's stack, leaving out its `skip` innermost frames.
void CaptureStackTrace(CapturedStackTrace* trace, int skip);

// Register dumps are not supported here: writes a line that says so.
void DumpRegisters(const void* context, DumpWriter writer, void* arg);

// Replaces `directories` with the temporary directories that exist, in
// this order: the system's temporary path, "C:\tmp\", "C:\temp\".
void ExistingTempDirectories(std::vector<std::string>* directories);

// Creates the file at the Windows path `path` for writing, not shared,
// replacing an existing one; INVALID_HANDLE_VALUE on failure.
HANDLE OpenFileForWrite(const std::string& path);

// Writes all `size` bytes, stopping silently at the first failed write.
void WriteFully(HANDLE file, const char* bytes, std::size_t size);

void CloseFile(HANDLE file);

}  // namespace base

#endif  // PELKO_BASE_EXAMINE_STACK_H_
