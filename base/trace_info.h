#ifndef PELKO_BASE_TRACE_INFO_H_
#define PELKO_BASE_TRACE_INFO_H_

// The identity of a traced request: its identifiers and trace mask,
// optionally linked to a live Tracer (tracer.h) whose mask then stands for
// the own one. A link holds one reference on the tracer; dropping it stores
// the tracer's mask as the own mask.

#include <cstdint>
#include <optional>
#include <string>

namespace base {

class Tracer;

class TraceInfo {
 public:
  // The tracing bit, and the bit that a positive trace level sets.
  static constexpr std::uint32_t kTracingBit = 1u << 0;
  static constexpr std::uint32_t kLevelBit = 1u << 11;

  TraceInfo() = default;
  TraceInfo(std::uint64_t rpc_id, std::uint64_t parent_rpc_id,
            std::uint64_t global_id, std::uint32_t mask);
  TraceInfo(const TraceInfo& other);
  // Leaves `other` with no tracer.
  TraceInfo(TraceInfo&& other) noexcept;
  TraceInfo& operator=(const TraceInfo& other);
  // The two tracer links are exchanged; everything else is copied.
  TraceInfo& operator=(TraceInfo&& other) noexcept;
  ~TraceInfo();

  void Swap(TraceInfo* other);
  // Drops the tracer and zeroes every field.
  void Clear();

  std::uint64_t rpc_id() const { return rpc_id_; }
  std::uint64_t parent_rpc_id() const { return parent_rpc_id_; }
  std::uint64_t global_id() const { return global_id_; }
  // Each setter drops the tracer first.
  void set_rpc_id(std::uint64_t id);
  void set_parent_rpc_id(std::uint64_t id);
  void set_global_id(std::uint64_t id);

  // An opaque value carried with the identity.
  void* tag() const { return tag_; }
  void set_tag(void* tag) { tag_ = tag; }

  // An object owned elsewhere, carried with the identity.
  void* attachment() const { return attachment_; }
  void set_attachment(void* attachment) { attachment_ = attachment; }
  void** mutable_attachment() { return &attachment_; }

  Tracer* tracer() const { return tracer_; }
  // Links `tracer` (or none), taking a reference and dropping the old link.
  void SetTracer(Tracer* tracer);
  // Gives `tracer` this identity and effective mask, then links it.
  void AttachTracer(Tracer* tracer);

  // The own mask; the effective mask is the linked tracer's when there is
  // one.
  std::uint32_t mask() const { return mask_; }
  std::uint32_t effective_mask() const;
  // The linked tracer's mask; a tracer must be linked.
  std::uint32_t tracer_mask() const;
  // mask = value | (mask & ~bits), for the own mask and a linked tracer's.
  void SetMaskBits(std::uint32_t value, std::uint32_t bits);
  // Level 2 sets the tracing bit and the level bit, level 1 the level bit
  // only, 0 or below clears both. A linked tracer is not changed.
  void SetTraceLevel(std::int32_t level);

  // The linked tracer's weight, when tracing and above 1.
  std::optional<std::uint64_t> weight() const;

  // "[rpc_id: 0x%016x, parent_rpc_id: 0x%016x, global_id: 0x%016x,
  // mask: 0x%08x]" with the effective mask: always 112 characters.
  std::string ToString() const;
  // Writes the text into `buffer` (cut to `length`, terminated) and returns
  // its full length.
  int ToString(char* buffer, int length) const;

 private:
  // Copies every field but the tracer link, which each assignment handles
  // its own way.
  void CopyAllButTracer(const TraceInfo& other);
  void ReleaseTracer();

  std::uint64_t rpc_id_ = 0;
  std::uint64_t parent_rpc_id_ = 0;
  std::uint64_t global_id_ = 0;
  void* tag_ = nullptr;
  std::uint32_t mask_ = 0;
  Tracer* tracer_ = nullptr;  // one reference held
  void* attachment_ = nullptr;
};

}  // namespace base

#endif  // PELKO_BASE_TRACE_INFO_H_
