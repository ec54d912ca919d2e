/*
 * Tests Tracer and TraceImpl against Recorder, a provider that keeps trace events, field-event
 * calls and raw log records under a mutex. One Recorder is installed as the logger's sink, and
 * another, held weakly by the fixture's tracer, receives trace events, so log lines and events are
 * checked apart. Expected events are written in protobuf text format and compared field by field,
 * with ids and thread ids taken from the recorded events or the current thread. A virtual steady
 * clock started at a fixed time makes timestamps exact.
 */
#include "client/base/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <protobuf/text_format.h>
#include <protobuf/util/message_differencer.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "apps/haldo/pelko/client/proto/trace_event.pb.h"
#include "client/base/logger.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/thread_identity.h"
#include "schemas/protobuf.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

// Receives both the tracer's events and the logger's raw records.
class Recorder : public InstrumentationProvider {
 public:
  // One BeginFieldEvent or EndFieldEvent call: the event with begin or end and the cancelled flag,
  // plus the span id.
  struct FieldCall {
    std::string what;
    std::uint64_t id;
  };

  // Asks for raw records. The log lines checked below all arrive through LogRecord, and Log keeps
  // nothing.
  Recorder() : InstrumentationProvider(kRawRecords) {}

  // Locks because spans can end, and threads be named, on other threads.
  void RecordTraceEvent(const TraceEvent& event) override {
    absl::MutexLock lock(&mutex_);
    events_.push_back(event);
  }
  void BeginFieldEvent(FieldEvent event, std::uint64_t id) override {
    absl::MutexLock lock(&mutex_);
    // StrCat prints the enum as its number, so the expected strings below use numbers.
    field_calls_.push_back({absl::StrCat("begin ", event), id});
  }
  void EndFieldEvent(FieldEvent event, bool cancelled,
                     std::uint64_t id) override {
    absl::MutexLock lock(&mutex_);
    field_calls_.push_back(
        {absl::StrCat("end ", event, cancelled ? " cancelled" : ""), id});
  }
  void Log(LogLevel, std::unique_ptr<char[]>) override {}
  void LogRecord(LogLevel level, const Location& location,
                 absl::string_view message) override {
    absl::MutexLock lock(&mutex_);
    // Each record becomes "LEVEL location message", the form the regexes below match.
    logs_.push_back(absl::StrCat(LogLevelName(static_cast<std::int32_t>(level)),
                                 " ", location.ToString(), " ", message));
  }

  // Returns copies taken under the lock, so a test never reads a vector that another thread is
  // appending to.
  std::vector<TraceEvent> events() const {
    absl::MutexLock lock(&mutex_);
    return events_;
  }
  std::vector<FieldCall> field_calls() const {
    absl::MutexLock lock(&mutex_);
    return field_calls_;
  }
  std::vector<std::string> logs() const {
    absl::MutexLock lock(&mutex_);
    return logs_;
  }

 private:
  mutable absl::Mutex mutex_;
  std::vector<TraceEvent> events_;
  std::vector<FieldCall> field_calls_;
  std::vector<std::string> logs_;
};

// Parses the expected text into a TraceEvent and requires every field to be equal; a text that
// fails to parse fails the match instead of matching anything.
MATCHER_P(EqualsEvent, text, "") {
  TraceEvent expected;
  if (!protobuf::TextFormat::ParseFromString(text, &expected)) {
    *result_listener << "bad expectation";
    return false;
  }
  *result_listener << arg.ShortDebugString();
  return protobuf::util::MessageDifferencer::Equals(arg, expected);
}

constexpr Location kSite{"Sync", "sync_engine.cc", 42};
// The virtual clock starts at 5 s in nanoseconds, which becomes the tracer's origin, so span
// timestamps start at 0.
constexpr TimePoint kTracerCreated = 5'000'000'000;

class TracerTest : public ::testing::Test {
 protected:
  // Installs log_ as the logger's sink so each test can inspect its lines; the destructor restores
  // INFO for the tests that change the global level.
  TracerTest() { Logger::SetSink(log_); }
  ~TracerTest() override { SetGlobalLogLevel(LogLevel::INFO); }

