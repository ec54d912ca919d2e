/*
 * Exercises the Logger through its direct API and through PELKO_LOG statements, with a recording
 * provider as the sink. The free-standing tests cover LogLevelName and the exact layout of
 * FormatLine. The LoggerTest fixture installs a fresh logger for each test and removes it with
 * Cleanup, because the logger and the global level are process-wide. The level tests trace how
 * overrides, their order and the first-dot file key choose a cell, and how a statement site binds
 * to one cell at first use and keeps it. Later tests cover delivery by format, the standard-error
 * fallbacks and the warning printed while no logger exists.
 */
#include "client/base/logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "client/base/execution_context.h"
#include "client/base/execution_context_pool.h"
#include "client/base/logging.h"
#include "client/base/testing/recording_instrumentation_provider.h"
#include "client/base/thread_executor_name.h"
#include "client/base/thread_identity.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Get prints this once for each call made while no logger exists; several tests count its
// repetitions.
constexpr char kUsedAfterCleanup[] =
    "WARNING: Pelko Logger is used after Cleanup!\n";

// The logger is process-wide: each test starts with a fresh logger whose sink
// is `provider_`, and leaves none behind.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallSink(provider_); }

  void TearDown() override {
    Logger::Cleanup();
    // The global level survives Cleanup, so it is reset here or the next test would inherit it.
    SetGlobalLogLevel(LogLevel::INFO);
  }

  // SetSink, without the warning it prints after an earlier test's Cleanup.
  static void InstallSink(
      const std::shared_ptr<InstrumentationProvider>& provider) {
    CaptureStderr();
    Logger::SetSink(provider);
    GetCapturedStderr();
  }

  std::shared_ptr<RecordingInstrumentationProvider> provider_ =
      std::make_shared<RecordingInstrumentationProvider>();
};

// Matches a recorded entry by its exact level and by the ending of its text, which skips the
// thread and location prefix.
auto Line(LogLevel level, const std::string& suffix) {
  return AllOf(
      Field(&RecordingInstrumentationProvider::Entry::level, level),
      Field(&RecordingInstrumentationProvider::Entry::text, EndsWith(suffix)));
}

// 0, 2 and 4 are in range; -1 and 5 fall outside and yield the empty text.
TEST(LogLevelNameTest, NamesTheFiveLevelsOnly) {
  EXPECT_EQ(LogLevelName(0), "FINE");
  EXPECT_EQ(LogLevelName(2), "ERROR");
  EXPECT_EQ(LogLevelName(4), "UNASSIGNED");
  EXPECT_EQ(LogLevelName(-1), "");
  EXPECT_EQ(LogLevelName(5), "");
}

TEST(FormatLineTest, NamesThreadLocationAndMessage) {
  // The fields run function, file, line, and the output "wtp:210:Connect" puts them in file, line,
  // function order; the main thread has no executor name and prints as NonPelkoThread.
  const Location location{"Connect", "wtp", 210};
  EXPECT_EQ(Logger::FormatLine(location, nullptr, "Connecting").get(),
            absl::StrCat("[", CurrentThreadId(),
                         ":NonPelkoThread] wtp:210:Connect Connecting"));
}

TEST(FormatLineTest, LineZeroDropsTheLineField) {
  const Location location{"Run", "timer.cc", 0};
  EXPECT_EQ(
      Logger::FormatLine(location, nullptr, "m").get(),
      absl::StrCat("[", CurrentThreadId(), ":NonPelkoThread] timer.cc:Run m"));
}

