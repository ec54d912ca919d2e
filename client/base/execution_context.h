#ifndef PELKO_CLIENT_BASE_EXECUTION_CONTEXT_H_
#define PELKO_CLIENT_BASE_EXECUTION_CONTEXT_H_

#include <boost/context/detail/fcontext.hpp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "absl/base/config.h"
#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "client/base/execution_context_stack.h"
#include "client/base/location.h"
#include "client/base/yield_handle.h"

#ifdef ABSL_HAVE_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace pelko {

class ExecutionContextPool;
class ThreadChecker;

// A stackful coroutine: a function runs on a stack of its own, can suspend
// itself in the middle of its work (Yield) and is continued later (Resume) on
// the same thread. Each context carries string locals for the code running
// on it; log lines are tagged with the "log:subsystem" local.
//
// Contexts are made, reused and destroyed by an ExecutionContextPool and
// belong to its thread:
//
//   pool.Run(PELKO_HERE, [&](ExecutionContext* context) {
//     YieldHandle handle;
//     context->Yield(PELKO_HERE, &handle, [&] { StartRead(&handle); });
//     ...  // continues once the read's callback calls Resume(&handle)
//   });
//
// An exception that escapes the function ends its run: the context is reset
// and reused like any finished one, and the exception is thrown again from
// the Run or Resume that was running it.
class ExecutionContext {
 public:
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;

  // Interrupts a suspended run: continues it once with the interrupted flag
  // set, so that its Yield returns at once and the code unwinds. A run that
  // does not finish then is fatal. Exceptions that escape it are logged and
  // dropped.
  ~ExecutionContext();

  // Called by the code running on this context. Suspends the run and calls
  // `after_yield` (when set) once the context has been switched out; returns
  // when Resume(handle) continues it. When Resume(handle) came first, calls
  // `after_yield` at once and returns without suspending. While the context
  // is being interrupted, logs two ERROR lines and returns at once without
  // calling `after_yield`.
  void Yield(const Location& yield_location, YieldHandle* handle,
             std::function<void()> after_yield);

  // Called on the pool's thread, outside this context. Continues the run
  // suspended by Yield(handle) until it yields again or finishes; before
  // that Yield, only marks the handle. A handle from a run that has finished
  // is a fatal programming error: two ERROR lines, then the process ends.
  void Resume(YieldHandle* handle);

  // Replaces the closure run after the current run has finished and the
  // context is free again.
  void SetOnFinished(std::function<void()> closure);

  // Sets a local of the calling thread's current context when `key` is not
  // set yet (a set key keeps its value) and returns true. Without a current
  // context logs an ERROR line and returns false.
  static bool SetLocal(absl::string_view key, const std::string& value);

  // The value stored under `key` in the calling thread's current context, or
  // null when the thread runs no context or the key is absent. Never logs,
  // allocates or changes anything; the pointer stays valid until the local is
  // removed or the locals change.
  static const std::string* GetLocal(absl::string_view key);

  // The context that runs on the calling thread; null on the thread's own
  // stack.
  static ExecutionContext* Current();

  // Advances with every reset, so that a YieldHandle matches one run only.
  std::int64_t generation() const { return generation_; }

  // Where the context was last acquired: its creation or reuse location.
  const Location& location() const { return location_; }

 private:
  friend class ExecutionContextPool;

  explicit ExecutionContext(ExecutionContextPool* pool);

  // Select the parts of Yield and Resume: up to their switch, which runs on
  // every switch and is kept small, and their failures, out of line. The
  // parts share the public names, which their checks and log lines carry.
  struct UpToSwitch {};
  struct Failure {};

  // Yield up to its switch: true when the run is to be switched out.
  bool Yield(const Location& yield_location, YieldHandle* handle,
             std::function<void()>* after_yield, UpToSwitch);
  // Yield while interrupted: logs it.
  void Yield(const Location& yield_location, Failure);

  // Resume up to its switch, entered: the fcontext to switch to, or null
  // when nothing is to be continued.
  void* Resume(YieldHandle* handle, UpToSwitch);
  // Resume with a handle of a finished run: logs it and ends the process.
  [[noreturn]] void Resume(Failure);

  // Runs `function` on this context until it yields or finishes.
  void Start(std::function<void()> function);

  // Entry point of a fresh stack.
  static void RunInternal(boost::context::detail::transfer_t transfer);

  // Runs the function of a run, catching what escapes it.
  void RunFunction(std::function<void()> function);

