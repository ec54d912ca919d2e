#ifndef PELKO_BASE_CALLBACK_H_
#define PELKO_BASE_CALLBACK_H_

// A deferred call without arguments or result. Closures delete themselves
// when they have run, unless they are repeatable.

#include "base/trace_context.h"

class Closure {
 public:
  Closure() = default;
  Closure(const Closure&) = delete;
  Closure& operator=(const Closure&) = delete;
  virtual ~Closure() = default;

  virtual bool IsRepeatable() const { return false; }
  // Returns for a repeatable closure; a one-shot closure ends the process.
  virtual void CheckIsRepeatable() const {}
  virtual void Run() = 0;
  virtual void ExtraHook() {}
};

// Runs `done` once Run has been called `count` times (from any threads);
// the call that completes the count deletes the barrier and then runs
// `done`. For a count of 0 or less, runs `done` at once and returns null.
Closure* NewBarrierClosure(int count, Closure* done);

// Ends the process: "A <kind> made with NewCallback() is not a repeatable
// callback!", for the repeatability check of one-shot callbacks.
[[noreturn]] void NotRepeatableFailure(const char* kind);

namespace base::internal {

class BarrierClosure : public Closure {
 public:
  BarrierClosure(int count, Closure* done) : done_(done), remaining_(count) {}

  // "BarrierClosure is not a repeatable callback!", fatally.
  void CheckIsRepeatable() const override;
  void Run() override;

 private:
  base::TraceContext trace_context_;
  Closure* const done_;  // not owned before it runs
  std::atomic<int> remaining_;
};

}  // namespace base::internal

#endif  // PELKO_BASE_CALLBACK_H_
