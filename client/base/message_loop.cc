/*
 * Adapts SimpleMessageLoop to the MessageLoop interface. Each override forwards to the wrapped
 * loop, and the two factories differ only in whether that loop pumps the thread's messages. A loop
 * is handed out only after its Init succeeds.
 */
#include "client/base/message_loop.h"

#include <utility>

#include "client/base/simple_message_loop.h"

namespace pelko {
namespace {

class MessageLoopImpl final : public MessageLoop {
 public:
  MessageLoopImpl(Tracer* tracer, bool pump_messages)
      : MessageLoop(tracer), loop_(pump_messages) {}

  bool Init() { return loop_.Init(); }

  // The location is accepted for the interface and dropped. The closure is passed on unwrapped, so
  // tasks given to ScheduleWork run exactly as handed in.
  void ScheduleWork(absl::Duration delay, const Location& /*location*/,
                    std::function<void()> closure) override {
    loop_.ScheduleWork(delay, std::move(closure));
  }
  ExecutionContextPool* GetExecutionContextPool() override {
    return loop_.execution_context_pool();
  }
  std::int64_t WatchHandle(HANDLE handle, int mode,
                           std::function<void()> callback) override {
    return loop_.WatchHandle(handle, mode, std::move(callback));
  }
  void UnwatchHandle(std::int64_t id) override { loop_.UnwatchHandle(id); }
  void Run() override { loop_.Run(); }
  void ResetQuit() override { loop_.ResetQuit(); }
  void Quit() override { loop_.Quit(); }
  void Disable() override { loop_.Disable(); }
  void Clear() override { loop_.Clear(); }

 private:
  SimpleMessageLoop loop_;
};

std::unique_ptr<MessageLoop> CreateLoop(Tracer* tracer, bool pump_messages) {
  auto loop = std::make_unique<MessageLoopImpl>(tracer, pump_messages);
  // A failed Init yields null rather than a loop whose setup went wrong. The header ties this to
  // the wake event not being created.
  if (!loop->Init()) return nullptr;
  return loop;
}

}  // namespace

std::unique_ptr<MessageLoop> MessageLoop::Create(Tracer* tracer) {
  return CreateLoop(tracer, /*pump_messages=*/false);
}

std::unique_ptr<MessageLoop> MessageLoop::CreateWithMessagePump(
    Tracer* tracer) {
  return CreateLoop(tracer, /*pump_messages=*/true);
}

}  // namespace pelko
