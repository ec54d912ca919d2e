#ifndef PELKO_CLIENT_BASE_TRACER_H_
#define PELKO_CLIENT_BASE_TRACER_H_

// The tracer records spans of work as TraceEvents and hands them, with field
// (timing) events and thread names, to a TraceRecorder:
//
//   Tracer tracer(provider);  // held weakly
//   tracer.UpdateEnabled();
//   {
//     std::shared_ptr<TraceImpl> trace =
//         tracer.StartTrace(PELKO_HERE, "Sync", {{"items", "3"}});  // BEGIN
//     ...
//   }  // the last handle goes: END
//
// A span whose source file is at FINE also logs "> name[id]" on entry and
// "< name[id] ..." with its wall and CPU milliseconds on exit. Thread CPU time
// is not measured on this platform: CPU timestamps and figures are zero.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "apps/haldo/pelko/client/proto/field_event.pb.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/location.h"
#include "client/base/log_level.h"
#include "client/base/steady_clock.h"
#include "client/base/stopwatch.h"

namespace pelko {

class TraceImpl;

// A span's (key, value) arguments, in the order given.
using TraceArguments = std::vector<std::pair<std::string, std::string>>;

// Makes spans and thread-name events for one recorder. Thread-safe. Must
// outlive every span it made.
class Tracer {
 public:
  // Starts with tracing and field events disabled. `recorder` is never kept
  // alive by the tracer.
  explicit Tracer(std::weak_ptr<TraceRecorder> recorder);
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  // Enables tracing exactly when the recorder is still alive.
  void UpdateEnabled();
  void DisableTracing();
  bool enabled() const { return enabled_.load(); }

  // Forwards field events when `enabled` and the recorder is still alive.
  void SetFieldEventsEnabled(bool enabled);
  bool field_events_enabled() const { return field_events_enabled_.load(); }

  // Opens a span (recording its BEGIN event) when tracing is enabled;
  // otherwise returns null.
  std::shared_ptr<TraceImpl> StartTrace(const Location& location,
                                        std::string name,
                                        TraceArguments arguments);

  // Opens a span for `event`, named by its enumeration name (empty for a
  // number the enumeration lacks), when field events or tracing are enabled;
  // otherwise returns null. The recorder sees BeginFieldEvent and
  // EndFieldEvent while field events are enabled.
  std::shared_ptr<TraceImpl> StartFieldEvent(const Location& location,
                                             FieldEvent event,
                                             TraceArguments arguments);

  // Records a THREAD_NAME event for `thread_id` (0: the tracer's own thread)
  // at `time`. The first call with another thread first names the tracer's
  // own thread "Pelko".
  void RecordNewThread(absl::string_view name, std::uint64_t thread_id,
                       TimePoint time);

  // RecordNewThread for the calling thread, now.
  void RecordCurrentThread(absl::string_view name);

 private:
  friend class TraceImpl;

  void RecordThreadName(TraceRecorder& recorder, absl::string_view name,
                        std::uint64_t thread_id, TimePoint time);

  // Whole microseconds from the tracer's creation to `time`.
  std::uint64_t MicrosecondsSinceOrigin(TimePoint time) const;

  const TimePoint wall_origin_;
  const std::uint64_t thread_id_;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> field_events_enabled_{false};
  std::atomic<bool> first_thread_recorded_{false};
  // Set once; lock() is safe from any thread.
  const std::weak_ptr<TraceRecorder> recorder_;
};

// One span, owned through shared handles: made by the tracer, it records its
// BEGIN event at once; destroying its last handle, on any thread, records the
// END event. Arguments given when it opens go with BEGIN, those added later
// with END. Not thread-safe: one thread at a time adds arguments or ends it.
class TraceImpl {
 public:
  TraceImpl(const TraceImpl&) = delete;
  TraceImpl& operator=(const TraceImpl&) = delete;
  ~TraceImpl();

  void AddArguments(TraceArguments arguments);

  // Reported with the end of the span's field event.
  void set_cancelled(bool cancelled) { cancelled_ = cancelled; }

 private:
  friend class Tracer;

  TraceImpl(Tracer* tracer, const Location& location, std::string name,
            FieldEvent field_event, TraceArguments arguments);

  void Begin();
  void End();

  // Moves the pending arguments into `event`.
  void TakeArguments(TraceEvent* event);

  const Location location_;
  // The level in force for the location's file when the span opened.
  const LogLevel level_;
  const std::string name_;
  TraceArguments arguments_;  // not yet recorded
  const std::uint64_t id_;
  Tracer* const tracer_;
  const FieldEvent field_event_;  // UNKNOWN_FIELD_EVENT: none
  const Stopwatch wall_;
  bool cancelled_ = false;
  bool began_ = false;  // a BEGIN event was recorded
};

// The span of a task: tracer->StartTrace, or null (nothing recorded) when
// `tracer` is null.
std::shared_ptr<TraceImpl> CreateTaskTrace(Tracer* tracer,
                                           const Location& location,
                                           std::string name,
                                           TraceArguments arguments);

// Null-safe operations on a span handle.
void AddTraceArgs(const std::shared_ptr<TraceImpl>& trace,
                  TraceArguments arguments);
void SetTraceCancelled(const std::shared_ptr<TraceImpl>& trace, bool cancelled);
// Releases `*trace`; the span ends when its last handle goes.
void EndTrace(std::shared_ptr<TraceImpl>* trace);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TRACER_H_
