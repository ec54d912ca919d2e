#ifndef PELKO_BASE_TRACE_CONTEXT_GUARDS_H_
#define PELKO_BASE_TRACE_CONTEXT_GUARDS_H_

// Scoped changes of the calling thread's current trace context; each guard
// puts back on destruction what its construction replaced.

#include "absl/time/time.h"
#include "base/trace_context.h"

namespace base {

// Makes a context current for its scope (also on another thread than the
// one it came from).
class TraceContextGuard {
 public:
  explicit TraceContextGuard(const TraceContext& context);
  explicit TraceContextGuard(TraceContext&& context);
  TraceContextGuard(const TraceContextGuard&) = delete;
  TraceContextGuard& operator=(const TraceContextGuard&) = delete;
  ~TraceContextGuard();

 private:
  TraceContext kept_;  // the context that was current
};

// Shortens the current deadline to `deadline` for its scope; a later
// deadline changes nothing.
class TraceDeadlineGuard {
 public:
  explicit TraceDeadlineGuard(absl::Time deadline);
  TraceDeadlineGuard(const TraceDeadlineGuard&) = delete;
  TraceDeadlineGuard& operator=(const TraceDeadlineGuard&) = delete;
  ~TraceDeadlineGuard();

 private:
  absl::Time deadline_;
  bool applied_ = false;
};

// Installs an attachment for its scope.
class TraceAttachmentGuard {
 public:
  explicit TraceAttachmentGuard(void* attachment);
  // Takes `*attachment`, leaving it null.
  explicit TraceAttachmentGuard(void** attachment);
  TraceAttachmentGuard(const TraceAttachmentGuard&) = delete;
  TraceAttachmentGuard& operator=(const TraceAttachmentGuard&) = delete;
  ~TraceAttachmentGuard();

 private:
  void* kept_;
};

// Sets the current tag for its scope.
class TraceTagGuard {
 public:
  explicit TraceTagGuard(void* tag);
  TraceTagGuard(const TraceTagGuard&) = delete;
  TraceTagGuard& operator=(const TraceTagGuard&) = delete;
  ~TraceTagGuard();

 private:
  void* kept_;
};

}  // namespace base

#endif  // PELKO_BASE_TRACE_CONTEXT_GUARDS_H_