TEST(FormatLineTest, TagsTheSubsystemAndNamesTheRuntimeThread) {
  const std::string worker = "worker";
  const std::string push = "push";
  const std::string empty;
  const Location location{"trace_end", "", 0};
  std::string tagged, untagged;
  std::uint32_t worker_id = 0;
  // A separate thread gets an executor name, which then prints after the thread id in place of
  // NonPelkoThread; the name is cleared before the thread ends.
  std::thread([&] {
    internal::SetCurrentThreadExecutorName(&worker);
    worker_id = CurrentThreadId();
    tagged = Logger::FormatLine(location, &push, "m").get();
    // An empty subsystem string is treated like null: no bracketed tag.
    untagged = Logger::FormatLine(location, &empty, "m").get();
    internal::SetCurrentThreadExecutorName(nullptr);
  }).join();
  EXPECT_EQ(tagged,
            absl::StrCat("[", worker_id, ":worker][push] :trace_end m"));
  EXPECT_EQ(untagged, absl::StrCat("[", worker_id, ":worker] :trace_end m"));
}

TEST(FormatLineTest, UnsetTextsPrintAsEmpty) {
  const Location location{nullptr, nullptr, 5};
  EXPECT_EQ(Logger::FormatLine(location, nullptr, "m").get(),
            absl::StrCat("[", CurrentThreadId(), ":NonPelkoThread] :5: m"));
}

TEST(FormatLineTest, RedactsTheWholeLine) {
  // Only the credential value after "refresh_token=" is replaced; the following word " def" is
  // kept.
  const Location location{"Send", "wtp", 1};
  EXPECT_THAT(
      Logger::FormatLine(location, nullptr, "refresh_token=abc def").get(),
      EndsWith(" refresh_token=<Redacted> def"));
}

TEST_F(LoggerTest, FileLevelIsTheLastMatchingOverride) {
  Logger* logger = Logger::Get();
  const internal::LogLevelCell* global = logger->GetLevelPtrForFile(nullptr);
  EXPECT_EQ(logger->GetLevelPtrForFile("timer.cc"), global);

  ASSERT_TRUE(logger->SetLogLevel("timer", LogLevel::ERROR));
  ASSERT_TRUE(logger->SetLogLevel("t*", LogLevel::FINE));
  ASSERT_TRUE(logger->SetLogLevel("timer", LogLevel::NONE));
  // The key "timer" matches all three entries, and the last one, NONE (3), wins.
  EXPECT_EQ(logger->GetLevelPtrForFile("timer.cc")->load(), 3);
  EXPECT_EQ(logger->GetLevelPtrForFile("timer")->load(), 3);
  // "tracer" matches only "t*", giving FINE (0); "wtp" matches nothing and gets the shared global
  // cell.
  EXPECT_EQ(logger->GetLevelPtrForFile("tracer.cc")->load(), 0);
  EXPECT_EQ(logger->GetLevelPtrForFile("wtp.cc"), global);

  // Clearing drops every override with that exact pattern.
  logger->ClearLogLevel("timer");
  // Both "timer" entries are gone, which leaves "t*" as the only match, so the value is FINE (0).
  EXPECT_EQ(logger->GetLevelPtrForFile("timer.cc")->load(), 0);
  // "t?" equals no stored pattern exactly, so nothing is removed and the value stays 0.
  logger->ClearLogLevel("t?");
  EXPECT_EQ(logger->GetLevelPtrForFile("timer.cc")->load(), 0);

  // UNASSIGNED hands the file back to the global level.
  ASSERT_TRUE(logger->SetLogLevel("timer", LogLevel::UNASSIGNED));
  // The UNASSIGNED entry comes after "t*", so as the last match it sends the file to the global
  // cell.
  EXPECT_EQ(logger->GetLevelPtrForFile("timer.cc"), global);
}

TEST_F(LoggerTest, FileKeyEndsAtTheFirstDot) {
  Logger* logger = Logger::Get();
  ASSERT_TRUE(logger->SetLogLevel("a", LogLevel::ERROR));
  ASSERT_TRUE(logger->SetLogLevel("a.b", LogLevel::NONE));
  // The key of "a.b.c" is "a", which "a.b" does not match, so the "a" override (ERROR, 2) decides.
  EXPECT_EQ(logger->GetLevelPtrForFile("a.b.c")->load(), 2);
  EXPECT_EQ(logger->GetLevelPtrForFile("a")->load(), 2);
}

