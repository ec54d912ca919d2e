#include "client/base/function_invoker.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pelko::internal {
namespace {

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
    std::function<void()> call = MakeMethodInvoker(
        &Greeter::Greet, std::move(shared), std::string("hello"),
        std::string("shared"));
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

}  // namespace
}  // namespace pelko::internal
