/*
 * A NoopTracer for tests that appends a line to a caller-supplied vector for each annotation, each
 * release step and its own destruction. With no vector it records nothing. When built with
 * completes_on_release, FinishRelease also marks the tracer complete.
 */
#ifndef PELKO_BASE_TESTING_RECORDING_TRACER_H_
#define PELKO_BASE_TESTING_RECORDING_TRACER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/trace_info.h"
#include "base/tracer.h"

namespace base::testing {

// A tracer that records its release steps and annotations, and marks
// itself complete in its last release when asked to.
class RecordingTracer : public NoopTracer {
 public:
  explicit RecordingTracer(bool completes_on_release = false,
                           std::vector<std::string>* events = nullptr)
      : completes_on_release_(completes_on_release), events_(events) {}
  explicit RecordingTracer(const TraceInfo& info)
      : NoopTracer(info), completes_on_release_(false), events_(nullptr) {}
  ~RecordingTracer() override { Record("deleted"); }

  void Annotate(std::uint32_t kind, const TraceAnnotationValue& value,
                const char* text, std::int32_t length) override {
    // Copies exactly `length` bytes of `text` and shows only the value's first word.
    Record("annotate " + std::to_string(kind) + " " +
           std::to_string(value.words[0]) + " " + std::string(text, length));
  }
  void BeginRelease() override { Record("begin release"); }
  void FinishRelease() override {
    Record("finish release");
    if (completes_on_release_) MarkComplete();
  }

 private:
  void Record(const std::string& event) {
    if (events_ != nullptr) events_->push_back(event);
  }

  const bool completes_on_release_;
  // Not owned; since the destructor records "deleted", the vector must outlive the tracer.
  std::vector<std::string>* const events_;
};

}  // namespace base::testing

#endif  // PELKO_BASE_TESTING_RECORDING_TRACER_H_
