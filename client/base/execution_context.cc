/*
 * Runs a function on a context's own stack using boost fcontext jumps, and moves control between
 * the pool's thread and that stack. Start makes a fresh fcontext and jumps into RunInternal. A run
 * goes back to its caller by jumping to resumer_, and a suspended run is continued by jumping to
 * self_. Each jump is bracketed by EnterSwitch and ReturnFromSwitch, which keep current_context on
 * the running context and restore the outer one afterwards. After a switch back, LeaveSwitch hands
 * a finished context to the pool or runs the after-yield closure, then rethrows any exception
 * caught on the context's stack.
 */
#include "client/base/execution_context.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <utility>

#include "absl/base/attributes.h"
#include "client/base/execution_context_pool.h"
#include "client/base/logging.h"
#include "client/base/thread_checker.h"

namespace pelko {
namespace {

using boost::context::detail::jump_fcontext;
using boost::context::detail::make_fcontext;
using boost::context::detail::transfer_t;

// Each thread has its own copy, so SetLocal and GetLocal only ever see the calling thread's
// running context.
thread_local ExecutionContext* current_context = nullptr;

// What Start hands to the entry point of a fresh stack.
struct StartRecord {
  // Points at Start's by-value parameter, which lives only in Start's frame. RunInternal moves the
  // function out before it can first switch back.
  std::function<void()>* function;
  ExecutionContext* context;
};

// The text of an exception that escaped a run, for the log.
std::string Describe(const std::exception_ptr& exception) {
  // Rethrowing is the only way to reach the stored exception's type: a std::exception gives its
  // what() text, anything else gives a fixed phrase.
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace

// checker_ binds to the pool's checker, so the pool must outlive the context. The pool owns its
// contexts and destroys them in Shutdown.
ExecutionContext::ExecutionContext(ExecutionContextPool* pool)
    : pool_(pool), checker_(pool->checker_) {}

// Saves whatever context is current on this thread so ReturnFromSwitch can restore it. self_ is
// cleared because the run is no longer parked there.
inline void ExecutionContext::EnterSwitch() {
  previous_ = std::exchange(current_context, this);
  self_ = nullptr;
  SwitchingIn();
}

// `self` is the fcontext returned by the jump back: where the run continues if it yielded. For a
// nested run, the restored context is the one that switched in, not the one that created it.
inline void ExecutionContext::ReturnFromSwitch(void* self) {
  SwitchedBack();
  self_ = self;
  current_context = std::exchange(previous_, nullptr);
}

// An unstarted or finished context has no frames to unwind. Otherwise the destructor jumps into
// the suspended run once with interrupted_ set, so its Yield returns and the code unwinds to
// RunInternal. ReturnFromSwitch is used instead of LeaveSwitch, so nothing is rethrown from the
// destructor and OnContextLeft never hands this context back to the pool.
ExecutionContext::~ExecutionContext() {
  if (!started_ || finished_) return;
  interrupted_ = true;
  void* const target = self_;
  EnterSwitch();
  ReturnFromSwitch(jump_fcontext(target, nullptr).fctx);
  if (escaped_ != nullptr) {
    PELKO_LOG(ERROR) << "Dropping an exception that escaped an interrupted "
                        "execution context: "
                     << Describe(std::exchange(escaped_, nullptr))
                     << ", creation/reuse location: " << location_.ToString();
  }
  if (!finished_) {
    PELKO_LOG(ERROR) << "Context did not unwind when interrupted. This is "
                        "caused when Status::INTERRUPTED is swallowed by code "
                        "running on the ExecutionContext stack.";
    PELKO_LOG(ERROR) << "Execution context creation/reuse location: "
                     << location_.ToString();
    std::abort();
  }
}

void ExecutionContext::Start(std::function<void()> function) {
  started_ = true;
  // An earlier run abandoned its frames on this stack, poisoned for
  // AddressSanitizer builds.
  ASAN_UNPOISON_MEMORY_REGION(stack_.bottom(), stack_.size());
  // The stack grows down, so make_fcontext takes its highest address. The first jump to the new
  // fcontext lands in RunInternal.
  void* const fresh = make_fcontext(stack_.top(), stack_.size(),
                                    &ExecutionContext::RunInternal);
  StartRecord record{&function, this};
  EnterSwitch();
  // Comes back here when the run first yields or finishes. LeaveSwitch then rethrows anything that
  // escaped, which is how Run rethrows.
  LeaveSwitch(jump_fcontext(fresh, &record).fctx);
}

// Never returns: the last jump to resumer_ leaves this stack for good. transfer.fctx is Start's
// fcontext, which Yield and the final jump switch back to.
void ExecutionContext::RunInternal(transfer_t transfer) {
  const auto* const record = static_cast<const StartRecord*>(transfer.data);
  ExecutionContext* const context = record->context;
  context->SwitchedIn();
  context->resumer_ = transfer.fctx;
  context->RunFunction(std::move(*record->function));
  // Nothing on this stack needs destroying: it is abandoned here and reused
  // by the next Start.
  context->finished_ = true;
  context->Finishing();
  // finished_, set before this jump, tells OnContextLeft to return the context to the pool and
  // tells the destructor that the run unwound.
  jump_fcontext(context->resumer_, nullptr);
}

// Taking the function by value keeps it in this frame, so its captures are destroyed when
// RunFunction returns, before the context is handed back.
void ExecutionContext::RunFunction(std::function<void()> function) {
  try {
    function();
  } catch (...) {
    // Unwinding past the entry point would leave the stack; the exception
    // goes on from the Start or Resume that switched in.
    escaped_ = std::current_exception();
  }
  // Checked after each run, including one that threw.
  checker_.AssertCalledOnConstructionThread(PELKO_HERE);
}

// The interruption check comes first, so after_yield is never called while unwinding. The closure
// is parked in after_yield_ for OnContextLeft to call on the outer stack. The handle takes the
// current generation, so a Resume after this run is reset can be recognised.
bool ExecutionContext::Yield(const Location& yield_location,
                             YieldHandle* handle,
                             std::function<void()>* after_yield, UpToSwitch) {
  checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  if (interrupted_) {
    Yield(yield_location, Failure());
    return false;
  }
  handle->yielded = true;
  if (handle->resumed) {
    if (*after_yield) (*after_yield)();
    return false;
  }
  // `after_yield_` is empty here: OnContextLeft took the last one.
  after_yield_.swap(*after_yield);
  handle->generation = generation_;
  return true;
}

// A Resume before the Yield only sets `resumed`, which makes that Yield return at once. Example: a
// run yields with generation 1 and finishes; Reset raises generation_ to 2; a later Resume sees 1
// != 2 and aborts.
void* ExecutionContext::Resume(YieldHandle* handle, UpToSwitch) {
  checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  handle->resumed = true;
  if (!handle->yielded) return nullptr;
  if (handle->generation != generation_) Resume(Failure());
  // Read before EnterSwitch, which clears self_.
  void* const target = self_;
  EnterSwitch();
  return target;
}

// Only logs. Yield then returns false, so the interrupted code keeps unwinding.
ABSL_ATTRIBUTE_NOINLINE ABSL_ATTRIBUTE_COLD void ExecutionContext::Yield(
    const Location& yield_location, Failure) {
  PELKO_LOG(ERROR) << "Trying to yield while interrupted, execution context "
                      "creation/reuse location: "
                   << location_.ToString();
  PELKO_LOG(ERROR) << "Yield location: " << yield_location.ToString();
}

ABSL_ATTRIBUTE_NOINLINE ABSL_ATTRIBUTE_COLD void ExecutionContext::Resume(
    Failure) {
  PELKO_LOG(ERROR) << "Trying to resume an invalid run function that has "
                      "already completed. Perhaps a callback containing the "
                      "resume call is being invoked multiple times.";
  PELKO_LOG(ERROR) << "Execution context creation/reuse location: "
                   << location_.ToString();
  std::abort();
}

void ExecutionContext::LeaveSwitch(void* self) {
  ReturnFromSwitch(self);
  // Tested first: taking the pointer out costs calls into the runtime.
  if (escaped_ == nullptr) {
    OnContextLeft();
    return;
  }
  // Taken out before OnContextLeft, because that call can run on_finished, which may start a new
  // run on this same context.
  const std::exception_ptr escaped = std::exchange(escaped_, nullptr);
  OnContextLeft();
  std::rethrow_exception(escaped);
}

// After a yield, the closure passed to Yield runs here, on the outer stack, so it may call Resume,
// which the run's own stack could not do.
void ExecutionContext::OnContextLeft() {
  checker_.AssertCalledOnConstructionThread(PELKO_HERE);
  if (finished_) {
    ReturnToPool();
  } else if (after_yield_) {
    RunAfterYield();
  }
}

// on_finished_ is moved out before Reset clears it, and is called only after Release. A Run
// started by the closure can therefore take this same context.
ABSL_ATTRIBUTE_NOINLINE void ExecutionContext::ReturnToPool() {
  std::function<void()> on_finished = std::move(on_finished_);
  Reset();
  pool_->Release(this);
  if (on_finished) on_finished();
}

ABSL_ATTRIBUTE_NOINLINE void ExecutionContext::RunAfterYield() {
  // Emptied before the call, so a closure that resumes the run, which then yields again, can store
  // its next closure.
  std::exchange(after_yield_, nullptr)();
}

void ExecutionContext::Reset() {
  finished_ = false;
  started_ = false;
  resumer_ = nullptr;
  self_ = nullptr;
  after_yield_ = nullptr;
  on_finished_ = nullptr;
  // Makes YieldHandles from the finished run stale for the generation check in Resume.
  ++generation_;
  interrupted_ = false;
  locals_.clear();
  previous_ = nullptr;
}

void ExecutionContext::SetOnFinished(std::function<void()> closure) {
  on_finished_ = std::move(closure);
}

bool ExecutionContext::SetLocal(absl::string_view key,
                                const std::string& value) {
  if (current_context == nullptr) {
    PELKO_LOG(ERROR) << "Couldn't set " << key << " to " << value
                     << " because there is no ExecutionContext";
    return false;
  }
  // try_emplace keeps a value already there: setting "log:subsystem" to "sync" and then "other"
  // leaves "sync".
  current_context->locals_.try_emplace(key, value);
  return true;
}

const std::string* ExecutionContext::GetLocal(absl::string_view key) {
  if (current_context == nullptr) return nullptr;
  const auto found = current_context->locals_.find(key);
  // Points into the flat_hash_map, whose values may move when it rehashes. The pointer is only
  // good until the locals change.
  return found == current_context->locals_.end() ? nullptr : &found->second;
}

ExecutionContext* ExecutionContext::Current() { return current_context; }

}  // namespace pelko
