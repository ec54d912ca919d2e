/*
 * Creates counting barrier closures and reports fatally when a one-shot callback is asked to
 * repeat.
 */
#include "base/callback.h"

#include "base/logging.h"

namespace {

constexpr char kFile[] = "base/callback";

}  // namespace

Closure* NewBarrierClosure(int count, Closure* done) {
  if (count <= 0) {
    done->Run();
    return nullptr;
  }
  return new base::internal::BarrierClosure(count, done);
}

void NotRepeatableFailure(const char* kind) {
  BASE_LOG(kFile, FATAL) << "A " << kind
                         << " made with NewCallback() is not a repeatable "
                            "callback!";
}

namespace base::internal {

void BarrierClosure::CheckIsRepeatable() const {
  BASE_LOG(kFile, FATAL) << "BarrierClosure is not a repeatable callback!";
}

void BarrierClosure::Run() {
  // fetch_sub returns the old count, so only the call that takes it to zero goes on.
  if (remaining_.fetch_sub(1) - 1 != 0) return;
  // done_ is read first since deleting this destroys it.
  Closure* const done = done_;
  delete this;
  done->Run();
}

}  // namespace base::internal
