#ifndef PELKO_BASE_LOG_DELIVERY_H_
#define PELKO_BASE_LOG_DELIVERY_H_

// The delivery of finished messages to sinks, shared by the message and the
// sink registry. Internal to the logging unit.

#include "base/log_message.h"

namespace base::internal {

// Whether the calling thread is delivering a message (so that a message
// logged meanwhile, from a sink or from formatting, does not recurse).
bool ThreadIsDelivering();
void SetThreadIsDelivering(bool delivering);

// Hands `message` to its extra sinks and, unless it goes to those only, to
// the registered sinks: Send to each under the delivery mutex, then
// AwaitSent to each.
void DeliverToSinks(const LogMessageData& message);

}  // namespace base::internal

#endif  // PELKO_BASE_LOG_DELIVERY_H_