  ScopedVirtualSteadyClock clock_{kTracerCreated};
  const std::shared_ptr<Recorder> log_ = std::make_shared<Recorder>();
  // Not const: tests reset it to make the recorder go while the tracer still holds its weak
  // pointer.
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  // Declared after the clock, so it is made once the clock has started and takes kTracerCreated as
  // its origin.
  Tracer tracer_{recorder_};
};

TEST_F(TracerTest, NoTracerMeansNoSpan) {
  std::shared_ptr<TraceImpl> trace =
      CreateTaskTrace(nullptr, kSite, "RunTask", {{"k", "v"}});
  EXPECT_EQ(trace, nullptr);
  AddTraceArgs(trace, {{"k", "v"}});
  SetTraceCancelled(trace, true);
  // Each helper accepts the null handle and does nothing.
  EndTrace(&trace);
  EXPECT_THAT(recorder_->events(), IsEmpty());
}

TEST_F(TracerTest, StartsDisabled) {
  EXPECT_FALSE(tracer_.enabled());
  EXPECT_FALSE(tracer_.field_events_enabled());
  // Nothing is enabled until UpdateEnabled or SetFieldEventsEnabled is called.
  EXPECT_EQ(tracer_.StartTrace(kSite, "Sync", {}), nullptr);
  EXPECT_EQ(tracer_.StartFieldEvent(kSite, MORVA_FILES_GET, {}), nullptr);
  EXPECT_THAT(recorder_->events(), IsEmpty());
}

TEST_F(TracerTest, EnablingFollowsTheRecordersLife) {
  tracer_.UpdateEnabled();
  tracer_.SetFieldEventsEnabled(true);
  EXPECT_TRUE(tracer_.enabled());
  EXPECT_TRUE(tracer_.field_events_enabled());

  tracer_.DisableTracing();
  tracer_.SetFieldEventsEnabled(false);
  EXPECT_FALSE(tracer_.enabled());
  EXPECT_FALSE(tracer_.field_events_enabled());

  // With the recorder gone, neither switch can be turned on again.
  recorder_.reset();
  tracer_.UpdateEnabled();
  tracer_.SetFieldEventsEnabled(true);
  EXPECT_FALSE(tracer_.enabled());
  EXPECT_FALSE(tracer_.field_events_enabled());
}

TEST_F(TracerTest, SpanRecordsBeginAndEnd) {
  tracer_.UpdateEnabled();
  // The span opens 2500 µs after the tracer; this is BEGIN's timestamp.
  clock_.Advance(absl::Microseconds(2500));
  std::shared_ptr<TraceImpl> trace =
      tracer_.StartTrace(kSite, "Sync", {{"a", "1"}, {"b", "2"}});
  ASSERT_NE(trace, nullptr);
  // 1,234,567,890 ns elapse, so END is at 2500 + 1,234,567 = 1,237,067 µs, with the last 890 ns
  // dropped.
  clock_.Advance(absl::Nanoseconds(1'234'567'890));
  // Added after BEGIN, so these are recorded with END only.
  AddTraceArgs(trace, {{"c", "3"}});
  EndTrace(&trace);
  EXPECT_EQ(trace, nullptr);

  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(2));
  const std::uint64_t id = events[0].id();
  const std::uint64_t thread = CurrentThreadId();
  EXPECT_THAT(events[0], EqualsEvent(absl::StrFormat(
                             R"(type: BEGIN id: %d thread_id: %d
                                wall_timestamp_usec: 2500
                                cpu_timestamp_usec: 0 name: "Sync"
                                location { file: "sync_engine.cc" line: 42
                                           identifier: "Sync" }
                                arg { key: "a" value: "1" }
                                arg { key: "b" value: "2" })",
                             id, thread)));
  EXPECT_THAT(events[1], EqualsEvent(absl::StrFormat(
                             R"(type: END id: %d thread_id: %d
                                wall_timestamp_usec: 1237067
                                cpu_timestamp_usec: 0
                                arg { key: "c" value: "3" })",
                             id, thread)));
  // END leaves out name and location, yet every required field is set.
  EXPECT_TRUE(events[1].IsInitialized());
}

TEST_F(TracerTest, SuccessiveSpansTakeSuccessiveIds) {
  tracer_.UpdateEnabled();
  // Each returned handle is dropped at once, so each span ends before the next opens, and the
  // events come as BEGIN, END, BEGIN, END.
  tracer_.StartTrace(kSite, "First", {});
  tracer_.StartTrace(kSite, "Second", {});
  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(4));
  EXPECT_EQ(events[1].id(), events[0].id());
  EXPECT_EQ(events[2].id(), events[0].id() + 1);
  EXPECT_EQ(events[3].id(), events[2].id());
}

