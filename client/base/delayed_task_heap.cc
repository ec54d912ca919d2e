/*
 * Keeps DelayedTaskHeap's tasks in a vector arranged by std::push_heap and pop_heap with a
 * greater-than comparison, so front() is the earliest due. PopEarliest moves the front to the back
 * and removes it. Merge pushes the other heap's tasks one by one.
 */
#include "client/base/delayed_task_heap.h"

#include <algorithm>
#include <utility>

namespace pelko {
namespace {

// Orders the heap so that its front is the earliest due.
struct LaterDue {
  template <typename Task>
  bool operator()(const Task& a, const Task& b) const {
    // Greater-than turns the standard max-heap into a min-heap on due.
    return a.due > b.due;
  }
};

}  // namespace

void DelayedTaskHeap::Push(std::function<void()> task, TimePoint due) {
  tasks_.push_back({std::move(task), due});
  std::push_heap(tasks_.begin(), tasks_.end(), LaterDue());
}

std::function<void()> DelayedTaskHeap::PopEarliest() {
  std::pop_heap(tasks_.begin(), tasks_.end(), LaterDue());
  // pop_heap has just moved the earliest task to the back.
  std::function<void()> task = std::move(tasks_.back().closure);
  tasks_.pop_back();
  return task;
}

void DelayedTaskHeap::Merge(DelayedTaskHeap other) {
  // An empty target takes the other's vector whole, already in heap order.
  if (tasks_.empty()) {
    tasks_.swap(other.tasks_);
    return;
  }
  while (!other.empty()) {
    // The due is read before popping, since PopEarliest returns only the closure.
    const TimePoint due = other.earliest_due();
    Push(other.PopEarliest(), due);
  }
}

}  // namespace pelko
