/*
 * Tests the BASE_ logging and check macros. The first argument is a file tag, and a line shows it
 * without its leading path ("strings/split" prints as "split:") together with the statement's own
 * line. The tests cover dangling-else safety, rate limits counted separately for each statement,
 * the rate states shared across threads, checks that evaluate their operands once, the text of
 * failed checks, the quiet forms that exit with status 1, and the raw logger. A
 * ScopedRecordingLogSink records entries while standard error is captured, so the tests can match
 * either one.
 */
#include "base/logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/recording_log_sink.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

constexpr char kFile[] = "strings/split";

TEST(LoggingTest, StatementsNameTheGivenFileAndTheirOwnLine) {
  testing::ScopedRecordingLogSink sink;
  CaptureStderr();
  // `__LINE__ + 1` names the line of the log statement just below, so the test proves a line
  // reports where the statement stands rather than where the macro is defined.
  const int line = __LINE__ + 1;
  BASE_LOG(kFile, WARNING) << "value " << 3;
  const std::string output = GetCapturedStderr();
  const std::string expected_tail =
      " split:" + std::to_string(line) + "] value 3\n";
  EXPECT_THAT(output, MatchesRegex("W[0-9]{4} .*"));
  EXPECT_THAT(output, HasSubstr(expected_tail));
  ASSERT_EQ(sink.entries().size(), 1u);
  EXPECT_EQ(sink.entries()[0].severity, WARNING);
}

TEST(LoggingTest, StatementsAreSafeUnderAnIfWithAnElse) {
  testing::ScopedRecordingLogSink sink;
  CaptureStderr();
  // The macros sit under if/else without braces. Tracing the loop: when true, "then" is logged and
  // the second if goes to its else, "check else"; when false, "else" is logged and the check of
  // `condition || true` passes and streams nothing. That gives then, check else, else.
  for (const bool condition : {true, false}) {
    if (condition)
      BASE_LOG(kFile, INFO) << "then";
    else
      BASE_LOG(kFile, INFO) << "else";
    if (!condition)
      BASE_CHECK(kFile, condition || true) << "never";
    else
      BASE_LOG(kFile, INFO) << "check else";
  }
  GetCapturedStderr();
  EXPECT_THAT(sink.texts(), ElementsAre("then", "check else", "else"));
}

TEST(LoggingTest, RateLimitedStatementsCountPerSite) {
  testing::ScopedRecordingLogSink sink;
  CaptureStderr();
  std::vector<std::string> expected;
  // Every statement keeps its own counter. Over i = 1..9 the trace is: every3 at 1, 4 and 7; N = 0
  // never; first2 at 1 and 2; pow2 at 1, 2, 4 and 8; hourly only at 1, since an hour cannot pass
  // during the loop. Interleaved in loop order, that is the list below.
  for (int i = 1; i <= 9; ++i) {
    BASE_LOG_EVERY_N(kFile, INFO, 3) << "every3 " << i;
    BASE_LOG_EVERY_N(kFile, INFO, 0) << "never " << i;
    BASE_LOG_FIRST_N(kFile, INFO, 2) << "first2 " << i;
    BASE_LOG_EVERY_POW_2(kFile, INFO) << "pow2 " << i;
    BASE_LOG_EVERY_N_SEC(kFile, INFO, 3600.0) << "hourly " << i;
  }
  GetCapturedStderr();
  EXPECT_THAT(
      sink.texts(),
      ElementsAre("every3 1", "first2 1", "pow2 1", "hourly 1", "first2 2",
                  "pow2 2", "every3 4", "pow2 4", "every3 7", "pow2 8"));
}

// Counting calls from 1: EveryN(3) answers true on calls 1, 4 and 7, EveryPow2 answers true on
// calls 1, 2, 4 and 8, and FirstN with a negative limit never answers true.
TEST(LoggingTest, RateStatesAnswerAsTheirRulesSay) {
  EveryNState every3;
  EveryPow2State pow2;
  FirstNState first_negative;
  std::vector<bool> every3_answers, pow2_answers;
  for (int i = 0; i < 8; ++i) {
    every3_answers.push_back(every3.ShouldLog(3));
    pow2_answers.push_back(pow2.ShouldLog());
    EXPECT_FALSE(first_negative.ShouldLog(-1));
  }
  EXPECT_THAT(every3_answers,
              ElementsAre(true, false, false, true, false, false, true, false));
  EXPECT_THAT(pow2_answers,
              ElementsAre(true, true, false, true, false, false, false, true));
  // The first EveryNSec call logs even with a zero interval. Two later calls with a 1e9-second
  // interval cannot both log.
  EveryNSecState immediate;
  EXPECT_TRUE(immediate.ShouldLog(0.0));
  EXPECT_FALSE(immediate.ShouldLog(1e9) && immediate.ShouldLog(1e9));
}

