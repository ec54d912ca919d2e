/*
 * Implements the shared part of every tracer: identifiers, weight and mask taken from a TraceInfo,
 * start and end cycle stamps, deferred annotation, and the reference count. When the last
 * reference goes, the count drives the concrete tracer's two release hooks. The mask is atomic and
 * changed only by exchange or compare-and-swap; the other fields are plain. The destructor fatally
 * checks that no references remain.
 */
#include "base/tracer.h"

#include "absl/base/internal/cycleclock.h"
#include "absl/flags/flag.h"
#include "base/logging.h"
#include "base/timer.h"
#include "base/trace_info.h"

// Accepted on the command line; has no effect.
ABSL_RETIRED_FLAG(bool, tracer_debug_refcounts, false, "");

namespace base {
namespace {

constexpr char kFile[] = "tracer";
constexpr std::uint32_t kTracingBit = 1;
constexpr std::uint64_t kWeightFlagBit = std::uint64_t{1} << 33;

}  // namespace

Tracer::Tracer() = default;

Tracer::Tracer(const TraceInfo& info)
    : rpc_id_(info.rpc_id()),
      parent_rpc_id_(info.parent_rpc_id()),
      global_id_(info.global_id()) {
  const std::uint32_t mask = info.effective_mask();
  mask_.exchange(mask);
  // Without the tracing bit the weight stays 0, whatever tracer the info links.
  if ((mask & kTracingBit) != 0) {
    weight_ = info.tracer() != nullptr ? info.tracer()->weight() : 1;
  }
}

Tracer::~Tracer() {
  BASE_RAW_CHECK(kFile, 0 == ref_count_.load(std::memory_order_relaxed),
                 "Deleting a Tracer with a non-zero refcount");
}

bool Tracer::IsTracing() const { return (mask() & kTracingBit) != 0; }

void Tracer::Reset() {
  ref_count_.store(0);
  rpc_id_ = parent_rpc_id_ = global_id_ = 0;
  weight_ = 0;
  mask_.exchange(0);
  reserved32_ = 0;
  reserved64_[0] = reserved64_[1] = 0;
  end_cycles_ = 0;
  completion_ = 0;
  trailing_ = 0;
}

void Tracer::SetIds(std::uint64_t rpc_id, std::uint64_t parent_rpc_id,
                    std::uint64_t global_id) {
  rpc_id_ = rpc_id;
  parent_rpc_id_ = parent_rpc_id;
  global_id_ = global_id;
}

void Tracer::set_weight(std::uint64_t weight) {
  weight_ = weight & ~kWeightFlagBit;
}

void Tracer::set_unit_weight() { weight_ = 1; }

void Tracer::set_flagged_weight() { weight_ = kWeightFlagBit; }

void Tracer::SetMaskBits(std::uint32_t value, std::uint32_t bits) {
  std::uint32_t old = mask_.load();
  // On failure compare_exchange_weak reloads `old`, so the loop retries against the current mask;
  // a weak exchange may also fail spuriously. Example: with mask 0xF0, value 0x05 and bits 0x0F,
  // the result is 0xF5.
  while (!mask_.compare_exchange_weak(old, value | (old & ~bits))) {
  }
}

double Tracer::ElapsedSeconds() const {
  const std::int64_t end =
      end_cycles_ != 0 ? end_cycles_ : absl::base_internal::CycleClock::Now();
  return static_cast<double>(end - start_cycles_) * SecondsPerCycle();
}

std::int64_t Tracer::MarkEnd(std::int64_t cycles) {
  // 0 means the end is not set yet, so the first caller's cycles are kept.
  if (end_cycles_ != 0) return end_cycles_;
  end_cycles_ = cycles;
  return 0;
}

void Tracer::AnnotateDeferred(std::uint32_t kind,
                              const TraceAnnotationValue& value,
                              AnnotationFormatter formatter, const void* data) {
  std::string text;
  formatter(data, &text, value);
  const TraceAnnotationValue copy = value;
  Annotate(kind, copy, text.data(), static_cast<std::int32_t>(text.size()));
}

void Tracer::ReleaseReference() {
  // fetch_sub returns the previous count, so only the caller that moves it from 1 to 0 runs the
  // last release.
  if (ref_count_.fetch_sub(1) == 1) LastRelease();
}

void Tracer::LastRelease() {
  // A tracer that is not complete after its release steps lives on (its
  // owner deletes it); one that never completes, as NoopTracer, would
  // otherwise repeat them for ever.
  if (completion_ != 0) {
    delete this;
    return;
  }
  // Holding one reference during the hooks means a hook that adds and then drops a reference
  // leaves the count at 1, not 0, so the last release does not run again inside itself.
  ref_count_.store(1);
  BeginRelease();
  FinishRelease();
  // This drops the reference held during the hooks. Deletion needs both no new references taken
  // meanwhile and completion marked by a hook.
  if (ref_count_.fetch_sub(1) == 1 && completion_ != 0) delete this;
}

NoopTracer* NoopTracer::Get() {
  // Allocated once and never deleted, so the destructor's reference check never runs for it. Its
  // completion stays 0, so releases never delete it.
  static NoopTracer* const tracer = new NoopTracer;
  return tracer;
}

}  // namespace base
