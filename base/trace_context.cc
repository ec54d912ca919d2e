/*
 * Implements the per-thread trace context. Each context holds one count on a shared, atomically
 * counted payload holder: copies add a count, moves exchange holders, and the last release deletes
 * the holder and its payload. A thread's current context is created lazily by Current() through
 * CreateCurrent. It is stored in a thread-local exit node, registered with DeleteContext so that
 * it is destroyed when the thread ends. The static helpers read or change that context, and the
 * guards build on SwapWithCurrent, MoveIntoCurrent and ExchangeCurrentAttachment.
 */
#include "base/trace_context.h"

#include <utility>

#include "absl/base/call_once.h"

namespace base {
namespace {

// Exit callback for a thread's current context; the node keeps it as void*, so it is cast back
// before deleting, which also releases its holder.
void DeleteContext(void* context) {
  delete static_cast<TraceContext*>(context);
}

}  // namespace

TraceContext::TraceContext() : deadline_(absl::InfiniteFuture()) {}

TraceContext::TraceContext(bool inherit) : TraceContext() {
  // This is a copy assignment, so the new context takes its own count on the current holder;
  // Current() creates the thread's context if it has none.
  if (inherit) *this = *Current();
}

TraceContext::TraceContext(const TraceInfo& identity,
                           TracePayloadHolder* holder, absl::Time deadline)
    : info_(identity), holder_(holder), deadline_(deadline) {}

TraceContext::TraceContext(const TraceContext& other)
    : info_(other.info_), holder_(other.holder_), deadline_(other.deadline_) {
  // The copy shares the holder, so it takes a count of its own; a null holder is skipped.
  AddHolderReference(holder_);
}

// The members start out empty with a null holder, so the move assignment below leaves `other` with
// a null holder and nothing to release.
TraceContext::TraceContext(TraceContext&& other) noexcept : deadline_() {
  *this = std::move(other);
}

TraceContext& TraceContext::operator=(const TraceContext& other) {
  if (this == &other) return *this;
  info_ = other.info_;
  // Takes a count on the incoming holder and drops this one's; when both already share a holder,
  // the count ends where it started.
  AddHolderReference(other.holder_);
  ReleaseHolder(holder_);
  holder_ = other.holder_;
  deadline_ = other.deadline_;
  return *this;
}

TraceContext& TraceContext::operator=(TraceContext&& other) noexcept {
  if (this == &other) return *this;
  info_ = std::move(other.info_);
  // Swapping hands this context's old holder to `other`, which releases it when destroyed, so no
  // count is lost or doubled.
  std::swap(holder_, other.holder_);
  deadline_ = other.deadline_;
  return *this;
}

TraceContext::~TraceContext() { ReleaseHolder(holder_); }

// A plain exchange of all three parts: each count travels with its holder and no count changes.
void TraceContext::Swap(TraceContext* other) {
  info_.Swap(&other->info_);
  std::swap(holder_, other->holder_);
  std::swap(deadline_, other->deadline_);
}

TracePayloadHolder* TraceContext::ExchangeHolder(TracePayloadHolder* holder) {
  // No count is added or released; the caller takes over the returned holder's count and must
  // already hold one for `holder`.
  return std::exchange(holder_, holder);
}

absl::Time TraceContext::ExchangeDeadline(absl::Time deadline) {
  return std::exchange(deadline_, deadline);
}

TracePayloadHolder* TraceContext::MakeHolder(
    std::unique_ptr<TracePayload> payload) {
  // The new holder starts at count 1, the count that the adopting context will hold; a null
  // payload gives a holder without a payload.
  return new TracePayloadHolder{std::move(payload), {1}};
}

void TraceContext::AddHolderReference(TracePayloadHolder* holder) {
  if (holder != nullptr) holder->count.fetch_add(1);
}

void TraceContext::ReleaseHolder(TracePayloadHolder* holder) {
  // fetch_sub returns the value before subtracting, so 1 means this was the last count: 1 to 0
  // deletes the holder and its payload.
  if (holder != nullptr && holder->count.fetch_sub(1) == 1) delete holder;
}

const TraceContext& TraceContext::Empty() {
  static absl::once_flag once;
  static const TraceContext* empty;
  // Built once, even under concurrent first calls, and never deleted, so the returned reference
  // stays valid for the rest of the process.
  absl::call_once(once, [] { empty = new TraceContext; });
  return *empty;
}

ABSL_PER_THREAD_TLS_KEYWORD PerThread::ExitNode TraceContext::current_node_;

TraceContext* TraceContext::CreateCurrent() {
  auto* context = new TraceContext;
  // Current() and CurrentIfPresent() read this value, so later calls on this thread skip creation.
  current_node_.value = context;
  PerThread::AtThreadExit(&current_node_, &DeleteContext);
  return context;
}

TraceContext* TraceContext::CurrentIfPresent() {
  // Reads the node without creating a context, unlike Current().
  return static_cast<TraceContext*>(current_node_.value);
}

void* TraceContext::CurrentTag() {
  const TraceContext* context = CurrentIfPresent();
  // Returns null without a context, so a thread that only asks for the tag gets no context
  // created.
  return context != nullptr ? context->info_.tag() : nullptr;
}

TraceContext* TraceContext::SetCurrentTag(void* tag) {
  // Current() creates a context when needed, so setting a tag leaves the thread with one.
  TraceContext* context = Current();
  context->info_.set_tag(tag);
  return context;
}

void TraceContext::SwapWithCurrent(TraceContext* context) {
  Current()->Swap(context);
}

void TraceContext::MoveIntoCurrent(TraceContext* context) {
  *Current() = std::move(*context);
}

void TraceContext::SwapIdentityWithCurrent(TraceInfo* identity) {
  Current()->info_.Swap(identity);
}

void TraceContext::MoveIdentityIntoCurrent(TraceInfo* identity) {
  // Moving a TraceInfo exchanges tracer links, so `identity` receives the current context's old
  // link and releases it with itself.
  Current()->info_ = std::move(*identity);
}

void TraceContext::CopyCurrentIdentity(TraceInfo* identity) {
  *identity = Current()->info_;
}

void TraceContext::CopyCurrentIdentity(TraceContext* context) {
  // Only the identity is copied; the target's holder and deadline stay as they were.
  context->info_ = Current()->info_;
}

TracePayloadHolder* TraceContext::ExchangeCurrentHolder(
    TracePayloadHolder* holder) {
  return Current()->ExchangeHolder(holder);
}

void** TraceContext::CurrentAttachment() {
  return Current()->info_.mutable_attachment();
}

void* TraceContext::ExchangeCurrentAttachment(void* attachment) {
  // Returns the previous attachment so that a guard can put it back.
  return std::exchange(*CurrentAttachment(), attachment);
}

}  // namespace base
