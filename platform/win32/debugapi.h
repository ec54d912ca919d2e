#ifndef PELKO_PLATFORM_WIN32_DEBUGAPI_H_
#define PELKO_PLATFORM_WIN32_DEBUGAPI_H_

// A breakpoint: stops in an attached debugger. Without one the process gets
// the breakpoint signal (SIGTRAP), which ends it unless the signal is handled.
void DebugBreak();

// Hands a NUL-terminated text to the debugger's output. No debugger listens
// for it on this platform, so the text is dropped, as Windows drops it when
// no debugger is attached.
void OutputDebugStringA(const char* lpOutputString);

#endif  // PELKO_PLATFORM_WIN32_DEBUGAPI_H_
