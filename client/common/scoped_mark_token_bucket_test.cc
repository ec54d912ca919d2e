/*
 * Tests through a mock bucket that the wrapper changes capacity at most once, on destruction, and
 * that GetToken reaches the wrapped bucket.
 */
#include "client/common/scoped_mark_token_bucket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pelko {
namespace {

using ::testing::_;
using ::testing::InvokeArgument;

class MockTokenBucket : public TokenBucket {
 public:
  MOCK_METHOD(void, GetToken, (std::function<void()> closure), (override));
  MOCK_METHOD(void, IncreaseCapacity, (), (override));
  MOCK_METHOD(void, DecreaseCapacity, (), (override));
};

struct MarkCase {
  int successes;
  int failures;
  int increases;
  int decreases;
};

TEST(ScopedMarkTokenBucketTest, DestructorReportsTheOutcomeOnce) {
  // Each row gives successes and failures marked, then increases and decreases expected; {2, 1, 0,
  // 1} shows one failure beating two successes, {3, 0, 1, 0} that three successes still give one
  // increase.
  const MarkCase cases[] = {
      {0, 0, 0, 0}, {1, 0, 1, 0}, {3, 0, 1, 0},
      {0, 1, 0, 1}, {0, 2, 0, 1}, {2, 1, 0, 1},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.successes << " successes, " << c.failures << " failures");
    MockTokenBucket bucket;
    EXPECT_CALL(bucket, IncreaseCapacity()).Times(c.increases);
    EXPECT_CALL(bucket, DecreaseCapacity()).Times(c.decreases);
    std::unique_ptr<ScopedMarkTokenBucket> scoped =
        ScopedMarkTokenBucket::Create(&bucket);
    for (int i = 0; i < c.successes; ++i) scoped->MarkSuccess();
    for (int i = 0; i < c.failures; ++i) scoped->MarkFailure();
    // Destruction is what reports, so the expectations are verified right after it, case by case.
    scoped.reset();
    ::testing::Mock::VerifyAndClearExpectations(&bucket);
  }
}

TEST(ScopedMarkTokenBucketTest, GetTokenGoesToTheWrappedBucket) {
  MockTokenBucket bucket;
  // The mock runs the closure it is handed, so `called` shows the closure passed through
  // unchanged.
  EXPECT_CALL(bucket, GetToken(_)).WillOnce(InvokeArgument<0>());
  bool called = false;
  ScopedMarkTokenBucket::Create(&bucket)->GetToken([&] { called = true; });
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace pelko
