#ifndef PELKO_CLIENT_BASE_TESTING_RECORDED_EVENTS_H_
#define PELKO_CLIENT_BASE_TESTING_RECORDED_EVENTS_H_

// For tests: what tasks did, in order, as named events. Tasks may add from
// any thread; the test reads them back on its own.
//
//   RecordedEvents events;
//   thread.PostTask(PELKO_HERE, events.Adder("ran"));
//   ...
//   EXPECT_THAT(events.Get(), ElementsAre("ran"));

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

namespace pelko {

class RecordedEvents {
 public:
  void Add(std::string event) {
    absl::MutexLock lock(&mutex_);
    events_.push_back(std::move(event));
  }

  // A task that adds `event`; this object must outlive it.
  std::function<void()> Adder(std::string event) {
    return [this, event = std::move(event)] { Add(event); };
  }

  // The events so far, oldest first.
  std::vector<std::string> Get() const {
    absl::MutexLock lock(&mutex_);
    return events_;
  }

 private:
  mutable absl::Mutex mutex_;
  std::vector<std::string> events_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TESTING_RECORDED_EVENTS_H_
