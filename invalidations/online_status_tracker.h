#ifndef PELKO_INVALIDATIONS_ONLINE_STATUS_TRACKER_H_
#define PELKO_INVALIDATIONS_ONLINE_STATUS_TRACKER_H_

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "client/base/alive_token.h"

namespace pelko {

// The push-notification manager's record of connectivity, and the work that
// waits for the network to come back:
//
//   tracker.OnNetworkStatusChange(network_delegate->IsOnline());
//   tracker.RunWhenOnline([this] { Reconnect(); });  // now, or once online
//
// Until the first state change the state is unknown, which counts as
// online. Single-threaded and lock-free: the host reports state changes on
// the thread that uses the tracker, and released work runs inside that
// report.
class OnlineStatusTracker {
 public:
  using Task = std::function<void()>;
  using Observer = std::function<void(bool online)>;

  OnlineStatusTracker() = default;
  OnlineStatusTracker(const OnlineStatusTracker&) = delete;
  OnlineStatusTracker& operator=(const OnlineStatusTracker&) = delete;

  // Discards the observers, then the waiting tasks, without running any.
  ~OnlineStatusTracker() = default;

  // Records the new state. Coming online runs every waiting task, in the
  // order they were queued; then every observer is told, whether or not the
  // state changed. An error raised by a task or an observer stops none of
  // the others: each one still runs, and the first error is raised again
  // once they all have. A task or an observer may destroy the tracker
  // with its owner: the tasks (or observers) already released still run,
  // and the tracker touches nothing of its own afterwards.
  void OnNetworkStatusChange(bool online);

  // True unless the last state change said offline.
  bool IsOnline() const { return state_ != State::kOffline; }

  // Runs `task` before returning, unless the machine is offline; then it
  // waits, behind the tasks queued before it, until the machine is online.
  void RunWhenOnline(Task task);

  // `observer` is told of every state change from now on.
  void AddObserver(Observer observer);

  // Discards every waiting task and observer without running them; the
  // state stays.
  void Clear();

 private:
  enum class State : std::int32_t { kUnknown = 0, kOffline = 1, kOnline = 2 };

  // Tells every observer of `online`; keeps the first error an observer
  // raises in `first_error` when that holds none yet.
  void NotifyObservers(bool online, std::exception_ptr& first_error);

  State state_ = State::kUnknown;
  // In queueing order.
  std::vector<Task> waiting_tasks_;
  std::vector<Observer> observers_;
  // Declared last: it expires before anything else is torn down.
  const AliveToken<OnlineStatusTracker> alive_{this};
};

}  // namespace pelko

#endif  // PELKO_INVALIDATIONS_ONLINE_STATUS_TRACKER_H_