TEST_F(TracerTest, TheLastHandleEndsTheSpanOnItsThread) {
  tracer_.UpdateEnabled();
  std::shared_ptr<TraceImpl> trace = tracer_.StartTrace(kSite, "Sync", {});
  std::shared_ptr<TraceImpl> copy = trace;
  // A copy still holds the span, so releasing this handle records nothing more.
  EndTrace(&trace);
  EXPECT_THAT(recorder_->events(), SizeIs(1));

  std::uint32_t ending_thread = 0;
  std::thread([&ending_thread, copy = std::move(copy)]() mutable {
    ending_thread = CurrentThreadId();
    // The last handle goes on the new thread, so END carries that thread's id.
    copy.reset();
  }).join();
  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(2));
  EXPECT_EQ(events[1].type(), TraceEvent::END);
  EXPECT_EQ(events[1].thread_id(), ending_thread);
  EXPECT_NE(events[1].thread_id(), events[0].thread_id());
}

TEST_F(TracerTest, ASpanOutlivesDisablingAndStillEnds) {
  tracer_.UpdateEnabled();
  std::shared_ptr<TraceImpl> trace = tracer_.StartTrace(kSite, "Sync", {});
  // began_ was set at BEGIN, so END is still recorded after tracing is turned off.
  tracer_.DisableTracing();
  trace.reset();
  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(2));
  EXPECT_EQ(events[1].type(), TraceEvent::END);
}

TEST_F(TracerTest, FieldEventsFollowTheirSwitchAndTracingItsOwn) {
  struct Case {
    bool field_events;
    bool tracing;
    bool expect_field_calls;
    bool expect_trace_events;
  };
  // The case with both switches off is left out, because StartFieldEvent would then return null.
  for (const Case& c :
       {Case{true, false, true, false}, Case{false, true, false, true},
        Case{true, true, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.field_events << c.tracing);
    auto recorder = std::make_shared<Recorder>();
    Tracer tracer(recorder);
    tracer.SetFieldEventsEnabled(c.field_events);
    if (c.tracing) tracer.UpdateEnabled();

    std::shared_ptr<TraceImpl> trace =
        tracer.StartFieldEvent(kSite, MORVA_TEAM_HALDOS_LIST, {});
    ASSERT_NE(trace, nullptr);
    SetTraceCancelled(trace, true);
    trace.reset();

    const std::vector<TraceEvent> events = recorder->events();
    const std::vector<Recorder::FieldCall> calls = recorder->field_calls();
    if (c.expect_trace_events) {
      ASSERT_THAT(events, SizeIs(2));
      EXPECT_EQ(events[0].name(), "MORVA_TEAM_HALDOS_LIST");
    } else {
      EXPECT_THAT(events, IsEmpty());
    }
    if (c.expect_field_calls) {
      ASSERT_THAT(calls, SizeIs(2));
      // Recorder prints the event by number; the end call reports the cancelled flag set above.
      EXPECT_EQ(calls[0].what, "begin 20");
      EXPECT_EQ(calls[1].what, "end 20 cancelled");
      EXPECT_EQ(calls[1].id, calls[0].id);
      if (c.expect_trace_events) {
        // With both switches on, the field calls and the trace events share the span's id.
        EXPECT_EQ(calls[0].id, events[0].id());
      }
    } else {
      EXPECT_THAT(calls, IsEmpty());
    }
  }
}

TEST_F(TracerTest, FieldEventOutsideTheEnumerationHasNoName) {
  tracer_.UpdateEnabled();
  // A number the descriptor lacks gives an empty name, which is still set on BEGIN.
  tracer_.StartFieldEvent(kSite, static_cast<FieldEvent>(1), {});
  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(2));
  EXPECT_TRUE(events[0].has_name());
  EXPECT_EQ(events[0].name(), "");
}

