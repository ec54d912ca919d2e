#ifndef PELKO_BASE_TRACE_CONTEXT_BUILDER_H_
#define PELKO_BASE_TRACE_CONTEXT_BUILDER_H_

// Derives a new trace context from a base one, replacing its payload, its
// identity or its deadline.

#include <memory>

#include "absl/time/time.h"
#include "base/trace_context.h"

namespace base {

// Makes the payload of a built context.
class TracePayloadFactory {
 public:
  virtual ~TracePayloadFactory() = default;
  virtual std::unique_ptr<TracePayload> NewPayload() = 0;
};

class TraceContextBuilder {
 public:
  // `base` must outlive the builder.
  explicit TraceContextBuilder(const TraceContext* base);
  TraceContextBuilder(const TraceContextBuilder&) = delete;
  TraceContextBuilder& operator=(const TraceContextBuilder&) = delete;

  // The built context gets a new payload from `factory` (none when null)
  // instead of sharing the base's.
  TraceContextBuilder& SetPayloadFactory(
      std::unique_ptr<TracePayloadFactory> factory);
  // The built context takes `source`'s identity instead of the base's.
  TraceContextBuilder& SetIdentitySource(const TraceContext* source);
  TraceContextBuilder& SetDeadline(absl::Time deadline);

  // Each uses up the factory.
  std::unique_ptr<TraceContext> Build();
  void BuildInto(TraceContext* target);

 private:
  const TraceContext* const base_;
  std::unique_ptr<TracePayloadFactory> factory_;
  bool replace_payload_ = false;
  bool deadline_set_ = false;
  const TraceContext* identity_source_ = nullptr;
  absl::Time deadline_;
};

}  // namespace base

#endif  // PELKO_BASE_TRACE_CONTEXT_BUILDER_H_
