/*
 * Gives the identity value semantics around an optional counted link to a Tracer. Copies take a
 * new reference, moves exchange links, and Swap exchanges every field. Each dropped link goes
 * through ReleaseTracer, which saves the tracer's mask as the own mask. Changing any id drops the
 * link, while mask changes reach both the own mask and a linked tracer. effective_mask, weight and
 * the text read the tracer while one is linked.
 */
#include "base/trace_info.h"

#include <utility>

#include "absl/strings/str_format.h"
#include "base/tracer.h"

namespace base {
namespace {

constexpr char kFormat[] =
    "[rpc_id: 0x%016x, parent_rpc_id: 0x%016x, global_id: 0x%016x, mask: "
    "0x%08x]";

}  // namespace

TraceInfo::TraceInfo(std::uint64_t rpc_id, std::uint64_t parent_rpc_id,
                     std::uint64_t global_id, std::uint32_t mask)
    : rpc_id_(rpc_id),
      parent_rpc_id_(parent_rpc_id),
      global_id_(global_id),
      mask_(mask) {}

// tracer_ starts null from its member initializer, so the assignment only takes a reference on
// other's tracer.
TraceInfo::TraceInfo(const TraceInfo& other) { *this = other; }

// This object starts without a tracer, so the exchange leaves `other` with none.
TraceInfo::TraceInfo(TraceInfo&& other) noexcept { *this = std::move(other); }

TraceInfo& TraceInfo::operator=(const TraceInfo& other) {
  // A matching link, including on self-assignment, needs no change; otherwise the new reference is
  // taken before the old one is released.
  if (tracer_ != other.tracer_) {
    if (other.tracer_ != nullptr) other.tracer_->AddReference();
    ReleaseTracer();
    tracer_ = other.tracer_;
  }
  CopyAllButTracer(other);
  return *this;
}

TraceInfo& TraceInfo::operator=(TraceInfo&& other) noexcept {
  if (this == &other) return *this;
  // Exchanging links leaves every count unchanged; `other` ends up holding this object's old link.
  std::swap(tracer_, other.tracer_);
  CopyAllButTracer(other);
  return *this;
}

TraceInfo::~TraceInfo() { ReleaseTracer(); }

void TraceInfo::Swap(TraceInfo* other) {
  std::swap(rpc_id_, other->rpc_id_);
  std::swap(parent_rpc_id_, other->parent_rpc_id_);
  std::swap(global_id_, other->global_id_);
  std::swap(tag_, other->tag_);
  std::swap(mask_, other->mask_);
  std::swap(tracer_, other->tracer_);
  std::swap(attachment_, other->attachment_);
}

void TraceInfo::Clear() {
  ReleaseTracer();
  // ReleaseTracer stored the tracer's mask in mask_, but it is zeroed below anyway.
  rpc_id_ = parent_rpc_id_ = global_id_ = 0;
  tag_ = nullptr;
  mask_ = 0;
  attachment_ = nullptr;
}

void TraceInfo::set_rpc_id(std::uint64_t id) {
  // Dropping the link first saves the tracer's mask as the own mask before the id changes.
  ReleaseTracer();
  rpc_id_ = id;
}

void TraceInfo::set_parent_rpc_id(std::uint64_t id) {
  ReleaseTracer();
  parent_rpc_id_ = id;
}

void TraceInfo::set_global_id(std::uint64_t id) {
  ReleaseTracer();
  global_id_ = id;
}

void TraceInfo::SetTracer(Tracer* tracer) {
  if (tracer == tracer_) return;
  if (tracer != nullptr) tracer->AddReference();
  ReleaseTracer();
  tracer_ = tracer;
}

void TraceInfo::AttachTracer(Tracer* tracer) {
  // The tracer receives the mask that was effective before linking: the own mask or the previous
  // tracer's.
  tracer->SetIds(rpc_id_, parent_rpc_id_, global_id_);
  tracer->set_mask(effective_mask());
  SetTracer(tracer);
}

std::uint32_t TraceInfo::effective_mask() const {
  return tracer_ != nullptr ? tracer_->mask() : mask_;
}

std::uint32_t TraceInfo::tracer_mask() const { return tracer_->mask(); }

void TraceInfo::SetMaskBits(std::uint32_t value, std::uint32_t bits) {
  // Example: value 0x1, bits 0x1 and mask 0x10 give 0x11; bits outside `bits` keep their old
  // value.
  mask_ = value | (mask_ & ~bits);
  if (tracer_ != nullptr) tracer_->SetMaskBits(value, bits);
}

void TraceInfo::SetTraceLevel(std::int32_t level) {
  // Only the own mask changes; level 3 gives only kLevelBit, because only level 2 sets
  // kTracingBit.
  mask_ &= ~(kTracingBit | kLevelBit);
  if (level == 2) mask_ |= kTracingBit;
  if (level > 0) mask_ |= kLevelBit;
}

std::optional<std::uint64_t> TraceInfo::weight() const {
  // Tracing is judged by the effective mask, so a linked tracer's mask decides it.
  if ((effective_mask() & kTracingBit) == 0 || tracer_ == nullptr ||
      tracer_->weight() <= 1) {
    return std::nullopt;
  }
  return tracer_->weight();
}

std::string TraceInfo::ToString() const {
  // 128 bytes hold the 112-character text and its terminator.
  char buffer[128];
  ToString(buffer, sizeof(buffer));
  return buffer;
}

int TraceInfo::ToString(char* buffer, int length) const {
  // SNPrintF returns the length the full text would have, so a short buffer still reports 112.
  return absl::SNPrintF(buffer, static_cast<std::size_t>(length), kFormat,
                        rpc_id_, parent_rpc_id_, global_id_, effective_mask());
}

void TraceInfo::CopyAllButTracer(const TraceInfo& other) {
  rpc_id_ = other.rpc_id_;
  parent_rpc_id_ = other.parent_rpc_id_;
  global_id_ = other.global_id_;
  tag_ = other.tag_;
  mask_ = other.mask_;
  attachment_ = other.attachment_;
}

void TraceInfo::ReleaseTracer() {
  if (tracer_ == nullptr) return;
  Tracer* const tracer = tracer_;
  // Saving the tracer's mask first keeps effective_mask the same after the link is dropped.
  mask_ = tracer->mask();
  // The link is cleared before the release call, so the field no longer points at the tracer when
  // its reference goes.
  tracer_ = nullptr;
  tracer->ReleaseReference();
}

}  // namespace base
