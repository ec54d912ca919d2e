#include "client/base/function_invoker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "client/base/task_executor.h"

namespace {

// Allocations of the thread while counting; -1 while not counting. Volatile:
// clang assumes that allocating leaves the program's objects alone, and
// would otherwise read back the count it stored before the allocation.
thread_local volatile int allocations = -1;

}  // namespace

// Out of line, so that the compiler does not pair the malloc and free inside
// with the new and delete expressions it inlines them into.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (allocations >= 0) allocations = allocations + 1;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* memory) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory,
                                               std::size_t) noexcept {
  std::free(memory);
}

namespace pelko::internal {
namespace {

// Counts the allocations of the thread for the life of the scope.
class AllocationCount {
 public:
  AllocationCount() { allocations = 0; }
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  ~AllocationCount() { allocations = -1; }

  int value() const { return allocations; }
};

using ::testing::ElementsAre;

// Counts how often it is copied.
struct CopyCounter {
  explicit CopyCounter(int* copies) : copies(copies) {}
  CopyCounter(const CopyCounter& other) : copies(other.copies) { ++*copies; }
  int* copies;
};

std::vector<std::string>* calls = nullptr;

// Takes its bound string by value and consumes it.
void Consume(std::string bound, int argument) {
  calls->push_back(std::move(bound) + std::to_string(argument));
}

void TakeCopy(CopyCounter) {}

class Greeter {
 public:
  void Greet(const std::string& greeting, const std::string& name) {
    calls->push_back(greeting + " " + name);
  }
};

class FunctionInvokerTest : public testing::Test {
 protected:
  FunctionInvokerTest() { calls = &calls_; }
  ~FunctionInvokerTest() override { calls = nullptr; }

  std::vector<std::string> calls_;
};

TEST_F(FunctionInvokerTest, PassesBoundValuesFirstAndNeverConsumesThem) {
  FunctionInvokerImpl<void(int), void (*)(std::string, int), std::string>
      invoker(&Consume, "bound ");
  invoker(1);
  invoker(2);
  EXPECT_THAT(calls_, ElementsAre("bound 1", "bound 2"));
}

TEST_F(FunctionInvokerTest, CallsMethodsThroughRawAndSharedPointers) {
  Greeter greeter;
  MakeMethodInvoker(&Greeter::Greet, &greeter, std::string("hello"),
                    std::string("raw"))();

  std::weak_ptr<Greeter> weak;
  {
    auto shared = std::make_shared<Greeter>();
    weak = shared;
    std::function<void()> call =
        MakeMethodInvoker(&Greeter::Greet, std::move(shared),
                          std::string("hello"), std::string("shared"));
    EXPECT_FALSE(weak.expired());  // the closure keeps the object
    call();
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_THAT(calls_, ElementsAre("hello raw", "hello shared"));
}

TEST_F(FunctionInvokerTest, CopiesOfAClosureShareOneInvoker) {
  int copies = 0;
  std::function<void()> closure =
      MakeFunctionInvoker(&TakeCopy, CopyCounter(&copies));
  copies = 0;
  const std::function<void()> copy = closure;
  EXPECT_EQ(copies, 0);  // copying copied no bound value
  copy();
  closure();
  EXPECT_EQ(copies, 2);  // one fresh copy per call
}

void Add(int* sum, int a, int b) { *sum += a + b; }

TEST(FunctionInvokerAllocationTest, AClosureIsOneAllocationAndCopiesAreFree) {
  int sum = 0;
  std::function<void()> closure;
  {
    AllocationCount count;
    closure = MakeFunctionInvoker(&Add, &sum, 1, 2);
    EXPECT_EQ(count.value(), 1);
  }
  AllocationCount count;
  std::function<void()> copy = closure;
  std::function<void()> moved = std::move(copy);
  moved();
  EXPECT_EQ(count.value(), 0);
  EXPECT_EQ(sum, 3);
}

// Keeps the one closure posted to it, without allocating.
class SlotExecutor : public TaskExecutor {
 public:
  void ScheduleWork(absl::Duration, const Location&,
                    std::function<void()> closure) override {
    slot_ = std::move(closure);
  }
  void Run() { slot_(); }

 private:
  std::function<void()> slot_;
};

TEST(FunctionInvokerAllocationTest, APostIsOneAllocation) {
  SlotExecutor executor;
  int runs = 0;
  {
    AllocationCount count;
    executor.PostTask(PELKO_HERE, [&runs] { ++runs; });
    EXPECT_EQ(count.value(), 1);
  }
  executor.Run();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace pelko::internal
