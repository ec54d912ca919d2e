/*
 * Derives a new context from a base context. The holder is either a fresh one built from the
 * factory's payload or a counted share of the base's holder. The identity comes from the identity
 * source or the base, and the deadline from SetDeadline or the base. The setters chain, and Build
 * consumes the factory.
 */
#include "base/trace_context_builder.h"

#include <utility>

namespace base {

TraceContextBuilder::TraceContextBuilder(const TraceContext* base)
    : base_(base) {}

TraceContextBuilder& TraceContextBuilder::SetPayloadFactory(
    std::unique_ptr<TracePayloadFactory> factory) {
  factory_ = std::move(factory);
  replace_payload_ = true;
  return *this;
}

TraceContextBuilder& TraceContextBuilder::SetIdentitySource(
    const TraceContext* source) {
  identity_source_ = source;
  return *this;
}

TraceContextBuilder& TraceContextBuilder::SetDeadline(absl::Time deadline) {
  deadline_ = deadline;
  deadline_set_ = true;
  return *this;
}

std::unique_ptr<TraceContext> TraceContextBuilder::Build() {
  TracePayloadHolder* holder = nullptr;
  if (replace_payload_) {
    // Moving the factory out uses it up, but replace_payload_ stays set, so a later Build makes a
    // holder with a null payload.
    const std::unique_ptr<TracePayloadFactory> factory = std::move(factory_);
    holder = TraceContext::MakeHolder(factory != nullptr ? factory->NewPayload()
                                                         : nullptr);
  } else {
    holder = base_->holder();
    // The shared holder needs a count of its own, since the new context adopts it without adding
    // one.
    TraceContext::AddHolderReference(holder);
  }
  const TraceContext* identity =
      identity_source_ != nullptr ? identity_source_ : base_;
  return std::make_unique<TraceContext>(
      identity->info(), holder, deadline_set_ ? deadline_ : base_->deadline());
}

void TraceContextBuilder::BuildInto(TraceContext* target) {
  *target = std::move(*Build());
}

}  // namespace base
