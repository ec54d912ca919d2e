// Posting a million tasks from one thread to a message loop running on
// another, against posting them to a runtime thread's executor. Both run
// every task wrapped, as the executor contract's PostTask makes it.

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "absl/synchronization/notification.h"
#include "client/base/executor_thread.h"
#include "client/base/location.h"
#include "client/base/message_loop.h"

namespace pelko {
namespace {

constexpr int kTasks = 1000000;

// Posts kTasks counting tasks and one that signals, then waits for it.
template <typename Target>
void PostAndWait(Target& target) {
  int ran = 0;  // touched on the target's thread only
  for (int i = 0; i < kTasks; ++i) {
    target.PostTask(PELKO_HERE, [&ran] { ++ran; });
  }
  absl::Notification done;
  target.PostTask(PELKO_HERE, [&done] { done.Notify(); });
  done.WaitForNotification();
  benchmark::DoNotOptimize(ran);
}

void BM_PostToMessageLoop(benchmark::State& state) {
  const std::unique_ptr<MessageLoop> loop =
      state.range(0) != 0 ? MessageLoop::CreateWithMessagePump(nullptr)
                          : MessageLoop::Create(nullptr);
  std::thread loop_thread([&loop] { loop->Run(); });
  for (auto _ : state) PostAndWait(*loop);
  loop->Quit();
  loop_thread.join();
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_PostToMessageLoop)
    ->ArgName("pump")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Baseline: the runtime thread's own executor.
void BM_PostToExecutorThread(benchmark::State& state) {
  ExecutorThread thread("bench", nullptr);
  for (auto _ : state) PostAndWait(thread);
  thread.Stop();
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_PostToExecutorThread)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pelko
