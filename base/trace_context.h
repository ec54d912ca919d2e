#ifndef PELKO_BASE_TRACE_CONTEXT_H_
#define PELKO_BASE_TRACE_CONTEXT_H_

// What a unit of work knows about the request it serves, carried from call
// to call and thread to thread: its identity (TraceInfo), a shared payload
// and a deadline. Every thread has a current context, created empty on
// first use and destroyed when the thread ends; guards
// (trace_context_guards.h) change it for a scope.

#include <atomic>
#include <cstdint>
#include <memory>

#include "absl/base/internal/per_thread_tls.h"
#include "absl/base/optimization.h"
#include "absl/time/time.h"
#include "base/per_thread.h"
#include "base/trace_info.h"

namespace base {

// A payload: an object of the context's user, shared by copies of a context
// and deleted with its last holder.
class TracePayload {
 public:
  virtual ~TracePayload() = default;
};

// The shared holder of a payload: copies of a context add counts, the last
// release deletes the payload and the holder.
struct TracePayloadHolder {
  std::unique_ptr<TracePayload> payload;
  std::atomic<std::int32_t> count;
};

class TraceContext {
 public:
  // No identity, no payload, an infinite-future deadline.
  TraceContext();
  // With `inherit`, takes the identity, payload and deadline of the calling
  // thread's current context; without, as the empty construction.
  explicit TraceContext(bool inherit);
  // Adopts `holder` without adding a count.
  TraceContext(const TraceInfo& identity, TracePayloadHolder* holder,
               absl::Time deadline);
  TraceContext(const TraceContext& other);
  TraceContext(TraceContext&& other) noexcept;
  TraceContext& operator=(const TraceContext& other);
  // Moves the identity, exchanges the holders, copies the deadline.
  TraceContext& operator=(TraceContext&& other) noexcept;
  ~TraceContext();

  void Swap(TraceContext* other);

  const TraceInfo& info() const { return info_; }
  TraceInfo* mutable_info() { return &info_; }

  TracePayloadHolder* holder() const { return holder_; }
  TracePayload* payload() const {
    return holder_ != nullptr ? holder_->payload.get() : nullptr;
  }
  // Installs `holder` (its count as it is) and returns the old one, whose
  // count the caller now owns.
  TracePayloadHolder* ExchangeHolder(TracePayloadHolder* holder);

  absl::Time deadline() const { return deadline_; }
  absl::Time ExchangeDeadline(absl::Time deadline);

  // Holders.
  static TracePayloadHolder* MakeHolder(std::unique_ptr<TracePayload> payload);
  static void AddHolderReference(TracePayloadHolder* holder);
  static void ReleaseHolder(TracePayloadHolder* holder);

  // The process-wide empty context.
  static const TraceContext& Empty();

  // The calling thread's current context, created on first use.
  static TraceContext* Current() {
    if (ABSL_PREDICT_TRUE(current_node_.value != nullptr)) {
      return static_cast<TraceContext*>(current_node_.value);
    }
    return CreateCurrent();
  }
  // The current context, or null when the thread has none yet.
  static TraceContext* CurrentIfPresent();
  // The current tag; null, creating nothing, without a current context.
  static void* CurrentTag();
  static TraceContext* SetCurrentTag(void* tag);
  // Exchanges identity, holder and deadline with the current context.
  static void SwapWithCurrent(TraceContext* context);
  // The current context takes `*context` by move.
  static void MoveIntoCurrent(TraceContext* context);
  static void SwapIdentityWithCurrent(TraceInfo* identity);
  static void MoveIdentityIntoCurrent(TraceInfo* identity);
  static void CopyCurrentIdentity(TraceInfo* identity);
  static void CopyCurrentIdentity(TraceContext* context);
  static TracePayloadHolder* ExchangeCurrentHolder(TracePayloadHolder* holder);
  static void** CurrentAttachment();
  static void* ExchangeCurrentAttachment(void* attachment);

 private:
  static TraceContext* CreateCurrent();

  // The thread's exit node; its value is the current context, destroyed
  // when the thread ends.
  static ABSL_PER_THREAD_TLS_KEYWORD PerThread::ExitNode current_node_;

  TraceInfo info_;
  TracePayloadHolder* holder_ = nullptr;  // one count held
  absl::Time deadline_;
};

}  // namespace base

#endif  // PELKO_BASE_TRACE_CONTEXT_H_
