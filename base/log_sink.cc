#include "base/log_sink.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "base/log_delivery.h"
#include "base/log_message.h"

namespace base {
namespace {

using SinkList = std::vector<LogSink*>;

// The registered sinks. The list is replaced, never changed in place, so a
// delivery works on the list it found while sinks come and go. Every
// delivery to the registered sinks holds `in_flight` shared; a removal waits
// for it exclusively, so a removed sink is not called after RemoveLogSink
// returns. The mutexes live for the whole process: a thread may still log
// during exit.
class SinkRegistry {
 public:
  static SinkRegistry& Get() {
    static SinkRegistry* const registry = new SinkRegistry;
    return *registry;
  }

  std::shared_ptr<const SinkList> Current() {
    absl::MutexLock lock(&list_mu_);
    return sinks_;
  }

  void Add(LogSink* sink) {
    absl::MutexLock lock(&list_mu_);
    auto sinks = sinks_ ? std::make_shared<SinkList>(*sinks_)
                        : std::make_shared<SinkList>();
    sinks->push_back(sink);
    sinks_ = std::move(sinks);
  }

  void Remove(LogSink* sink) {
    {
      absl::MutexLock lock(&list_mu_);
      if (!sinks_) return;
      auto sinks = std::make_shared<SinkList>(*sinks_);
      auto found = std::find(sinks->begin(), sinks->end(), sink);
      if (found == sinks->end()) return;
      sinks->erase(found);
      sinks_ = std::move(sinks);
    }
    // A sink removing one from inside a delivery cannot wait for its own
    // delivery; that one checks the current list before each call.
    if (!internal::ThreadIsDelivering()) {
      in_flight_.WriterLock();
      in_flight_.WriterUnlock();
    }
  }

  // Whether `sink` of list `seen` is still registered.
  bool StillRegistered(const std::shared_ptr<const SinkList>& seen,
                       LogSink* sink) {
    std::shared_ptr<const SinkList> current = Current();
    if (current == seen) return true;
    return current &&
           std::find(current->begin(), current->end(), sink) != current->end();
  }

  absl::Mutex& in_flight() { return in_flight_; }
  absl::Mutex& delivery() { return delivery_; }

 private:
  SinkRegistry() = default;

  absl::Mutex list_mu_;
  std::shared_ptr<const SinkList> sinks_ ABSL_GUARDED_BY(list_mu_);
  absl::Mutex in_flight_;
  absl::Mutex delivery_;
};

thread_local bool thread_is_delivering = false;

}  // namespace

void AddLogSink(LogSink* sink) { SinkRegistry::Get().Add(sink); }

void RemoveLogSink(LogSink* sink) { SinkRegistry::Get().Remove(sink); }

namespace internal {

bool ThreadIsDelivering() { return thread_is_delivering; }

void SetThreadIsDelivering(bool delivering) {
  thread_is_delivering = delivering;
}

void DeliverToSinks(const LogMessageData& message) {
  SinkRegistry& registry = SinkRegistry::Get();
  const bool to_registered = !message.extra_sinks_only;
  if (to_registered) registry.in_flight().ReaderLock();
  const std::shared_ptr<const SinkList> sinks =
      to_registered ? registry.Current() : nullptr;
  const bool any_registered = sinks && !sinks->empty();
  if (message.extra_sinks.empty() && !any_registered) {
    if (to_registered) registry.in_flight().ReaderUnlock();
    return;
  }
  {
    absl::MutexLock lock(&registry.delivery());
    for (LogSink* sink : message.extra_sinks) sink->Send(message);
    if (any_registered) {
      for (LogSink* sink : *sinks) {
        if (registry.StillRegistered(sinks, sink)) sink->Send(message);
      }
    }
  }
  for (LogSink* sink : message.extra_sinks) sink->AwaitSent();
  if (any_registered) {
    for (LogSink* sink : *sinks) {
      if (registry.StillRegistered(sinks, sink)) sink->AwaitSent();
    }
  }
  if (to_registered) registry.in_flight().ReaderUnlock();
}

}  // namespace internal
}  // namespace base
