/*
 * Tests DelayedTaskHeap by pushing closures that record their own due time, then draining the heap
 * and checking the recorded order.
 */
#include "client/base/delayed_task_heap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace pelko {
namespace {

using ::testing::ElementsAre;

class DelayedTaskHeapTest : public ::testing::Test {
 protected:
  void Push(DelayedTaskHeap* heap, TimePoint due) {
    // Each task appends its due to ran_, so the drain order becomes visible.
    heap->Push([this, due] { ran_.push_back(due); }, due);
  }
  // Runs every task in the order the heap gives them out.
  std::vector<TimePoint> Drain(DelayedTaskHeap* heap) {
    while (!heap->empty()) heap->PopEarliest()();
    return ran_;
  }

  std::vector<TimePoint> ran_;
};

TEST_F(DelayedTaskHeapTest, GivesTasksOutEarliestDueFirst) {
  DelayedTaskHeap heap;
  for (const TimePoint due :
       std::vector<TimePoint>{30, 10, TimePointMax(), 20, TimePointMin()}) {
    Push(&heap, due);
  }
  EXPECT_EQ(heap.size(), 5u);
  EXPECT_EQ(heap.earliest_due(), TimePointMin());
  EXPECT_THAT(Drain(&heap),
              ElementsAre(TimePointMin(), 10, 20, 30, TimePointMax()));
}

TEST_F(DelayedTaskHeapTest, MergesAnotherHeapIntoOrder) {
  DelayedTaskHeap heap, other, empty;
  Push(&heap, 20);
  Push(&other, 30);
  Push(&other, 10);
  heap.Merge(std::move(other));
  // empty holds no tasks, so Merge swaps in heap's vector instead of pushing each task.
  empty.Merge(std::move(heap));  // taken whole
  EXPECT_THAT(Drain(&empty), ElementsAre(10, 20, 30));
}

}  // namespace
}  // namespace pelko
