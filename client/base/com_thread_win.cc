/*
 * Builds ComThread by starting an ExecutorThread and posting it one task. That task enters a
 * single-threaded apartment, runs the message loop until it quits, then leaves the apartment. Stop
 * quits the loop, which lets that task return, and then stops the thread.
 */
#include "client/base/com_thread_win.h"

#include <utility>

#include "client/base/logging.h"
#include "platform/win32/windows.h"

namespace pelko::fs {

ComThread::ComThread(const std::string& name, Tracer* tracer)
    : ComThread(name, tracer, MessageLoop::CreateWithMessagePump(tracer)) {}

ComThread::ComThread(const std::string& name, Tracer* tracer,
                     std::unique_ptr<MessageLoop> loop)
    : loop_(std::move(loop)),
      thread_(std::make_unique<ExecutorThread>(name + "_COM", tracer)) {
  if (loop_ == nullptr) {
    PELKO_LOG(ERROR) << "Can't create the message loop of " << thread_->name()
                     << "; the thread stays idle";
    return;
  }
  // The task captures the shared loop by value, so the loop stays alive while Run is on the
  // thread's stack.
  thread_->PostTask(PELKO_HERE, [loop = loop_] {
    // The result is not examined: the loop runs either way.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    loop->Run();
    CoUninitialize();
  });
}

ComThread::~ComThread() { Stop(); }

void ComThread::Stop() {
  // exchange lets only the first caller proceed, so the destructor does nothing after an explicit
  // Stop.
  if (stopped_.exchange(true)) return;
  if (loop_ != nullptr) loop_->Quit();
  thread_->Stop();
}

}  // namespace pelko::fs
