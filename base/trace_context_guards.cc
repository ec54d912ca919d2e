/*
 * Each guard swaps a value into the thread's current context when constructed and puts back the
 * value it kept when destroyed, so nested guards restore in reverse order.
 */
#include "base/trace_context_guards.h"

#include <utility>

namespace base {

TraceContextGuard::TraceContextGuard(const TraceContext& context)
    : kept_(context) {
  // After the swap, kept_ holds the previously current context and the guarded copy is current.
  TraceContext::SwapWithCurrent(&kept_);
}

TraceContextGuard::TraceContextGuard(TraceContext&& context)
    : kept_(std::move(context)) {
  TraceContext::SwapWithCurrent(&kept_);
}

TraceContextGuard::~TraceContextGuard() {
  // The move gives the old context back and leaves kept_ with the guarded context's holder, which
  // is released when kept_ is destroyed.
  TraceContext::MoveIntoCurrent(&kept_);
}

TraceDeadlineGuard::TraceDeadlineGuard(absl::Time deadline)
    : deadline_(deadline) {
  TraceContext* current = TraceContext::Current();
  // Only an earlier deadline applies: 1h under a current 2h applies, while 3h changes nothing.
  if (deadline_ < current->deadline()) {
    // deadline_ now keeps the replaced deadline for the destructor to restore.
    deadline_ = current->ExchangeDeadline(deadline_);
    applied_ = true;
  }
}

TraceDeadlineGuard::~TraceDeadlineGuard() {
  if (applied_) TraceContext::Current()->ExchangeDeadline(deadline_);
}

TraceAttachmentGuard::TraceAttachmentGuard(void* attachment)
    : kept_(TraceContext::ExchangeCurrentAttachment(attachment)) {}

TraceAttachmentGuard::TraceAttachmentGuard(void** attachment)
    : kept_(TraceContext::ExchangeCurrentAttachment(
          std::exchange(*attachment, nullptr))) {}

TraceAttachmentGuard::~TraceAttachmentGuard() {
  TraceContext::ExchangeCurrentAttachment(kept_);
}

// Reading the tag creates no context; if there was none, kept_ is null and the destructor sets a
// null tag.
TraceTagGuard::TraceTagGuard(void* tag) : kept_(TraceContext::CurrentTag()) {
  TraceContext::SetCurrentTag(tag);
}

TraceTagGuard::~TraceTagGuard() { TraceContext::SetCurrentTag(kept_); }

}  // namespace base
