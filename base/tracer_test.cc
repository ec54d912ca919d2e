/*
 * Tests Tracer through RecordingTracer and NoopTracer: construction from a TraceInfo, the weight
 * setters, marking the end once, Reset, deferred annotation, and the release sequence driven by
 * TraceInfo references. The release tests record event strings to check the order of the hooks and
 * whether deletion happened.
 */
#include "base/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "absl/base/internal/cycleclock.h"
#include "base/testing/recording_tracer.h"
#include "base/trace_info.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using testing::RecordingTracer;

// Three cases: the tracing bit with no linked tracer gives weight 1; no tracing bit gives weight
// 0; a linked tracer of weight 7 gives 7, with the linked tracer's mask as the effective one.
TEST(TracerTest, TakesIdentityMaskAndWeightFromATraceInfo) {
  RecordingTracer linked;
  linked.set_weight(7);
  linked.set_mask(TraceInfo::kTracingBit);
  TraceInfo with_tracer(4, 5, 6, 0);
  with_tracer.SetTracer(&linked);
  const struct {
    TraceInfo info;
    std::uint32_t mask;
    std::uint64_t weight;
  } kCases[] = {
      {TraceInfo(1, 2, 3, TraceInfo::kTracingBit | 0x40),
       TraceInfo::kTracingBit | 0x40, 1},
      {TraceInfo(1, 2, 3, 0x40), 0x40, 0},
      {with_tracer, TraceInfo::kTracingBit, 7},
  };
  for (const auto& c : kCases) {
    const RecordingTracer tracer(c.info);
    EXPECT_EQ(tracer.rpc_id(), c.info.rpc_id());
    EXPECT_EQ(tracer.parent_rpc_id(), c.info.parent_rpc_id());
    EXPECT_EQ(tracer.global_id(), c.info.global_id());
    EXPECT_EQ(tracer.mask(), c.mask);
    EXPECT_EQ(tracer.weight(), c.weight);
    // Building a tracer from an info copies values and takes no reference.
    EXPECT_EQ(tracer.reference_count(), 0);
  }
  // Unlinking drops the reference the info held on `linked` before `linked` is destroyed;
  // destroying it with a reference left is fatal.
  with_tracer.SetTracer(nullptr);
}

TEST(TracerTest, WeightSettersKeepBit33ForTheFlaggedWeight) {
  RecordingTracer tracer;
  // Bit 33 is stripped, so 2^33|5 stores 5.
  tracer.set_weight((std::uint64_t{1} << 33) | 5);
  EXPECT_EQ(tracer.weight(), 5u);
  tracer.set_flagged_weight();
  // 8589934592 is 2^33, which only set_flagged_weight can store.
  EXPECT_EQ(tracer.weight(), std::uint64_t{8589934592});
  tracer.set_unit_weight();
  EXPECT_EQ(tracer.weight(), 1u);
}

TEST(TracerTest, TheEndIsMarkedOnce) {
  RecordingTracer tracer;
  tracer.set_start_cycles(absl::base_internal::CycleClock::Now());
  const double running = tracer.ElapsedSeconds();
  EXPECT_GE(tracer.ElapsedSeconds(), running);
  const std::int64_t end = tracer.start_cycles() + 1000;
  EXPECT_EQ(tracer.MarkEnd(end), 0);
  // The second call keeps the end already set, ignores end+5 and returns that end.
  EXPECT_EQ(tracer.MarkEnd(end + 5), end);
  EXPECT_EQ(tracer.end_cycles(), end);
  const double ended = tracer.ElapsedSeconds();
  EXPECT_EQ(tracer.ElapsedSeconds(), ended);
  // The end is 1000 cycles after the start, so the elapsed time is positive and no longer grows.
  EXPECT_GT(ended, 0.0);
}

TEST(TracerTest, ResetClearsEverything) {
  RecordingTracer tracer;
  tracer.SetIds(1, 2, 3);
  tracer.set_weight(9);
  tracer.set_mask(0xFF);
  tracer.MarkEnd(77);
  // Reset also clears this reference, which lets the tracer be destroyed without the fatal check.
  tracer.AddReference();
  tracer.Reset();
  EXPECT_EQ(tracer.rpc_id() | tracer.parent_rpc_id() | tracer.global_id(), 0u);
  EXPECT_EQ(tracer.weight(), 0u);
  EXPECT_EQ(tracer.mask(), 0u);
  EXPECT_EQ(tracer.end_cycles(), 0);
  EXPECT_EQ(tracer.reference_count(), 0);
}

TEST(TracerTest, AnnotateDeferredFormatsThenAnnotates) {
  std::vector<std::string> events;
  RecordingTracer tracer(false, &events);
  const TraceAnnotationValue value = {{42, 0}};
  tracer.AnnotateDeferred(
      3, value,
      [](const void* data, std::string* text, const TraceAnnotationValue& v) {
        *text = static_cast<const char*>(data) + std::to_string(v.words[0]);
      },
      "n=");
  // The recorded event gives the kind, the value's first word and the text the formatter built
  // from "n=" and 42.
  EXPECT_THAT(events, ElementsAre("annotate 3 42 n=42"));
}

TEST(TracerTest, TheLastReleaseDeletesACompletedTracer) {
  std::vector<std::string> events;
  auto* tracer = new RecordingTracer(/*completes_on_release=*/true, &events);
  {
    TraceInfo first, second;
    first.SetTracer(tracer);
    // Copying the info adds a second reference. Leaving the scope drops both, and the second drop
    // is the last release.
    second = first;
    EXPECT_EQ(tracer->reference_count(), 2);
  }
  // Deletion comes after both hooks because this tracer marks itself complete during the release.
  EXPECT_THAT(events,
              ElementsAre("begin release", "finish release", "deleted"));
}

TEST(TracerTest, ALastReleaseWithoutCompletionEndsAndKeepsTheTracer) {
  std::vector<std::string> events;
  RecordingTracer tracer(/*completes_on_release=*/false, &events);
  { TraceInfo(1, 2, 3, 0).SetTracer(&tracer); }
  EXPECT_THAT(events, ElementsAre("begin release", "finish release"));
  EXPECT_EQ(tracer.reference_count(), 0);
  // The shared tracer that never completes survives any number of releases.
  for (int i = 0; i < 3; ++i) TraceInfo().SetTracer(NoopTracer::Get());
  EXPECT_EQ(NoopTracer::Get()->reference_count(), 0);
  EXPECT_EQ(NoopTracer::Get(), NoopTracer::Get());
}

TEST(TracerDeathTest, DeletingAReferencedTracerIsFatal) {
  // The expected message carries the raw check's file name "tracer" and the checked expression.
  EXPECT_DEATH(
      {
        auto* tracer = new RecordingTracer;
        tracer->AddReference();
        delete tracer;
      },
      "tracer:[0-9]+\\] RAW: Check 0 == "
      "ref_count_.load\\(std::memory_order_relaxed\\) failed: Deleting a "
      "Tracer with a non-zero refcount");
}

}  // namespace
}  // namespace base