TEST_F(LoggerTest, FixedLevelsDoNotFollowTheGlobalLevel) {
  Logger* logger = Logger::Get();
  ASSERT_TRUE(logger->SetLogLevel("timer", LogLevel::INFO));
  const internal::LogLevelCell* timer = logger->GetLevelPtrForFile("timer.cc");
  const internal::LogLevelCell* other = logger->GetLevelPtrForFile("wtp.cc");
  // timer is bound to the constant INFO cell and keeps 1; wtp shares the global cell and now reads
  // ERROR (2).
  SetGlobalLogLevel(LogLevel::ERROR);
  EXPECT_EQ(timer->load(), 1);
  EXPECT_EQ(other->load(), 2);
}

TEST_F(LoggerTest, StarPatternIsTheGlobalLevel) {
  Logger* logger = Logger::Get();
  ASSERT_TRUE(logger->SetLogLevel("*", LogLevel::ERROR));
  EXPECT_EQ(GetGlobalLogLevel(), LogLevel::ERROR);
  // With "*" no override is appended, so timer.cc still maps to the global cell.
  EXPECT_EQ(logger->GetLevelPtrForFile("timer.cc"),
            logger->GetLevelPtrForFile(nullptr));
  logger->ClearLogLevel("*");
  EXPECT_EQ(GetGlobalLogLevel(), LogLevel::INFO);
}

TEST_F(LoggerTest, RefusesLevelsOutsideTheFive) {
  Logger* logger = Logger::Get();
  const internal::LogLevelCell* global = logger->GetLevelPtrForFile(nullptr);
  // Each out-of-range value is refused by all three setters, and neither the overrides nor the
  // global level change.
  for (int level : {-1, 5, 100}) {
    EXPECT_FALSE(logger->SetLogLevel("timer", static_cast<LogLevel>(level)));
    EXPECT_FALSE(logger->SetLogLevel("*", static_cast<LogLevel>(level)));
    EXPECT_FALSE(SetGlobalLogLevel(static_cast<LogLevel>(level)));
  }
  EXPECT_EQ(logger->GetLevelPtrForFile("timer.cc"), global);
  EXPECT_EQ(GetGlobalLogLevel(), LogLevel::INFO);
}

TEST_F(LoggerTest, InitialLevelAdmitsInfoAndError) {
  // The initial global level is INFO (1); a FINE statement (0) would need a level of at most 0, so
  // it is dropped.
  PELKO_LOG(FINE) << "fine";
  PELKO_LOG(INFO) << "info";
  PELKO_LOG(ERROR) << "error";
  EXPECT_THAT(provider_->entries(),
              ElementsAre(Line(LogLevel::INFO, " info"),
                          Line(LogLevel::ERROR, " error")));
}

TEST_F(LoggerTest, StatementCarriesItsSiteAndPrintsBooleansAsWords) {
  // __LINE__ + 1 is the line of the statement below, whose location must appear in the text;
  // inside a test the function name is TestBody.
  const int line = __LINE__ + 1;
  PELKO_LOG(INFO) << true << "/" << false << "/" << 42;
  EXPECT_THAT(provider_->texts(),
              ElementsAre(MatchesRegex(absl::StrCat(
                  "\\[[0-9]+:NonPelkoThread\\] logger_test\\.cc:", line,
                  ":TestBody true/false/42"))));
}

