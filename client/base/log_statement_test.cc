#include "client/base/log_statement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "client/base/logger.h"
#include "client/base/logging.h"
#include "client/base/testing/recording_instrumentation_provider.h"

namespace {

// While set, every allocation of the thread fails.
thread_local bool allocations_fail = false;

}  // namespace

// Out of line, so that the compiler does not pair the malloc and free inside
// with the new and delete expressions it inlines them into.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (allocations_fail) throw std::bad_alloc();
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

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Fails the way a host in trouble might: its own call throws, and memory has
// run out by the time the logger falls back to standard error.
class ExhaustedProvider : public RecordingInstrumentationProvider {
 public:
  struct HostFailure {};

  void Log(LogLevel level, std::unique_ptr<char[]> line) override {
    RecordingInstrumentationProvider::Log(level, std::move(line));
    if (fail_) {
      allocations_fail = true;
      throw HostFailure();
    }
  }

  void set_fail(bool fail) { fail_ = fail; }

 private:
  bool fail_ = false;
};

class LogStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureStderr();  // a previous Cleanup's warning
    Logger::SetSink(provider_);
    GetCapturedStderr();
  }
  void TearDown() override { Logger::Cleanup(); }

  std::shared_ptr<ExhaustedProvider> provider_ =
      std::make_shared<ExhaustedProvider>();
};

TEST_F(LogStatementTest, AFlushThatFailsEverywhereDropsTheLineAndGoesOn) {
  provider_->set_fail(true);
  CaptureStderr();
  PELKO_LOG(ERROR) << "lost";
  allocations_fail = false;
  EXPECT_THAT(GetCapturedStderr(), IsEmpty());

  // The statement after it is delivered as usual.
  provider_->set_fail(false);
  PELKO_LOG(ERROR) << "next";
  EXPECT_THAT(provider_->texts(),
              ElementsAre(EndsWith(" lost"), EndsWith(" next")));
}

TEST_F(LogStatementTest, AFailingFlushDuringUnwindingDoesNotEndTheProcess) {
  provider_->set_fail(true);
  CaptureStderr();
  try {
    PELKO_LOG(ERROR) << "unwound" <<
        []() -> const char* { throw std::runtime_error("operand"); }();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "operand");
  }
  allocations_fail = false;
  GetCapturedStderr();
}

}  // namespace
}  // namespace pelko
