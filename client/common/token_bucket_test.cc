/*
 * Tests TokenBucket through its factory: how Create clamps and logs the rates, how requests take
 * tokens and wait for lazy refills, and how capacity reports grow or halve the size. Most tests
 * run on virtual time. They read the bucket's state from which closures ran, from the retries
 * pending and their delays, and from the logged lines, the first of which is the creation line.
 */
#include "client/common/token_bucket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "absl/time/time.h"
#include "apps/haldo/pelko/client/proto/options.pb.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/testing/recording_task_executor.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/testing/virtual_time_task_executor.h"

namespace pelko {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

const absl::Duration kSecond = absl::Seconds(1);

// Sets only the rates and the emptying count, so the thresholds keep the proto's defaults. The
// capacity tests rely on them: a decrease needs more than 5 s since the last change, and an
// increase more than 60 s.
options::TokenBucketOptions Options(float min_qps, float max_qps,
                                    std::int32_t min_capacity_reached_count) {
  options::TokenBucketOptions options;
  options.set_min_qps(min_qps);
  options.set_max_qps(max_qps);
  options.set_min_capacity_reached_count(min_capacity_reached_count);
  return options;
}

struct CreateCase {
  std::string name;
  float min_qps;
  float max_qps;
  std::vector<std::string> lines;
};

TEST(TokenBucketCreateTest, LogsSizeAndTokensPerRequest) {
  const std::string kTooFast =
      "TokenBucket min QPS > 1 currently not supported, changing to 1";
  const std::string kTooSlow =
      "TokenBucket min QPS < 0.000277778 currently not supported, changing "
      "to 0.000277778";
  // In the first case 1 / 0.09 gives 11.1111 tokens a request, which is logged as is and truncated
  // to 11 for the bucket, and 0.11 × 11.1111 ≈ 1.22 gives a size of 1. In the zero case 1 / 0 is
  // infinite, above 3600, so the request takes 3600 tokens and the size is 1 × 3600.
  const CreateCase cases[] = {
      {"push channel",
       0.09f,
       0.11f,
       {"TokenBucket initialized with max_bucket_size of 1, with each "
        "request requiring 11.1111 tokens"}},
      {"min QPS above 1",
       2.0f,
       30.5f,
       {kTooFast,
        "TokenBucket initialized with max_bucket_size of 30, with "
        "each request requiring 1 tokens"}},
      {"size below 1",
       0.5f,
       0.1f,
       {"TokenBucket initialized with max_bucket_size of 1, with each "
        "request requiring 2 tokens"}},
      {"min QPS not a number",
       std::nanf(""),
       3.0f,
       {kTooFast,
        "TokenBucket initialized with max_bucket_size of 3, with "
        "each request requiring 1 tokens"}},
      {"max QPS not a number",
       1.0f,
       std::nanf(""),
       {"TokenBucket initialized with max_bucket_size of 1, with each "
        "request requiring 1 tokens"}},
      {"min QPS zero",
       0.0f,
       1.0f,
       {kTooSlow,
        "TokenBucket initialized with max_bucket_size of 3600, with "
        "each request requiring 3600 tokens"}},
      {"min QPS tiny",
       1e-9f,
       0.5f,
       {kTooSlow,
        "TokenBucket initialized with max_bucket_size of 1800, with "
        "each request requiring 3600 tokens"}},
      {"min QPS just above the least",
       0.0003f,
       3.0f,
       {"TokenBucket initialized with max_bucket_size of 10000, with "
        "each request requiring 3333.33 tokens"}},
  };
  // A NaN min QPS fails the at-least-1 test and becomes 1. A NaN size fails its own test and
  // becomes 1, with no ERROR line.
  for (const CreateCase& c : cases) {
    // Captured per case, so each case sees only the lines of its own Create.
    ScopedLogCapture log(InstrumentationProvider::kRawRecords);
    RecordingTaskExecutor executor;
    TokenBucket::Create(&executor, Options(c.min_qps, c.max_qps, /*count=*/10));
    EXPECT_EQ(log.texts(), c.lines) << c.name;
    ASSERT_THAT(log.entries(), SizeIs(c.lines.size()));
    EXPECT_EQ(log.entries().back().level, LogLevel::INFO) << c.name;
    // A case with two lines starts with the ERROR about the replaced rate.
    EXPECT_EQ(log.entries().front().level,
              c.lines.size() == 2 ? LogLevel::ERROR : LogLevel::INFO)
        << c.name;
  }
}

TEST(TokenBucketCreateTest, DefaultOptionsAreTheDefaults) {
  ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  RecordingTaskExecutor executor;
  // With no field set, the proto's defaults give 10 tokens a request and a size of 300.
  TokenBucket::Create(&executor, options::TokenBucketOptions());
  EXPECT_THAT(log.texts(),
              ElementsAre("TokenBucket initialized with max_bucket_size of "
                          "300, with each request requiring 10 tokens"));
}

// A bucket on virtual time. Requests are numbered; `completed_` lists them
// in the order their closures ran.
class TokenBucketTest : public ::testing::Test {
 protected:
  void MakeBucket(float min_qps, float max_qps,
                  std::int32_t min_capacity_reached_count = 10) {
    bucket_ = TokenBucket::Create(
        &executor_, Options(min_qps, max_qps, min_capacity_reached_count));
  }