TEST_F(LoggerTest, StatementIsTaggedWithTheContextsSubsystem) {
  ExecutionContextPool pool;
  // The subsystem is read from the context local when the statement is built, so only the
  // statement inside Run carries "[push]".
  pool.Run(PELKO_HERE, [](ExecutionContext*) {
    ExecutionContext::SetLocal("log:subsystem", "push");
    PELKO_LOG(INFO) << "tagged";
  });
  PELKO_LOG(INFO) << "untagged";
  EXPECT_THAT(provider_->texts(),
              ElementsAre(MatchesRegex("\\[[0-9]+:NonPelkoThread\\]\\[push\\] "
                                       "logger_test\\.cc:.* tagged"),
                          MatchesRegex("\\[[0-9]+:NonPelkoThread\\] "
                                       "logger_test\\.cc:.* untagged")));
}

TEST_F(LoggerTest, StatementIsOneStatementUnderIfAndElse) {
  for (bool condition : {true, false}) {
    // Without braces, the else pairs correctly only if the macro expands to a single statement.
    if (condition)
      PELKO_LOG(INFO) << "then";
    else
      PELKO_LOG(INFO) << "else";
  }
  EXPECT_THAT(provider_->entries(), ElementsAre(Line(LogLevel::INFO, " then"),
                                                Line(LogLevel::INFO, " else")));
}

TEST_F(LoggerTest, FilteredStatementDoesNotEvaluateItsOperands) {
  int evaluated = 0;
  // A filtered statement must skip its operands; a nonzero count would mean the increment ran.
  PELKO_LOG(FINE) << ++evaluated;
  EXPECT_EQ(evaluated, 0);
}

TEST_F(LoggerTest, BoundSiteFollowsTheGlobalLevel) {
  // The site binds to the global cell on its first call; the FINE statement is dropped at INFO and
  // emitted once the global level is FINE.
  auto site = [] { PELKO_LOG(FINE) << "detail"; };
  site();
  SetGlobalLogLevel(LogLevel::FINE);
  site();
  EXPECT_THAT(provider_->entries(),
              ElementsAre(Line(LogLevel::FINE, "detail")));
}

TEST_F(LoggerTest, OverrideBeforeFirstUseFixesTheSiteForGood) {
  // The override exists before the site's first call, so the site binds to the constant ERROR
  // cell, and INFO is dropped both before and after the global level becomes FINE.
  ASSERT_TRUE(SetLogLevel("logger_test", LogLevel::ERROR));
  auto site = [] { PELKO_LOG(INFO) << "quiet"; };
  site();
  SetGlobalLogLevel(LogLevel::FINE);
  site();
  EXPECT_THAT(provider_->entries(), IsEmpty());
}

TEST_F(LoggerTest, OverrideAfterFirstUseLeavesTheSiteAlone) {
  auto site = [] { PELKO_LOG(INFO) << "heard"; };
  site();
  // The site already holds the global cell from its first call, so this later override is not
  // consulted and both calls are emitted.
  ASSERT_TRUE(SetLogLevel("logger_test", LogLevel::NONE));
  site();
  EXPECT_THAT(provider_->entries(), ElementsAre(Line(LogLevel::INFO, "heard"),
                                                Line(LogLevel::INFO, "heard")));
}

TEST_F(LoggerTest, SiteLoggedAsAnotherFileTakesThatFilesLevelAndName) {
  // This file is silenced and split_origin is opened to FINE, so only the statement logged as
  // split_origin.cc is delivered, and its text carries that name.
  ASSERT_TRUE(SetLogLevel("logger_test", LogLevel::NONE));
  ASSERT_TRUE(SetLogLevel("split_origin", LogLevel::FINE));
  PELKO_LOG(INFO) << "own file";
  const int line = __LINE__ + 1;
  PELKO_LOG_IN_FILE("some/dir/split_origin.cc", FINE) << "split out";
  // Neither the global level nor this file's would admit FINE.
  EXPECT_THAT(provider_->texts(),
              ElementsAre(MatchesRegex(absl::StrCat(
                  "\\[[0-9]+:NonPelkoThread\\] split_origin\\.cc:", line,
                  ":TestBody split out"))));
}

