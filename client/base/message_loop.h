#ifndef PELKO_CLIENT_BASE_MESSAGE_LOOP_H_
#define PELKO_CLIENT_BASE_MESSAGE_LOOP_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/task_executor.h"
#include "client/base/tracer.h"
#include "platform/win32/windows.h"

namespace pelko {

// An executor that runs on the thread calling Run: it runs posted tasks,
// immediate and delayed, and the callbacks of watched handles, and with a
// message pump also takes the thread's window messages (a COM apartment
// thread needs that). Other threads post with ScheduleWork and stop it with
// Quit.
//
//   std::unique_ptr<MessageLoop> loop = MessageLoop::Create(tracer);
//   loop->WatchHandle(event, MessageLoop::kWatchOneShot, [] { OnEvent(); });
//   loop->PostDelayedTask(absl::Seconds(1), PELKO_HERE, [&] { loop->Quit(); });
//   loop->Run();
//
// Tasks run exactly as handed to ScheduleWork: the posting functions of
// TaskExecutor wrap them; ScheduleWork itself does not.
class MessageLoop : public TaskExecutor {
 public:
  // Watch modes. 1 and 3 act as 0 and 2; any other value is persistent.
  static constexpr int kWatchPersistent = 0;
  static constexpr int kWatchOneShot = 2;

  // A loop that only waits, or one that also pumps the thread's messages
  // (a WM_QUIT among them quits it as Quit does). Null when the loop's wake
  // event cannot be created. `tracer` may be null.
  static std::unique_ptr<MessageLoop> Create(Tracer* tracer);
  static std::unique_ptr<MessageLoop> CreateWithMessagePump(Tracer* tracer);

  // Watches `handle` and returns the new watch's id, from 2 on. A
  // persistent watch's callback runs each time the handle is found
  // signalled (every iteration, for an event left set); a one-shot watch is
  // removed the first time and its callback runs once. Call on the loop's
  // thread, or on any before the first Run. More handles than a wait takes
  // (63 with the pump, 64 without, the loop's own included) make the next
  // wait fail, and Run returns. An invalid handle or an empty callback is
  // refused with an ERROR line and id 0.
  virtual std::int64_t WatchHandle(HANDLE handle, int mode,
                                   std::function<void()> callback) = 0;

  // Removes a watch; an unknown id only wakes the loop. Same thread rule.
  virtual void UnwatchHandle(std::int64_t id) = 0;

  // Runs until quit with no immediate task left (see SimpleMessageLoop).
  // Logs "Run called on MessageLoop that's already been Quit!" and returns
  // on a quit or disabled loop. Delayed tasks not yet due stay for a later
  // Run.
  virtual void Run() = 0;

  // Any thread: see SimpleMessageLoop.
  virtual void ResetQuit() = 0;
  virtual void Quit() = 0;
  virtual void Disable() = 0;
  virtual void Clear() = 0;

 protected:
  using TaskExecutor::TaskExecutor;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_MESSAGE_LOOP_H_