TEST_F(TracerTest, FirstNewThreadAlsoNamesTheTracersThread) {
  clock_.Advance(absl::Seconds(1));
  // 9,000,001,999 ns is recorded as 9,000,001 µs, counted from the clock's origin rather than the
  // tracer's.
  tracer_.RecordNewThread("worker", 77, 9'000'001'999);
  tracer_.RecordNewThread("other", 78, 9'500'000'000);

  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(3));
  const std::uint64_t id = events[0].id();
  // The tracer's own thread is named first, at its creation time of 5 s, and takes the id just
  // before worker's.
  EXPECT_THAT(events[0], EqualsEvent(absl::StrFormat(
                             R"(type: THREAD_NAME id: %d thread_id: %d
                                wall_timestamp_usec: 5000000 name: "Pelko")",
                             id, CurrentThreadId())));
  EXPECT_THAT(events[1], EqualsEvent(absl::StrFormat(
                             R"(type: THREAD_NAME id: %d thread_id: 77
                                wall_timestamp_usec: 9000001 name: "worker")",
                             id + 1)));
  EXPECT_THAT(events[2], EqualsEvent(absl::StrFormat(
                             R"(type: THREAD_NAME id: %d thread_id: 78
                                wall_timestamp_usec: 9500000 name: "other")",
                             id + 2)));
}

TEST_F(TracerTest, ThreadZeroIsTheTracersOwn) {
  // Thread 0 maps to the tracer's thread and uses up the first call, so the later call adds no
  // "Pelko" event.
  tracer_.RecordNewThread("main", 0, 1000);
  tracer_.RecordNewThread("worker", 77, 2000);
  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(2));
  EXPECT_EQ(events[0].thread_id(), CurrentThreadId());
  EXPECT_EQ(events[0].name(), "main");
  EXPECT_EQ(events[1].name(), "worker");
}

TEST_F(TracerTest, RecordCurrentThreadNamesTheCallerNow) {
  tracer_.RecordNewThread("main", 0, 0);
  clock_.Advance(absl::Milliseconds(3));
  std::uint32_t thread = 0;
  std::thread([&] {
    thread = CurrentThreadId();
    // Uses the caller's thread id and the current time, 3 ms after the 5 s start: 5,003,000 µs.
    tracer_.RecordCurrentThread("worker");
  }).join();
  const std::vector<TraceEvent> events = recorder_->events();
  ASSERT_THAT(events, SizeIs(2));
  EXPECT_EQ(events[1].thread_id(), thread);
  EXPECT_EQ(events[1].wall_timestamp_usec(), 5'003'000u);
}

TEST_F(TracerTest, AGoneRecorderGetsNothingAndEachStepLogsOnce) {
  tracer_.UpdateEnabled();
  tracer_.SetFieldEventsEnabled(true);
  // The recorder goes after both switches are on, so the span still opens and ends, but each step
  // only logs.
  recorder_.reset();

  std::shared_ptr<TraceImpl> trace =
      tracer_.StartFieldEvent(kSite, MORVA_FILES_GET, {});
  ASSERT_NE(trace, nullptr);
  trace.reset();
  tracer_.RecordNewThread("worker", 77, 0);
  EXPECT_THAT(
      log_->logs(),
      ElementsAre(
          MatchesRegex("ERROR tracer\\.cc:[1-9][0-9]*:Begin Beginning trace "
                       "events beyond trace recorder's lifetime\\."),
          MatchesRegex("ERROR tracer\\.cc:[1-9][0-9]*:End Ending trace events "
                       "beyond trace recorder's lifetime\\."),
          MatchesRegex("ERROR tracer\\.cc:[1-9][0-9]*:RecordNewThread "
                       "Recording new thread beyond trace recorder's "
                       "lifetime\\.")));
}

TEST_F(TracerTest, TheTracersOwnLinesFollowTheLevelOfItsFile) {
  // NONE for the tracer's file silences its error lines while the recorder is gone.
  ASSERT_TRUE(SetLogLevel("tracer", LogLevel::NONE));
  tracer_.UpdateEnabled();
  recorder_.reset();
  tracer_.StartTrace(kSite, "Sync", {});
  tracer_.RecordNewThread("worker", 77, 0);
  ClearLogLevel("tracer");
  EXPECT_THAT(log_->logs(), IsEmpty());

  // The span's own lines follow the level of the span's file.
  SetGlobalLogLevel(LogLevel::FINE);
  // With the tracer's file at INFO and the global level at FINE, the span's entry line appears
  // under sync_engine.cc, but the exit line, which is tied to the tracer's file, does not.
  ASSERT_TRUE(SetLogLevel("tracer", LogLevel::INFO));
  recorder_ = std::make_shared<Recorder>();
  // tracer_ still points at the recorder released above, so a new tracer is made for the new one.
  Tracer tracer(recorder_);
  tracer.UpdateEnabled();
  tracer.StartTrace(kSite, "RunTask", {});
  ClearLogLevel("tracer");
  EXPECT_THAT(log_->logs(),
              ElementsAre(MatchesRegex("FINE sync_engine\\.cc:42:Sync > "
                                       "RunTask\\[[0-9]+\\]")));
}