// 4 × 50000 = 200000 calls must give exactly 20000 every-10 hits and exactly 100 first-100 hits,
// which holds only if concurrent calls on one state are all counted.
TEST(LoggingTest, RateStatesSharedByThreadsLoseNoCalls) {
  constexpr int kThreads = 4;
  constexpr int kCallsPerThread = 50000;
  EveryNState every10;
  FirstNState first100;
  std::atomic<int> every10_logged{0}, first100_logged{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        if (every10.ShouldLog(10)) ++every10_logged;
        if (first100.ShouldLog(100)) ++first100_logged;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(every10_logged.load(), kThreads * kCallsPerThread / 10);
  EXPECT_EQ(first100_logged.load(), 100);
}

// Trace: the condition evaluates next() once (1) and passes, so the streamed `next()` is never
// evaluated; CHECK_EQ evaluates next() once (2); CHECK_LT once (3). That gives 3 in all.
// CHECK_NOTNULL returns its argument.
TEST(LoggingTest, PassingChecksEvaluateOperandsOnceAndStreamNothing) {
  int evaluations = 0;
  const auto next = [&evaluations] { return ++evaluations; };
  BASE_CHECK(kFile, next() == 1) << "unused " << next();
  BASE_CHECK_EQ(kFile, next(), 2);
  BASE_CHECK_LT(kFile, 1, next());
  BASE_CHECK_STREQ(kFile, "a", "a");
  int value = 5;
  EXPECT_EQ(BASE_CHECK_NOTNULL(kFile, &value), &value);
  EXPECT_EQ(evaluations, 3);
}

// A failed check prints "Check failed: " and the expression as written, then any streamed text,
// then a stack trace header and frames that start with "    @ ". Comparison forms add "(a vs. b)
// ". A null string prints as empty in STREQ. STRCASENE fails for "ABC" against "abc" because it
// ignores case.
TEST(LoggingDeathTest, FailedChecksPrintTheirTextAndAStackTrace) {
  const int v = 3, i = 4;
  EXPECT_DEATH(BASE_CHECK(kFile, v > i) << "extra",
               "F[0-9]{4} [^\n]* split:[0-9]+\\] Check failed: v > i extra\n"
               "\\*\\*\\* Check failure stack trace: \\*\\*\\*\n"
               "    @ ");
  EXPECT_DEATH(BASE_CHECK_EQ(kFile, v, i),
               "split:[0-9]+\\] Check failed: v == i \\(3 vs\\. 4\\) \n");
  EXPECT_DEATH(BASE_CHECK_GE(kFile, v, i),
               "Check failed: v >= i \\(3 vs\\. 4\\) ");
  const char* null_text = nullptr;
  EXPECT_DEATH(BASE_CHECK_STREQ(kFile, null_text, ""),
               "Check failed: null_text == \"\" \\( vs\\. \\) ");
  EXPECT_DEATH(BASE_CHECK_STRCASENE(kFile, "ABC", "abc"),
               "Check failed: \"ABC\" != \"abc\" \\(ABC vs\\. abc\\) ");
  int* null_pointer = nullptr;
  EXPECT_DEATH(BASE_CHECK_NOTNULL(kFile, null_pointer),
               "split:[0-9]+\\] Check failed: 'null_pointer' Must be "
               "non-null \n");
  EXPECT_DEATH(BASE_LOG(kFile, FATAL) << "fatal", "split:[0-9]+\\] fatal\n");
}

// CHECK_AS prints the given text in place of the condition's own text. 8192 & 8191 is 0, so the
// first check passes; 8193 & 8191 is 1, so the second fails. Streamed pieces are joined with no
// added space, which produces "amultiple".
TEST(LoggingDeathTest, CheckAsPrintsTheGivenText) {
  const unsigned block_size = 8192 + 1;
  BASE_CHECK_AS(kFile, (8192 & (8192 - 1)) == 0U,
                "block_size_ & (kPageSize - 1) == 0U");
  EXPECT_DEATH(BASE_CHECK_AS(kFile, (block_size & (8192 - 1)) == 0U,
                             "block_size_ & (kPageSize - 1) == 0U")
                   << "block_size is not a"
                   << "multiple of kPageSize",
               "Check failed: block_size_ & \\(kPageSize - 1\\) == 0U "
               "block_size is not amultiple of kPageSize\n");
}

// The `$` anchors show that nothing follows the message: the quiet forms print no stack trace.
TEST(LoggingDeathTest, QuietFormsExitWithStatusOne) {
  EXPECT_EXIT(BASE_QCHECK(kFile, 1 == 2), ::testing::ExitedWithCode(1),
              "Check failed: 1 == 2 \n$");
  EXPECT_EXIT(BASE_LOG(kFile, QFATAL) << "quiet", ::testing::ExitedWithCode(1),
              "split:[0-9]+\\] quiet\n$");
}

// Raw checks print "RAW: Check <text> failed: <message>" under the given file tag, followed by
// stack frames.
TEST(LoggingDeathTest, RawChecksGoThroughTheRawLogger) {
  const int count = 2;
  EXPECT_DEATH(BASE_RAW_CHECK("per_thread", count == 1, "bad count"),
               "F0000 00:00:[0-9]+\\.[0-9]{6} +[0-9]+ per_thread:[0-9]+\\] "
               "RAW: Check count == 1 failed: bad count\n    @ ");
}

// A raw warning prints one "RAW: " line and no stack trace.
TEST(LoggingTest, RawLogLinesCarryTheRawPrefix) {
  CaptureStderr();
  BASE_RAW_LOG("user_name", WARNING, "UserName(), name too long");
  EXPECT_THAT(GetCapturedStderr(),
              MatchesRegex("W0000 00:00:[0-9]+\\.[0-9]{6} +[0-9]+ "
                           "user_name:[0-9]+\\] RAW: UserName\\(\\), name "
                           "too long\n"));
}

}  // namespace
}  // namespace base
