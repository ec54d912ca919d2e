#ifndef PELKO_CLIENT_BASE_DELAYED_TASK_HEAP_H_
#define PELKO_CLIENT_BASE_DELAYED_TASK_HEAP_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "client/base/steady_clock.h"

namespace pelko {

// The delayed tasks of an executor: a min-heap on the due time, so the
// earliest due comes out first. Tasks due at the same time come out in heap
// order, not necessarily in the order they went in.
class DelayedTaskHeap {
 public:
  bool empty() const { return tasks_.empty(); }
  std::size_t size() const { return tasks_.size(); }

  // The due time of the earliest task; the heap must not be empty.
  TimePoint earliest_due() const { return tasks_.front().due; }

  void Push(std::function<void()> task, TimePoint due);

  // Removes the earliest task and returns it; the heap must not be empty.
  std::function<void()> PopEarliest();

  // Moves every task of `other` into this heap, earliest first; takes
  // `other` whole when this heap is empty.
  void Merge(DelayedTaskHeap other);

  void swap(DelayedTaskHeap& other) { tasks_.swap(other.tasks_); }

 private:
  struct Task {
    std::function<void()> closure;
    TimePoint due;
  };

  std::vector<Task> tasks_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_DELAYED_TASK_HEAP_H_
