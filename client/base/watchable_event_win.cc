/*
 * Creates and closes the Win32 event behind WatchableEvent, logging the system's error text when
 * creation fails.
 */
#include "client/base/watchable_event_win.h"

#include "client/base/logging.h"

namespace pelko {

WatchableEvent::~WatchableEvent() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool WatchableEvent::Init() {
  // With a name, the system opens an existing event of that name rather than making a new one.
  handle_ = CreateEventW(nullptr, /*bManualReset=*/TRUE,
                         /*bInitialState=*/FALSE, name_);
  if (handle_ != nullptr) return true;
  char message[4096] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, GetLastError(), /*dwLanguageId=*/0x0409, message,
                 sizeof(message), nullptr);
  PELKO_LOG(ERROR) << "Can't create event: " << message;
  return false;
}

}  // namespace pelko
