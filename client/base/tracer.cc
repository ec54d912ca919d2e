/*
 * Implements spans and thread-name events on top of a recorder held by weak pointer. Tracer hands
 * out TraceImpl spans through shared pointers. A span's constructor runs Begin, which may log
 * entry lines, start a field event and record BEGIN; its destructor runs End, which logs the exit
 * line, ends the field event and records END only if BEGIN was recorded. Spans and thread names
 * draw ids from one process-wide counter. Begin, End and RecordNewThread each lock the recorder
 * first and, if it is gone, only log an error.
 */
#include "client/base/tracer.h"

#include <exception>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/time/time.h"
#include "apps/haldo/pelko/client/proto/trace_event.pb.h"
#include "client/base/log_statement.h"
#include "client/base/logger.h"
#include "client/base/thread_identity.h"
#include "schemas/protobuf.h"

namespace pelko {
namespace {

// Ids of spans and thread-name events, process-wide; the first is 1.
std::atomic<std::uint64_t> next_trace_id{1};

std::uint64_t NextTraceId() {
  // fetch_add gives each caller a distinct value even across threads; relaxed order is enough
  // because the id orders no other memory.
  return next_trace_id.fetch_add(1, std::memory_order_relaxed);
}

// The tracer's statements read their file's level on every use, unlike
// PELKO_LOG sites, which bind once.
LogLevel LevelInForce(const Location& location) {
  return static_cast<LogLevel>(
      GetLogLevelPtr(location.file_name)->load(std::memory_order_relaxed));
}

bool LevelAdmits(const Location& location, LogLevel severity) {
  // A statement passes when its severity is at or above the level in force; the tests show that
  // NONE lets even ERROR through no more.
  return LevelInForce(location) <= severity;
}

void LogError(const Location& location, absl::string_view message) {
  if (LevelAdmits(location, LogLevel::ERROR)) {
    LogStatement(location, LogLevel::ERROR).stream() << message;
  }
}

// Whole microseconds, truncated toward zero; 0 for a negative duration.
std::uint64_t WholeMicroseconds(absl::Duration duration) {
  // Negative durations come from times before the origin; returning 0 keeps the unsigned cast from
  // wrapping round to a huge value.
  if (duration < absl::ZeroDuration()) return 0;
  return static_cast<std::uint64_t>(absl::ToInt64Microseconds(duration));
}

// Thread CPU time is not measured on this platform: every reading is zero.
constexpr std::uint64_t kCpuTimestampMicroseconds = 0;
constexpr double kCpuMilliseconds = 0.0;

std::string FieldEventName(FieldEvent event) {
  // A number with no value in the generated descriptor yields an empty name instead of failing.
  const protobuf::EnumValueDescriptor* value =
      FieldEvent_descriptor()->FindValueByNumber(event);
  return value == nullptr ? std::string() : value->name();
}

}  // namespace

// The origin and thread id are fixed when the tracer is made: span timestamps count from this
// moment, and thread id 0 in RecordNewThread means this thread.
Tracer::Tracer(std::weak_ptr<TraceRecorder> recorder)
    : wall_origin_(SteadyNow()),
      thread_id_(CurrentThreadId()),
      recorder_(std::move(recorder)) {}

// Samples whether the recorder is alive now. If it goes later, the flag stays set, and Begin, End
// and RecordNewThread find out when they lock it.
void Tracer::UpdateEnabled() { enabled_.store(!recorder_.expired()); }

void Tracer::DisableTracing() { enabled_.store(false); }

void Tracer::SetFieldEventsEnabled(bool enabled) {
  // Once the recorder is gone, asking to enable field events has no effect.
  field_events_enabled_.store(enabled && !recorder_.expired());
}

std::shared_ptr<TraceImpl> Tracer::StartTrace(const Location& location,
                                              std::string name,
                                              TraceArguments arguments) {
  if (!enabled()) return nullptr;
  return std::shared_ptr<TraceImpl>(
      new TraceImpl(this, location, std::move(name), UNKNOWN_FIELD_EVENT,
                    std::move(arguments)));
}

std::shared_ptr<TraceImpl> Tracer::StartFieldEvent(const Location& location,
                                                   FieldEvent event,
                                                   TraceArguments arguments) {
  // Either switch is enough. With only field events on, the span calls the recorder's field
  // methods but records no BEGIN or END; with only tracing on, it records events named after the
  // field event but makes no field calls.
  if (!field_events_enabled() && !enabled()) return nullptr;
  return std::shared_ptr<TraceImpl>(new TraceImpl(
      this, location, FieldEventName(event), event, std::move(arguments)));
}

void Tracer::RecordNewThread(absl::string_view name, std::uint64_t thread_id,
                             TimePoint time) {
  const std::shared_ptr<TraceRecorder> recorder = recorder_.lock();
  if (recorder == nullptr) {
    LogError(PELKO_HERE,
             "Recording new thread beyond trace recorder's lifetime.");
    return;
  }
  // exchange makes the test atomic, so among concurrent callers only one sees first. A call for
  // thread 0 also uses up the first call, so the tracer's thread is never named twice.
  const bool first = !first_thread_recorded_.exchange(true);
  if (thread_id == 0) {
    thread_id = thread_id_;
  } else if (first) {
    RecordThreadName(*recorder, "Pelko", thread_id_, wall_origin_);
  }
  RecordThreadName(*recorder, name, thread_id, time);
}

void Tracer::RecordCurrentThread(absl::string_view name) {
  RecordNewThread(name, CurrentThreadId(), SteadyNow());
}

void Tracer::RecordThreadName(TraceRecorder& recorder, absl::string_view name,
                              std::uint64_t thread_id, TimePoint time) {
  TraceEvent event;
  event.set_type(TraceEvent::THREAD_NAME);
  // Draws from the same counter as spans, so thread-name ids and span ids do not collide.
  event.set_id(NextTraceId());
  event.set_thread_id(thread_id);
  // Counted from the steady clock's own origin, not the tracer's.
  event.set_wall_timestamp_usec(WholeMicroseconds(absl::Nanoseconds(time)));
  event.set_name(std::string(name));
  recorder.RecordTraceEvent(event);
}

std::uint64_t Tracer::MicrosecondsSinceOrigin(TimePoint time) const {
  // A time before the origin gives a negative difference, which is recorded as 0.
  return WholeMicroseconds(TimePointDiff(time, wall_origin_));
}

// level_ is captured once, so whether the span logs entry and exit lines is settled when it opens,
// even if the level changes before it ends.
TraceImpl::TraceImpl(Tracer* tracer, const Location& location, std::string name,
                     FieldEvent field_event, TraceArguments arguments)
    : location_(location),
      level_(LevelInForce(location)),
      name_(std::move(name)),
      arguments_(std::move(arguments)),
      id_(NextTraceId()),
      tracer_(tracer),
      field_event_(field_event) {
  // Every member, including the stopwatch whose start gives BEGIN its timestamp, is initialized
  // before Begin runs here.
  Begin();
}

TraceImpl::~TraceImpl() {
  // The host's recorder may throw anything, and reporting that may fail in
  // turn (it allocates); nothing may leave a destructor.
  try {
    try {
      End();
    } catch (const std::exception& error) {
      LogError(PELKO_HERE,
               absl::StrCat("Trace recorder failed: ", error.what()));
    } catch (...) {
      LogError(PELKO_HERE, "Trace recorder failed: unknown error");
    }
  } catch (...) {
  }
}

void TraceImpl::AddArguments(TraceArguments arguments) {
  for (auto& argument : arguments) arguments_.push_back(std::move(argument));
}

void TraceImpl::Begin() {
  const std::shared_ptr<TraceRecorder> recorder = tracer_->recorder_.lock();
  if (recorder == nullptr) {
    LogError(PELKO_HERE,
             "Beginning trace events beyond trace recorder's lifetime.");
    return;
  }
  // Entry lines need the level captured at opening to be FINE, and each line is checked again
  // against the level in force when it is written.
  if (level_ == LogLevel::FINE) {
    if (LevelAdmits(location_, LogLevel::FINE)) {
      LogStatement(location_, LogLevel::FINE).stream()
          << "> " << name_ << "[" << id_ << "]";
    }
    for (const auto& [key, value] : arguments_) {
      if (LevelAdmits(location_, LogLevel::FINE)) {
        LogStatement(location_, LogLevel::FINE).stream()
            << ": " << key << " = " << value;
      }
    }
  }
  if (tracer_->field_events_enabled() && field_event_ != UNKNOWN_FIELD_EVENT) {
    recorder->BeginFieldEvent(field_event_, id_);
  }
  // enabled() is read again here, so a span opened through StartFieldEvent with tracing off
  // records no BEGIN, and therefore no END.
  if (tracer_->enabled()) {
    TraceEvent event;
    event.set_type(TraceEvent::BEGIN);
    event.set_id(id_);
    event.set_name(name_);
    event.set_thread_id(CurrentThreadId());
    event.set_wall_timestamp_usec(
        tracer_->MicrosecondsSinceOrigin(wall_.start()));
    event.set_cpu_timestamp_usec(kCpuTimestampMicroseconds);
    TraceLocation* location = event.mutable_location();
    location->set_file(
        std::string(absl::NullSafeStringView(location_.file_name)));
    location->set_line(location_.line);
    location->set_identifier(
        std::string(absl::NullSafeStringView(location_.function_name)));
    // Moves the opening arguments into BEGIN and empties the list, so END carries only the
    // arguments added later.
    TakeArguments(&event);
    // End checks began_ and not enabled(), so END still follows BEGIN after tracing is disabled.
    began_ = true;
    recorder->RecordTraceEvent(event);
  }
}

void TraceImpl::End() {
  const std::shared_ptr<TraceRecorder> recorder = tracer_->recorder_.lock();
  if (recorder == nullptr) {
    LogError(PELKO_HERE,
             "Ending trace events beyond trace recorder's lifetime.");
    return;
  }
  const absl::Duration wall = wall_.Elapsed();
  // The exit line names the span's end rather than this function.
  static constexpr Location kTraceEnd{"trace_end", internal::BaseName(__FILE__),
                                      __LINE__};
  // The exit line is gated by the level of the tracer's own file through kTraceEnd, whereas the
  // entry lines are gated by the span's file.
  if (level_ == LogLevel::FINE && LevelAdmits(kTraceEnd, LogLevel::FINE)) {
    // The format prints one decimal place, so 1260 µs of wall time prints as 1.3.
    LogStatement(kTraceEnd, LogLevel::FINE).stream()
        << "< " << name_ << "[" << id_ << "] "
        << absl::StrFormat("%.01f(wall) %.01f(cpu)",
                           absl::ToDoubleMilliseconds(wall), kCpuMilliseconds);
  }
  if (tracer_->field_events_enabled() && field_event_ != UNKNOWN_FIELD_EVENT) {
    recorder->EndFieldEvent(field_event_, cancelled_, id_);
  }
  if (began_) {
    TraceEvent event;
    event.set_type(TraceEvent::END);
    event.set_id(id_);
    event.set_thread_id(CurrentThreadId());
    // For example, a span opened 2500 µs after the tracer that lasts 1,234,567,890 ns ends at 2500
    // + 1,234,567 = 1,237,067 µs.
    event.set_wall_timestamp_usec(
        tracer_->MicrosecondsSinceOrigin(TimePointPlus(wall_.start(), wall)));
    event.set_cpu_timestamp_usec(kCpuTimestampMicroseconds);
    TakeArguments(&event);
    recorder->RecordTraceEvent(event);
  }
}

void TraceImpl::TakeArguments(TraceEvent* event) {
  for (auto& [key, value] : arguments_) {
    TraceEventArgument* argument = event->add_arg();
    argument->set_key(std::move(key));
    argument->set_value(std::move(value));
  }
  arguments_.clear();
}

std::shared_ptr<TraceImpl> CreateTaskTrace(Tracer* tracer,
                                           const Location& location,
                                           std::string name,
                                           TraceArguments arguments) {
  if (tracer == nullptr) return nullptr;
  return tracer->StartTrace(location, std::move(name), std::move(arguments));
}

void AddTraceArgs(const std::shared_ptr<TraceImpl>& trace,
                  TraceArguments arguments) {
  if (trace != nullptr) trace->AddArguments(std::move(arguments));
}

void SetTraceCancelled(const std::shared_ptr<TraceImpl>& trace,
                       bool cancelled) {
  if (trace != nullptr) trace->set_cancelled(cancelled);
}

void EndTrace(std::shared_ptr<TraceImpl>* trace) { trace->reset(); }

}  // namespace pelko