  // A switch from the calling stack into the context and back, once the
  // context yields or ends: EnterSwitch, the jump, then ReturnFromSwitch or
  // LeaveSwitch with the fcontext where the run continues.
  void EnterSwitch();
  void ReturnFromSwitch(void* self);
  // ReturnFromSwitch, then OnContextLeft, then rethrows what escaped the
  // function.
  void LeaveSwitch(void* self);

  // After every switch back: frees a finished context or runs the
  // after-yield closure, each out of line, so that the common switch back (a
  // yield with no closure) stays cheap.
  void OnContextLeft();
  // Resets a finished context and hands it back to the pool, then runs the
  // on-finished closure.
  void ReturnToPool();
  // Runs the after-yield closure and drops it.
  void RunAfterYield();

  // Makes the context fresh for reuse.
  void Reset();

  // Tell AddressSanitizer of every stack switch, so that it checks and
  // unwinds the stack that really runs; empty in other builds. The caller's
  // side: SwitchingIn before the jump into the context, SwitchedBack once it
  // returns. The context's side: SwitchedIn on arrival, SwitchingOut before a
  // yield, Finishing before the last jump out of a finished run.
  void SwitchingIn();
  void SwitchedBack();
  void SwitchedIn();
  void SwitchingOut();
  void Finishing();

  const ExecutionContextStack stack_;
  ExecutionContextPool* const pool_;
  const ThreadChecker& checker_;  // the pool's
  Location location_{};
  void* resumer_ = nullptr;  // fcontext to switch to when suspending or ending
  void* self_ = nullptr;     // fcontext where a suspended run continues
  std::function<void()> on_finished_;
  std::function<void()> after_yield_;
  std::int64_t generation_ = 1;
  absl::flat_hash_map<std::string, std::string> locals_;
  ExecutionContext* previous_ = nullptr;  // the thread's context before us
  std::exception_ptr escaped_;  // thrown out of the function, not yet rethrown
  bool finished_ = false;
  bool started_ = false;
  bool interrupted_ = false;
#ifdef ABSL_HAVE_ADDRESS_SANITIZER
  void* caller_fake_stack_ = nullptr;
  void* fake_stack_ = nullptr;
  const void* caller_stack_bottom_ = nullptr;
  std::size_t caller_stack_size_ = 0;
#endif
};

// Yield and Resume switch in the caller's own frame. A return made right
// after a switch is mispredicted, since the processor predicted it on the
// other stack: a switch inside an out-of-line call would pay one such return
// on each side of every round trip.

inline void ExecutionContext::Yield(const Location& yield_location,
                                    YieldHandle* handle,
                                    std::function<void()> after_yield) {
  if (!Yield(yield_location, handle, &after_yield, UpToSwitch())) return;
  SwitchingOut();
  resumer_ = boost::context::detail::jump_fcontext(resumer_, nullptr).fctx;
  SwitchedIn();
}

inline void ExecutionContext::Resume(YieldHandle* handle) {
  void* const target = Resume(handle, UpToSwitch());
  if (target == nullptr) return;
  LeaveSwitch(boost::context::detail::jump_fcontext(target, nullptr).fctx);
}

#ifdef ABSL_HAVE_ADDRESS_SANITIZER
inline void ExecutionContext::SwitchingIn() {
  __sanitizer_start_switch_fiber(&caller_fake_stack_, stack_.bottom(),
                                 stack_.size());
}
inline void ExecutionContext::SwitchedBack() {
  __sanitizer_finish_switch_fiber(caller_fake_stack_, nullptr, nullptr);
}
inline void ExecutionContext::SwitchedIn() {
  __sanitizer_finish_switch_fiber(fake_stack_, &caller_stack_bottom_,
                                  &caller_stack_size_);
}
inline void ExecutionContext::SwitchingOut() {
  __sanitizer_start_switch_fiber(&fake_stack_, caller_stack_bottom_,
                                 caller_stack_size_);
}
inline void ExecutionContext::Finishing() {
  // The run's frames are abandoned: its fake stack goes with them.
  fake_stack_ = nullptr;
  __sanitizer_start_switch_fiber(nullptr, caller_stack_bottom_,
                                 caller_stack_size_);
}
#else
inline void ExecutionContext::SwitchingIn() {}
inline void ExecutionContext::SwitchedBack() {}
inline void ExecutionContext::SwitchedIn() {}
inline void ExecutionContext::SwitchingOut() {}
inline void ExecutionContext::Finishing() {}
#endif

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_EXECUTION_CONTEXT_H_
