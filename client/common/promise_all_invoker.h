#ifndef PELKO_CLIENT_COMMON_PROMISE_ALL_INVOKER_H_
#define PELKO_CLIENT_COMMON_PROMISE_ALL_INVOKER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pelko::internal {

// Joins the results of several asynchronous steps into one completion. Each
// step gets a promise, a function taking its result; the completion gets
// the list of results, one slot per promise in the order the promises were
// made, once every promise has been called and the completion is attached.
//
//   auto join = std::make_shared<PromiseAllInvoker<bool>>();
//   StartStep(join->MakePromise());
//   StartStep(join->MakePromise());
//   join->AttachCompletion([](std::vector<bool> results) { ... });
//
// The join counts calls, not promises: a promise called twice counts twice.
// Each promise shares ownership of the join, so the join lives as long as
// any of its promises. Used by one thread at a time.
template <typename T>
class PromiseAllInvoker
    : public std::enable_shared_from_this<PromiseAllInvoker<T>> {
 public:
  using Promise = std::function<void(T)>;
  using Completion = std::function<void(std::vector<T>)>;

  PromiseAllInvoker() = default;
  PromiseAllInvoker(const PromiseAllInvoker&) = delete;
  PromiseAllInvoker& operator=(const PromiseAllInvoker&) = delete;

  // A promise for the next slot. Throws std::bad_weak_ptr, and changes
  // nothing, when the join is not held by a std::shared_ptr.
  Promise MakePromise() {
    std::shared_ptr<PromiseAllInvoker> self = this->shared_from_this();
    const std::size_t index = promises_made_++;
    return [self = std::move(self), index](T value) {
      self->Resolve(index, std::move(value));
    };
  }

  // Stores `completion`; runs it now when every promise made so far has
  // already been called.
  void AttachCompletion(Completion completion) {
    completion_ = std::move(completion);
    if (results_.size() < promises_made_) results_.resize(promises_made_);
    CompleteIfDone();
  }

 private:
  void Resolve(std::size_t index, T value) {
    ++results_received_;
    if (results_.size() <= index) results_.resize(index + 1);
    results_[index] = std::move(value);
    CompleteIfDone();
  }

  // Runs the completion once, when the counts agree; a later call finds no
  // completion and does nothing.
  void CompleteIfDone() {
    if (results_received_ != promises_made_ || !completion_) return;
    Completion completion = std::exchange(completion_, nullptr);
    std::vector<T> results = std::exchange(results_, {});
    completion(std::move(results));
  }

  std::size_t promises_made_ = 0;
  std::size_t results_received_ = 0;
  std::vector<T> results_;
  Completion completion_;
};

}  // namespace pelko::internal

#endif  // PELKO_CLIENT_COMMON_PROMISE_ALL_INVOKER_H_
