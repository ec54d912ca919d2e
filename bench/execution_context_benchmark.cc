// A context switch: Yield and Resume of an execution context, against the
// bare fcontext jumps they are built on.

#include <benchmark/benchmark.h>

#include <boost/context/detail/fcontext.hpp>
#include <vector>

#include "client/base/execution_context.h"
#include "client/base/execution_context_pool.h"
#include "client/base/yield_handle.h"

namespace pelko {
namespace {

using boost::context::detail::fcontext_t;
using boost::context::detail::jump_fcontext;
using boost::context::detail::make_fcontext;
using boost::context::detail::transfer_t;

// One iteration: Resume switches in, the context yields again and switches
// back.
void BM_YieldResumeRoundTrip(benchmark::State& state) {
  ExecutionContextPool pool;
  ExecutionContext* context = nullptr;
  YieldHandle* pending = nullptr;
  bool stop = false;
  pool.Run(PELKO_HERE, [&](ExecutionContext* running) {
    context = running;
    while (!stop) {
      YieldHandle handle;
      pending = &handle;
      running->Yield(PELKO_HERE, &handle, nullptr);
    }
  });
  for (auto _ : state) context->Resume(pending);
  stop = true;
  context->Resume(pending);
}
BENCHMARK(BM_YieldResumeRoundTrip);

void Bounce(transfer_t transfer) {
  for (;;) transfer = jump_fcontext(transfer.fctx, nullptr);
}

// Baseline: two jumps between the thread's stack and a bare fcontext.
void BM_RawFcontextRoundTrip(benchmark::State& state) {
  std::vector<char> stack(64 * 1024);
  fcontext_t context =
      make_fcontext(stack.data() + stack.size(), stack.size(), &Bounce);
  for (auto _ : state) context = jump_fcontext(context, nullptr).fctx;
}
BENCHMARK(BM_RawFcontextRoundTrip);

}  // namespace
}  // namespace pelko
