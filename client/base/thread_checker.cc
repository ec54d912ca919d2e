#include "client/base/thread_checker.h"

#include "client/base/debug_break.h"
#include "client/base/logging.h"
#include "client/base/thread_identity.h"

namespace pelko {

ThreadChecker::ThreadChecker()
    : thread_id_(CurrentThreadId()), thread_name_(CurrentThreadName()) {}

void ThreadChecker::AssertCalledOnConstructionThread(const Location& location,
                                                     ForeignCall) const {
  // Streaming a null text would fail the stream and lose the rest of the line.
  const char* const file_name =
      location.file_name != nullptr ? location.file_name : "";
  PELKO_LOG(ERROR) << "Location: " << file_name << ":" << location.line
                   << " - Current thread: " << CurrentThreadName()
                   << " (ID: " << CurrentThreadId()
                   << ") vs specified thread: " << thread_name_
                   << " (ID: " << thread_id_ << ")";
  // Also when this file's level filtered the line out.
  MaybeBreakIntoDebugger();
}

}  // namespace pelko
