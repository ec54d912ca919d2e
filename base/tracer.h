#ifndef PELKO_BASE_TRACER_H_
#define PELKO_BASE_TRACER_H_

// The reference-counted recorder of one traced unit of work. A TraceInfo
// (trace_context.h) links at most one tracer and holds one reference on it;
// while linked, the tracer's mask stands for the context's. Concrete
// tracers derive from base::Tracer; the library provides only NoopTracer.

#include <atomic>
#include <cstdint>
#include <string>

namespace base {

class TraceInfo;

// The 16-byte value of an annotation.
struct TraceAnnotationValue {
  std::uint64_t words[2];
};

class Tracer {
 public:
  // Fills `text` from `value` for AnnotateDeferred.
  using AnnotationFormatter = void (*)(const void* data, std::string* text,
                                       const TraceAnnotationValue& value);

  // Every field 0.
  Tracer();
  // Every field 0, then the identifiers and the effective mask of `info`;
  // when that mask has the tracing bit, the weight of its linked tracer, or
  // 1 without one.
  explicit Tracer(const TraceInfo& info);
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;
  // Deleting a tracer that still has references is fatal.
  virtual ~Tracer();

  // The hooks of concrete tracers, in their fixed order. Only the calls
  // stated here are made by the library.
  virtual void Annotate(std::uint32_t kind, const TraceAnnotationValue& value,
                        const char* text, std::int32_t length) = 0;
  // Whether the mask has the tracing bit (bit 0).
  virtual bool IsTracing() const;
  virtual void StartTrace() = 0;
  virtual void PauseTrace() = 0;
  virtual void ResumeTrace() = 0;
  virtual std::string TraceName() const = 0;
  virtual void FlushTrace() {}
  virtual void StopTrace() = 0;
  virtual std::string TraceSummary() const = 0;
  virtual void SampleTrace() {}
  virtual std::int32_t TraceFlags() const { return 0; }
  virtual std::int32_t TraceLevel() const = 0;
  virtual void EnterSpan() = 0;
  virtual void ExitSpan() = 0;
  // The second step of the last release.
  virtual void FinishRelease() = 0;
  virtual void BeginWait() = 0;
  virtual void EndWait() = 0;
  virtual void Detach() = 0;
  // Sets every field to 0, the reference count included.
  virtual void Reset();
  // The first step of the last release.
  virtual void BeginRelease() = 0;

  std::uint64_t rpc_id() const { return rpc_id_; }
  std::uint64_t parent_rpc_id() const { return parent_rpc_id_; }
  std::uint64_t global_id() const { return global_id_; }
  void SetIds(std::uint64_t rpc_id, std::uint64_t parent_rpc_id,
              std::uint64_t global_id);

  std::uint64_t weight() const { return weight_; }
  // Stores `weight` with bit 33 cleared.
  void set_weight(std::uint64_t weight);
  void set_unit_weight();
  // Stores 2^33, the one weight with bit 33 set.
  void set_flagged_weight();

  std::uint32_t mask() const { return mask_.load(); }
  void set_mask(std::uint32_t mask) { mask_.exchange(mask); }
  // mask = value | (mask & ~bits), atomically.
  void SetMaskBits(std::uint32_t value, std::uint32_t bits);

  void set_start_cycles(std::int64_t cycles) { start_cycles_ = cycles; }
  std::int64_t start_cycles() const { return start_cycles_; }
  std::int64_t end_cycles() const { return end_cycles_; }

  // From the start to the end, or to now while the end is not marked.
  double ElapsedSeconds() const;

  // Sets the end to `cycles` and returns 0; once set, changes nothing and
  // returns the end already set.
  std::int64_t MarkEnd(std::int64_t cycles);

  // Annotates with the text that `formatter` writes from `value`.
  void AnnotateDeferred(std::uint32_t kind, const TraceAnnotationValue& value,
                        AnnotationFormatter formatter, const void* data);

  // References, held by the TraceInfo objects that link the tracer. The
  // release that leaves none runs BeginRelease and FinishRelease (with a
  // reference held meanwhile) and deletes a tracer marked complete.
  void AddReference() { ref_count_.fetch_add(1); }
  void ReleaseReference();
  std::int32_t reference_count() const { return ref_count_.load(); }

 protected:
  // A concrete tracer marks itself complete (before or during its last
  // release) so that the last release deletes it.
  void MarkComplete() { completion_ = 1; }

 private:
  void LastRelease();

  std::uint64_t rpc_id_ = 0;
  std::uint64_t parent_rpc_id_ = 0;
  std::uint64_t global_id_ = 0;
  std::uint64_t weight_ = 0;
  std::atomic<std::uint32_t> mask_{0};
  std::uint32_t reserved32_ = 0;
  std::uint64_t reserved64_[2] = {};
  std::int64_t start_cycles_ = 0;
  std::int64_t end_cycles_ = 0;
  std::uint64_t completion_ = 0;
  std::atomic<std::int32_t> ref_count_{0};
  std::uint32_t trailing_ = 0;
};

// A tracer whose hooks do nothing.
class NoopTracer : public Tracer {
 public:
  using Tracer::Tracer;

  // The process-wide one, never destroyed.
  static NoopTracer* Get();

  void Annotate(std::uint32_t, const TraceAnnotationValue&, const char*,
                std::int32_t) override {}
  void StartTrace() override {}
  void PauseTrace() override {}
  void ResumeTrace() override {}
  std::string TraceName() const override { return std::string(); }
  void StopTrace() override {}
  std::string TraceSummary() const override { return std::string(); }
  std::int32_t TraceLevel() const override { return 0; }
  void EnterSpan() override {}
  void ExitSpan() override {}
  void FinishRelease() override {}
  void BeginWait() override {}
  void EndWait() override {}
  void Detach() override {}
  void BeginRelease() override {}
};

}  // namespace base

#endif  // PELKO_BASE_TRACER_H_