  // Starts request `id`; true when it completed before GetToken returned.
  bool Request(int id) {
    const std::size_t before = completed_.size();
    bucket_->GetToken([this, id] { completed_.push_back(id); });
    // The closure runs inside GetToken only when every token was there; otherwise it runs later
    // from executor tasks.
    return completed_.size() > before;
  }

  // Starts `count` requests and returns how many completed at once.
  int RequestMany(int count) {
    int immediate = 0;
    for (int i = 0; i < count; ++i) immediate += Request(next_id_++);
    return immediate;
  }

  VirtualTimeTaskExecutor executor_;
  // Built with the fixture, before MakeBucket, so the creation line is the first text.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
  std::unique_ptr<TokenBucket> bucket_;
  std::vector<int> completed_;
  // Ids start at 100, which keeps RequestMany's ids apart from the small ids passed to Request
  // directly.
  int next_id_ = 100;
};

TEST_F(TokenBucketTest, FreshBucketServesItsCapacityAtOnce) {
  MakeBucket(0.1f, 30.0f);  // 300 tokens, 10 a request
  // 30 requests of 10 tokens use exactly the 300, so none waits.
  EXPECT_EQ(RequestMany(30), 30);
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(TokenBucketTest, EmptyBucketPostsOneRetryPerWaitingToken) {
  MakeBucket(0.1f, 30.0f);
  executor_.AdvanceBy(absl::Milliseconds(250));
  ASSERT_EQ(RequestMany(30), 30);
  completed_.clear();
  // The first take at 250 ms refilled the bucket and began the period, so at 400 ms 850 ms of it
  // are left. Every retry gets that delay.
  executor_.AdvanceBy(absl::Milliseconds(150));

  EXPECT_FALSE(Request(1));
  EXPECT_THAT(executor_.delays(), SizeIs(10));
  EXPECT_FALSE(Request(2));
  EXPECT_THAT(executor_.delays(), SizeIs(20));
  EXPECT_THAT(executor_.delays(), Each(absl::Milliseconds(850)));

  executor_.AdvanceBy(absl::Milliseconds(849));
  EXPECT_THAT(completed_, IsEmpty());
  // At 1250 ms the period ends, and the 20 retries refill 300 tokens and take 20, which completes
  // both requests.
  executor_.AdvanceBy(absl::Milliseconds(1));
  EXPECT_THAT(completed_, ElementsAre(1, 2));
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(TokenBucketTest, RefillIsLazyAndSetsTheCountToTheCapacity) {
  MakeBucket(1.0f, 3.0f);  // 3 tokens, 1 a request
  ASSERT_EQ(RequestMany(1), 1);

  // Two tokens are left; five periods later the bucket holds 3, not 5 or 17.
  executor_.AdvanceBy(absl::Seconds(5));
  EXPECT_EQ(RequestMany(4), 3);
  // The fourth request waits a full second because the refill just now began a new period.
  EXPECT_THAT(executor_.delays(), ElementsAre(kSecond));
}

TEST_F(TokenBucketTest, PushChannelRequestTakesOneTokenEachSecond) {
  MakeBucket(0.09f, 0.11f);  // 1 token, 11 a request
  // The single token is taken at once, and each of the ten others posts a retry.
  ASSERT_FALSE(Request(1));
  EXPECT_EQ(executor_.pending(), 10u);

  for (int second = 1; second < 10; ++second) {
    executor_.AdvanceBy(kSecond);
    ASSERT_THAT(completed_, IsEmpty()) << second;
    // Each second every pending retry runs: one gets the refilled token and the rest repost, so
    // one fewer is pending.
    ASSERT_EQ(executor_.pending(), 10u - second) << second;
  }
  executor_.AdvanceBy(kSecond);
  EXPECT_THAT(completed_, ElementsAre(1));
  EXPECT_EQ(executor_.pending(), 0u);
  EXPECT_THAT(executor_.delays(), Each(kSecond));
}

TEST_F(TokenBucketTest, RateOfZeroTakesAnHourOfTokensAtMost) {
  MakeBucket(0.0f, 1.0f);  // 3600 tokens, 3600 a request
  EXPECT_TRUE(Request(1));
  EXPECT_FALSE(Request(2));
  // Request 1 drained all 3600 tokens at once, so request 2 posts 3600 retries, the most one
  // request can.
  EXPECT_EQ(executor_.pending(), 3600u);
}

TEST_F(TokenBucketTest, WaitingRequestsShareRefillsInRetryOrder) {
  MakeBucket(0.5f, 1.5f);    // 3 tokens, 2 a request
  EXPECT_TRUE(Request(1));   // takes 2
  EXPECT_FALSE(Request(2));  // takes the last one, waits for one
  EXPECT_FALSE(Request(3));  // waits for two
  EXPECT_FALSE(Request(4));  // waits for two

  // Three tokens a second: request 2's one and request 3's two first.
  executor_.AdvanceBy(kSecond);
  EXPECT_THAT(completed_, ElementsAre(1, 2, 3));
  executor_.AdvanceBy(kSecond);
  EXPECT_THAT(completed_, ElementsAre(1, 2, 3, 4));
}

TEST_F(TokenBucketTest, StoppedExecutorLeavesTheRequestWaiting) {
  MakeBucket(1.0f, 1.0f);
  ASSERT_TRUE(Request(1));
  ASSERT_FALSE(Request(2));
  // A stopped executor runs no posted retry: nothing is left pending, yet request 2's closure
  // never runs.
  executor_.state()->stopped.store(true);
  executor_.AdvanceBy(absl::Seconds(5));
  EXPECT_THAT(completed_, ElementsAre(1));
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(TokenBucketTest, RetryAfterTheBucketIsGoneDoesNothing) {
  MakeBucket(1.0f, 1.0f);
  ASSERT_TRUE(Request(1));
  ASSERT_FALSE(Request(2));
  // The retry stays posted, but the alive token makes it do nothing once the bucket is gone.
  bucket_.reset();
  executor_.AdvanceBy(absl::Seconds(5));
  EXPECT_THAT(completed_, ElementsAre(1));
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST(TokenBucketRetryTest, EarlyRetryWaitsForTheRestOfThePeriod) {
  ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  ScopedVirtualSteadyClock clock;
  // This executor runs a task only on RunNext, whatever its delay, so the test can run a retry
  // before it is due.
  RecordingTaskExecutor executor;
  const std::unique_ptr<TokenBucket> bucket =
      TokenBucket::Create(&executor, Options(1.0f, 1.0f, 10));
  int completed = 0;
  bucket->GetToken([&] { ++completed; });
  clock.Advance(absl::Milliseconds(400));
  bucket->GetToken([&] { ++completed; });
  ASSERT_THAT(executor.calls(), SizeIs(1));
  // The first take at 0 ms began a one-second period, so at 400 ms 600 ms remain.
  EXPECT_EQ(executor.calls()[0].delay, absl::Milliseconds(600));
  EXPECT_STREQ(executor.calls()[0].location.function_name, "GetTokenInternal");

  // Run a millisecond early: the retry posts itself for what is left.
  clock.Advance(absl::Milliseconds(599));
  executor.RunNext();
  EXPECT_EQ(completed, 1);
  ASSERT_THAT(executor.calls(), SizeIs(2));
  // At 999 ms the period is not over, so there is no refill, and the retry posts itself again for
  // the 1 ms left.
  EXPECT_EQ(executor.calls()[1].delay, absl::Milliseconds(1));

  clock.Advance(absl::Milliseconds(1));
  executor.RunNext();
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(executor.pending(), 0u);
}

TEST_F(TokenBucketTest, DecreaseHalvesOnlyStrictlyAfterTheThreshold) {
  MakeBucket(1.0f, 8.0f);  // 8 tokens, 1 a request
  executor_.AdvanceBy(absl::Seconds(5));
  // 5 s after creation is not more than the 5 s threshold, so nothing changes and nothing is
  // logged.
  bucket_->DecreaseCapacity();
  EXPECT_THAT(log_.texts(), SizeIs(1));  // the creation line only

  executor_.AdvanceBy(absl::Milliseconds(1));
  // This first take refills the bucket to 8 and begins the period at 5001 ms.
  ASSERT_EQ(RequestMany(1), 1);  // 7 tokens left in this period
  bucket_->DecreaseCapacity();
  bucket_->DecreaseCapacity();  // the change restarted the policy's clock
  EXPECT_THAT(
      log_.texts(),
      ElementsAre(::testing::_, "BucketFiller decreased capacity to 4"));

  // The tokens left stay; the next refill puts in 4.
  EXPECT_EQ(RequestMany(8), 7);
  executor_.AdvanceBy(kSecond);
  // After the second, the waiting eighth request gets one of the 4 refilled tokens: 1 + 7 + 1 = 9
  // completed, with 3 tokens left for the next four requests.
  ASSERT_THAT(completed_, SizeIs(9));
  EXPECT_EQ(RequestMany(4), 3);

  executor_.AdvanceBy(absl::Milliseconds(5001));
  // More than 5 s after the halving, another is allowed: 4 halves to 2.
  bucket_->DecreaseCapacity();
  EXPECT_EQ(log_.texts().back(), "BucketFiller decreased capacity to 2");
}

TEST_F(TokenBucketTest, IncreaseNeedsEmptyingsAndStrictlyMoreThanThreshold) {
  MakeBucket(1.0f, 4.0f, /*min_capacity_reached_count=*/2);
  executor_.AdvanceBy(absl::Milliseconds(5001));
  bucket_->DecreaseCapacity();  // 2 tokens; the policy's clock restarts
  ASSERT_EQ(log_.texts().back(), "BucketFiller decreased capacity to 2");

  ASSERT_EQ(RequestMany(2), 2);  // the second one empties the bucket
  executor_.AdvanceBy(kSecond);
  bucket_->IncreaseCapacity();             // emptied once, twice needed
  ASSERT_EQ(RequestMany(2), 2);            // emptied twice
  executor_.AdvanceBy(absl::Seconds(59));  // 60 s since the change
  bucket_->IncreaseCapacity();
  EXPECT_THAT(log_.texts(), SizeIs(2));
  // Strictly past 60 s, with two emptyings counted, the capacity grows by one request's single
  // token, from 2 to 3.
  executor_.AdvanceBy(absl::Nanoseconds(1));
  bucket_->IncreaseCapacity();
  EXPECT_EQ(log_.texts().back(), "BucketFiller increased capacity to 3");

  // The change cleared the count: one emptying is not enough again.
  executor_.AdvanceBy(kSecond);
  ASSERT_EQ(RequestMany(3), 3);
  executor_.AdvanceBy(absl::Seconds(61));
  // Past the time threshold but with one emptying only, so there is no change until the next three
  // requests empty the bucket again.
  bucket_->IncreaseCapacity();
  EXPECT_THAT(log_.texts(), SizeIs(3));
  ASSERT_EQ(RequestMany(3), 3);
  bucket_->IncreaseCapacity();
  EXPECT_EQ(log_.texts().back(), "BucketFiller increased capacity to 4");

  // At the maximum nothing changes.
  executor_.AdvanceBy(kSecond);
  ASSERT_EQ(RequestMany(4), 4);
  executor_.AdvanceBy(kSecond);
  ASSERT_EQ(RequestMany(4), 4);
  executor_.AdvanceBy(absl::Seconds(61));
  // 4 is the maximum, so the filler makes no change and nothing is logged, though both conditions
  // are met.
  bucket_->IncreaseCapacity();
  EXPECT_THAT(log_.texts(), SizeIs(4));
}

TEST_F(TokenBucketTest, RequestEmptyingTheBucketTwiceCountsOnce) {
  MakeBucket(0.5f, 1.0f, /*min_capacity_reached_count=*/2);  // 2, 2 a request
  executor_.AdvanceBy(absl::Milliseconds(5001));
  bucket_->DecreaseCapacity();  // capacity 1: every take empties the bucket
  ASSERT_EQ(log_.texts().back(), "BucketFiller decreased capacity to 1");

  // Request 1 takes the single token, which empties the bucket, and waits a second for its second
  // token, which empties it again.
  ASSERT_FALSE(Request(1));
  executor_.AdvanceBy(kSecond);
  ASSERT_THAT(completed_, ElementsAre(1));
  executor_.AdvanceBy(absl::Seconds(61));
  // The two emptying takes made one count, below the two needed, so nothing changes despite the 61
  // s.
  bucket_->IncreaseCapacity();
  EXPECT_THAT(log_.texts(), SizeIs(2));

  ASSERT_FALSE(Request(2));
  executor_.AdvanceBy(kSecond);
  ASSERT_THAT(completed_, ElementsAre(1, 2));
  // Request 2 brings the count to two, so the capacity grows to 2.
  bucket_->IncreaseCapacity();
  EXPECT_EQ(log_.texts().back(), "BucketFiller increased capacity to 2");
}

TEST_F(TokenBucketTest, PushChannelBucketNeverChangesItsCapacity) {
  // A count of 0 needs no emptyings, yet 1 token is already the maximum and halving it makes no
  // change, so only the creation line is logged.
  MakeBucket(0.09f, 0.11f, 0);
  ASSERT_FALSE(Request(1));
  executor_.AdvanceBy(absl::Seconds(100));
  ASSERT_THAT(completed_, ElementsAre(1));
  bucket_->IncreaseCapacity();
  bucket_->DecreaseCapacity();
  EXPECT_THAT(log_.texts(), SizeIs(1));
}

}  // namespace
}  // namespace pelko
