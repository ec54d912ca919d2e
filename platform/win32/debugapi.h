#ifndef PELKO_PLATFORM_WIN32_DEBUGAPI_H_
#define PELKO_PLATFORM_WIN32_DEBUGAPI_H_

// A breakpoint: stops in an attached debugger. Without one the process gets
// the breakpoint signal (SIGTRAP), which ends it unless the signal is handled.
void DebugBreak();

#endif  // PELKO_PLATFORM_WIN32_DEBUGAPI_H_
