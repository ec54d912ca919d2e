#include "client/base/watchable_event_win.h"

#include <ios>

#include "client/base/logging.h"

namespace pelko {

WatchableEvent::~WatchableEvent() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool WatchableEvent::Init() {
  handle_ = CreateEventW(nullptr, /*bManualReset=*/TRUE,
                         /*bInitialState=*/FALSE, name_);
  if (handle_ != nullptr) return true;
  // The layer has no system message texts yet: the code stands for them.
  PELKO_LOG(ERROR) << "Can't create event: error 0x" << std::hex
                   << std::uppercase << GetLastError();
  return false;
}

}  // namespace pelko