TEST_F(TracerTest, AtFineASpanLogsItsEntryArgumentsAndExit) {
  SetGlobalLogLevel(LogLevel::FINE);
  tracer_.UpdateEnabled();
  std::shared_ptr<TraceImpl> trace =
      tracer_.StartTrace(kSite, "RunTask", {{"a", "1"}});
  // 1.26 ms prints as 1.3 with one decimal place.
  clock_.Advance(absl::Microseconds(1260));
  trace.reset();

  const std::uint64_t id = recorder_->events()[0].id();
  EXPECT_THAT(log_->logs(),
              ElementsAre(absl::StrCat("FINE sync_engine.cc:42:Sync > RunTask[",
                                       id, "]"),
                          "FINE sync_engine.cc:42:Sync : a = 1",
                          MatchesRegex(absl::StrCat(
                              "FINE tracer\\.cc:[1-9][0-9]*:trace_end < "
                              "RunTask\\[",
                              id, "\\] 1\\.3\\(wall\\) 0\\.0\\(cpu\\)"))));
}

TEST_F(TracerTest, ASpanOpenedAboveFineLogsNothingWhenTheLevelDrops) {
  tracer_.UpdateEnabled();
  std::shared_ptr<TraceImpl> trace = tracer_.StartTrace(kSite, "RunTask", {});
  // The span opened above FINE, so its captured level keeps it silent even though the level is
  // lowered now.
  SetGlobalLogLevel(LogLevel::FINE);
  trace.reset();
  EXPECT_THAT(log_->logs(), IsEmpty());
  EXPECT_THAT(recorder_->events(), SizeIs(2));
}

// A recorder that fails when a span ends.
class ThrowingRecorder : public Recorder {
 public:
  void RecordTraceEvent(const TraceEvent& event) override {
    // Throws only for END, so BEGIN is kept and the failure surfaces in the span's destructor.
    if (event.type() == TraceEvent::END) throw std::runtime_error("host");
    Recorder::RecordTraceEvent(event);
  }
};

TEST_F(TracerTest, ARecorderFailingAtTheEndIsLogged) {
  auto recorder = std::make_shared<ThrowingRecorder>();
  Tracer tracer(recorder);
  tracer.UpdateEnabled();
  // The dropped handle ends the span at once; the exception is caught in ~TraceImpl and logged
  // under that name.
  tracer.StartTrace(kSite, "Sync", {});
  EXPECT_THAT(recorder->events(), SizeIs(1));
  EXPECT_THAT(log_->logs(), ElementsAre(MatchesRegex(
                                "ERROR tracer\\.cc:[1-9][0-9]*:~TraceImpl "
                                "Trace recorder failed: host")));
}

// A recorder that fails with something other than a standard exception.
class OddlyThrowingRecorder : public Recorder {
 public:
  void RecordTraceEvent(const TraceEvent& event) override {
    // Throws a value that is not a std::exception, which reaches the catch-all branch.
    if (event.type() == TraceEvent::END) throw 42;
    Recorder::RecordTraceEvent(event);
  }
};

TEST_F(TracerTest, ARecorderFailingWithAnythingAtTheEndIsLogged) {
  auto recorder = std::make_shared<OddlyThrowingRecorder>();
  Tracer tracer(recorder);
  tracer.UpdateEnabled();
  tracer.StartTrace(kSite, "Sync", {});
  EXPECT_THAT(recorder->events(), SizeIs(1));
  EXPECT_THAT(log_->logs(), ElementsAre(MatchesRegex(
                                "ERROR tracer\\.cc:[1-9][0-9]*:~TraceImpl "
                                "Trace recorder failed: unknown error")));
}

}  // namespace
}  // namespace pelko
