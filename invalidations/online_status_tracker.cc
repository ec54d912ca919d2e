#include "invalidations/online_status_tracker.h"

#include <exception>
#include <iterator>
#include <utility>
#include <vector>

namespace pelko {
namespace {

// Calls `function`. An error it raises is kept in `first_error` when that
// holds none yet, and dropped otherwise, so that the caller can go on.
template <typename Function>
void CallKeepingFirstError(const Function& function,
                           std::exception_ptr& first_error) {
  try {
    function();
  } catch (...) {
    if (!first_error) first_error = std::current_exception();
  }
}

}  // namespace

void OnlineStatusTracker::OnNetworkStatusChange(bool online) {
  state_ = online ? State::kOnline : State::kOffline;
  std::exception_ptr first_error;
  const AliveWatch alive = alive_.watch();
  if (online) {
    // Moved out first: a task queued while these run (the machine went
    // offline again meanwhile) waits for the next change.
    const std::vector<Task> tasks = std::exchange(waiting_tasks_, {});
    for (const Task& task : tasks) CallKeepingFirstError(task, first_error);
  }
  // A task may have destroyed the tracker with its owner: nobody is left to
  // tell.
  if (!alive.expired()) NotifyObservers(online, first_error);
  if (first_error) std::rethrow_exception(first_error);
}

void OnlineStatusTracker::NotifyObservers(bool online,
                                          std::exception_ptr& first_error) {
  std::vector<Observer> observers = std::exchange(observers_, {});
  const AliveWatch alive = alive_.watch();
  for (const Observer& observer : observers) {
    CallKeepingFirstError([&] { observer(online); }, first_error);
  }
  if (alive.expired()) return;
  // Observers added while these were told come first.
  observers_.insert(observers_.end(),
                    std::make_move_iterator(observers.begin()),
                    std::make_move_iterator(observers.end()));
}

void OnlineStatusTracker::RunWhenOnline(Task task) {
  if (IsOnline()) {
    task();
    return;
  }
  waiting_tasks_.push_back(std::move(task));
}

void OnlineStatusTracker::AddObserver(Observer observer) {
  observers_.push_back(std::move(observer));
}

void OnlineStatusTracker::Clear() {
  waiting_tasks_.clear();
  observers_.clear();
}

}  // namespace pelko
