#ifndef PELKO_CLIENT_BASE_COM_THREAD_WIN_H_
#define PELKO_CLIENT_BASE_COM_THREAD_WIN_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "client/base/executor_thread.h"
#include "client/base/message_loop.h"
#include "client/base/tracer.h"

namespace pelko::fs {

// A thread for COM objects: a single-threaded apartment whose thread runs a
// message loop with the message pump until the loop quits.
//
//   ComThread com("shell", tracer);
//   com.loop()->PostTask(PELKO_HERE, [] { UseShellObjects(); });
//   com.Stop();
//
// Post apartment work to loop(), not to the thread's own executor: the
// loop's task occupies that for the thread's whole life.
class ComThread {
 public:
  // Starts the thread "<name>_COM", which enters the apartment and runs the
  // loop. When the loop cannot be created, logs it and leaves the thread
  // idle; loop() is then null.
  ComThread(const std::string& name, Tracer* tracer);
  // As above, with the loop made by the caller: null stands for a loop that
  // could not be created.
  ComThread(const std::string& name, Tracer* tracer,
            std::unique_ptr<MessageLoop> loop);
  ComThread(const ComThread&) = delete;
  ComThread& operator=(const ComThread&) = delete;
  // Stop, then the thread goes before the loop.
  ~ComThread();

  // Quits the loop and waits for the thread to end. Only the first call, or
  // the destructor, acts. Call from a thread other than the COM thread.
  void Stop();

  // The closure that the COM thread runs as its last act, after leaving the
  // apartment.
  void SetOnExit(std::function<void()> closure) {
    thread_->SetOnExit(std::move(closure));
  }

  // The loop to post apartment work to; null when it could not be created.
  const std::shared_ptr<MessageLoop>& loop() const { return loop_; }

 private:
  std::atomic<bool> stopped_{false};
  const std::shared_ptr<MessageLoop> loop_;
  const std::unique_ptr<ExecutorThread> thread_;
};

}  // namespace pelko::fs

#endif  // PELKO_CLIENT_BASE_COM_THREAD_WIN_H_
