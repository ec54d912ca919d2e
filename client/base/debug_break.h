#ifndef PELKO_CLIENT_BASE_DEBUG_BREAK_H_
#define PELKO_CLIENT_BASE_DEBUG_BREAK_H_

namespace pelko {

// Breaks into the debugger when the process-wide switch is on; otherwise
// returns at once. The switch starts off.
void MaybeBreakIntoDebugger();

// Turns the switch on, for the rest of the process.
void EnableBreakIntoDebugger();

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_DEBUG_BREAK_H_