TEST_F(LoggerTest, FilteredSiteOfAnotherFileDoesNotEvaluateItsOperands) {
  ASSERT_TRUE(SetLogLevel("split_origin", LogLevel::ERROR));
  int evaluated = 0;
  // Two iterations: the second runs the already bound site, which must also skip the increment.
  for (int i = 0; i < 2; ++i) {
    PELKO_LOG_IN_FILE("split_origin.cc", INFO) << ++evaluated;
  }
  EXPECT_EQ(evaluated, 0);
  EXPECT_THAT(provider_->entries(), IsEmpty());
}

TEST_F(LoggerTest, ConcurrentFirstUseBindsOnceAndLogsEveryStatement) {
  auto site = [] { PELKO_LOG(INFO) << "from " << CurrentThreadId(); };
  std::vector<std::thread> threads;
  // Eight threads make their first call at once; every statement must be delivered, whichever
  // thread binds the site.
  for (int i = 0; i < 8; ++i) threads.emplace_back(site);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(provider_->entries().size(), 8u);
}

TEST_F(LoggerTest, RawRecordsAreNeitherTaggedNorRedacted) {
  auto raw = std::make_shared<RecordingInstrumentationProvider>(
      InstrumentationProvider::kRawRecords);
  Logger::SetSink(raw);
  const std::string tag = "push";
  const Location location{"Send", "wtp.cc", 3};
  LogToLogger(LogLevel::ERROR, location, &tag, "client_id=abc");
  const auto entries = raw->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LogLevel::ERROR);
  // The record holds the bare message: no tag, and client_id=abc is not redacted because no line
  // is formatted.
  EXPECT_EQ(entries[0].text, "client_id=abc");
  EXPECT_EQ(entries[0].location.ToString(), "wtp.cc:3:Send");
}

TEST_F(LoggerTest, UnknownFormatReceivesNothing) {
  // 7 is neither kFormattedLines nor kRawRecords, so Log takes its default branch and nothing is
  // thrown that would trigger the standard-error fallback.
  auto deaf = std::make_shared<RecordingInstrumentationProvider>(7);
  Logger::SetSink(deaf);
  CaptureStderr();
  PELKO_LOG(ERROR) << "lost on purpose";
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_THAT(deaf->entries(), IsEmpty());
}

TEST_F(LoggerTest, WithoutALiveProviderLinesGoToStandardError) {
  auto provider = std::make_shared<RecordingInstrumentationProvider>();
  Logger::SetSink(provider);
  // Dropping the only shared_ptr expires the logger's weak reference, so the statement is
  // formatted, redacted and written to standard error.
  provider.reset();
  CaptureStderr();
  PELKO_LOG(INFO) << "access_token=secret";
  EXPECT_THAT(
      GetCapturedStderr(),
      MatchesRegex("\\[[0-9]+:NonPelkoThread\\] logger_test\\.cc:[0-9]+:"
                   "TestBody access_token=<Redacted>\n"));
}

TEST_F(LoggerTest, ThrowingProviderHasTheLineWrittenToStandardError) {
  class ThrowingProvider : public RecordingInstrumentationProvider {
   public:
    using RecordingInstrumentationProvider::RecordingInstrumentationProvider;
    void Log(LogLevel, std::unique_ptr<char[]>) override {
      throw std::runtime_error("host failed");
    }
    void LogRecord(LogLevel, const Location&, absl::string_view) override {
      throw 1;
    }
  };
  // Both formats are tried: the formatted-line call throws a runtime_error and the raw-record call
  // throws an int, and catch(...) handles each.
  for (std::int32_t format : {InstrumentationProvider::kFormattedLines,
                              InstrumentationProvider::kRawRecords}) {
    auto provider = std::make_shared<ThrowingProvider>(format);
    Logger::SetSink(provider);
    CaptureStderr();
    PELKO_LOG(ERROR) << "kept";
    EXPECT_THAT(GetCapturedStderr(), EndsWith(":TestBody kept\n"));
  }
}

TEST_F(LoggerTest, UseAfterCleanupWarnsUntilASinkIsSetAgain) {
  auto site = [] { PELKO_LOG(INFO) << "again"; };
  site();
  Logger::Cleanup();
  CaptureStderr();
  // The site was bound before Cleanup and is still admitted; each call, plus the explicit Get
  // below, prints one warning, three in all.
  site();
  site();
  EXPECT_EQ(Logger::Get(), nullptr);
  EXPECT_EQ(
      GetCapturedStderr(),
      absl::StrCat(kUsedAfterCleanup, kUsedAfterCleanup, kUsedAfterCleanup));

  CaptureStderr();
  // SetSink calls Get itself and warns once before it builds the new logger that records the next
  // "again".
  Logger::SetSink(provider_);
  site();
  EXPECT_EQ(GetCapturedStderr(), kUsedAfterCleanup);
  EXPECT_THAT(provider_->entries(), ElementsAre(Line(LogLevel::INFO, "again"),
                                                Line(LogLevel::INFO, "again")));
}

TEST_F(LoggerTest, CleanupDropsOverridesButKeepsTheGlobalLevel) {
  ASSERT_TRUE(SetLogLevel("timer", LogLevel::NONE));
  SetGlobalLogLevel(LogLevel::ERROR);
  Logger::Cleanup();
  CaptureStderr();
  // Both calls go through Get and warn; with no logger the pointer is the constant FINE cell (0).
  EXPECT_FALSE(SetLogLevel("timer", LogLevel::FINE));
  EXPECT_EQ(GetLogLevelPtr("timer.cc")->load(), 0);  // the FINE cell
  EXPECT_EQ(GetCapturedStderr(),
            absl::StrCat(kUsedAfterCleanup, kUsedAfterCleanup));
  InstallSink(provider_);
  // The new logger has no overrides, so timer.cc is back on the global cell, which has kept ERROR.
  EXPECT_EQ(GetLogLevelPtr("timer.cc"), GetLogLevelPtr(nullptr));
  EXPECT_EQ(GetGlobalLogLevel(), LogLevel::ERROR);
}

// A site that first runs while no logger exists is attempted (each time with
// the warning), and binds to its file's level once a logger exists again.
TEST_F(LoggerTest, SiteFirstRunAfterCleanupBindsOnceALoggerExists) {
  auto site = [] { PELKO_LOG(INFO) << "late"; };
  Logger::Cleanup();
  CaptureStderr();
  // No logger exists, so the site cannot bind, and each attempt prints one warning.
  site();
  site();
  EXPECT_EQ(GetCapturedStderr(),
            absl::StrCat(kUsedAfterCleanup, kUsedAfterCleanup));

  InstallSink(provider_);
  // The override is in place before the site first binds, so it binds to the ERROR cell and the
  // INFO statement stays dropped.
  ASSERT_TRUE(SetLogLevel("logger_test", LogLevel::ERROR));
  site();
  SetGlobalLogLevel(LogLevel::FINE);
  site();
  EXPECT_THAT(provider_->entries(), IsEmpty());
}

TEST_F(LoggerTest, SiteFirstRunAfterCleanupThenFollowsTheGlobalLevel) {
  auto site = [] { PELKO_LOG(FINE) << "late"; };
  Logger::Cleanup();
  CaptureStderr();
  site();
  EXPECT_EQ(GetCapturedStderr(), kUsedAfterCleanup);

  InstallSink(provider_);
  // The site now binds to the global cell at INFO, so FINE is dropped until the global level is
  // lowered.
  site();
  EXPECT_THAT(provider_->entries(), IsEmpty());
  SetGlobalLogLevel(LogLevel::FINE);
  site();
  EXPECT_THAT(provider_->entries(), ElementsAre(Line(LogLevel::FINE, "late")));
}

}  // namespace
}  // namespace pelko
