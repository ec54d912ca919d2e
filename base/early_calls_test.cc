/*
 * Tests early-call reporting on private allowlists: which entry FindEntry picks, which severities
 * Report logs for each flag pair, what a module initialiser's report looks like, and that unknown
 * calls die by default while calls after InitVantor are silent. ScopedActions restores both flags,
 * and each test builds its own TestAllowlist, so `reported` marks never leak between cases.
 */
#include "base/early_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/init_vantor.h"
#include "base/log_severity.h"
#include "base/testing/recording_log_sink.h"
#include "base/vantorinit.h"

namespace {

using ::base::ERROR;
using ::base::FLAGS_temp_bad_calls_before_init_vantor_returns_action;
using ::base::
    FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action;
using ::base::GrandfatheredEntry;
using ::base::INFO;
using ::base::early_calls_internal::Allowlist;
using ::base::early_calls_internal::FindEntry;
using ::base::early_calls_internal::Report;
using ::base::testing::RecordingLogSink;
using ::base::testing::ScopedRecordingLogSink;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Sets both action flags for a scope.
class ScopedActions {
 public:
  // Saves both flags before overwriting them; the destructor puts the saved values back.
  ScopedActions(std::int32_t bad, std::int32_t grandfathered)
      : bad_(FLAGS_temp_bad_calls_before_init_vantor_returns_action),
        grandfathered_(
            FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action) {
    FLAGS_temp_bad_calls_before_init_vantor_returns_action = bad;
    FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action =
        grandfathered;
  }
  ~ScopedActions() {
    FLAGS_temp_bad_calls_before_init_vantor_returns_action = bad_;
    FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action =
        grandfathered_;
  }

 private:
  std::int32_t bad_;
  std::int32_t grandfathered_;
};

// A fresh allowlist per test: the initialiser below is grandfathered, the
// restricted table knows none, and every stack trace matches "Stack trace:".
struct TestAllowlist {
  GrandfatheredEntry restricted[1] = {{"early_calls_other", 2, false}};
  GrandfatheredEntry by_initializer[2] = {{"early_calls_quiet", 0, false},
                                          {"early_calls_reporter", 2, false}};
  // CurrentStackTrace always begins with "Stack trace:", so this entry matches any call that
  // reaches the stack search.
  GrandfatheredEntry by_stack[1] = {{"Stack trace:", 2, false}};
  Allowlist allowlist{restricted, by_initializer, by_stack};
};

// Read by the early_calls_reporter initialiser; null makes it return without reporting.
TestAllowlist* reporter_allowlist = nullptr;

}  // namespace

// Reports twice while it runs as a module initialiser (when a test set
// its allowlist; InitVantor runs it too).
REGISTER_MODULE_INITIALIZER(early_calls_reporter, {
  if (reporter_allowlist == nullptr) return;
  Report(reporter_allowlist->allowlist, "file");
  Report(reporter_allowlist->allowlist, "file");
});

namespace {

TEST(EarlyCallsTest, GrandfatheredInitializerReportsOnce) {
  TestAllowlist tables;
  reporter_allowlist = &tables;
  ScopedRecordingLogSink sink;
  // The two reports inside the initialiser yield one log entry, because the second finds the entry
  // already marked.
  REQUIRE_MODULE_INITIALIZED(early_calls_reporter);
  const std::vector<RecordingLogSink::Entry> entries = sink.entries();
  ASSERT_THAT(entries, SizeIs(1));
  EXPECT_EQ(entries[0].severity, ERROR);
  EXPECT_THAT(entries[0].text_message,
              StartsWith("file: InitVantor() has not finished yet.  "));
  EXPECT_THAT(entries[0].text_message,
              HasSubstr("Initializers running: { early_calls_reporter }   "
                        "grandfathered: early_calls_reporter  Stack trace:"));
  EXPECT_THAT(entries[0].text, HasSubstr("init_vantor:"));
  EXPECT_TRUE(tables.by_initializer[1].reported);
  // Reset so that later runs of the initialiser do not reach these tables after they go out of
  // scope.
  reporter_allowlist = nullptr;
}

TEST(EarlyCallsTest, FindsByInitializerThenByStack) {
  TestAllowlist tables;
  const struct {
    const char* what;
    std::set<std::string> running;
    const GrandfatheredEntry* expected;
  } cases[] = {
      {"file", {"early_calls_quiet"}, &tables.by_initializer[0]},
      {"file",
       {"early_calls_quiet", "early_calls_reporter"},
       &tables.by_initializer[1]},
      {"file", {"unknown"}, &tables.by_stack[0]},
      {"file", {}, &tables.by_stack[0]},
      // Restricted kinds never look at the stack.
      {"RPC", {"early_calls_reporter"}, nullptr},
      {"Socket", {}, nullptr},
      {"RPC", {"early_calls_other"}, &tables.restricted[0]},
  };
  for (const auto& c : cases) {
    // The case with two running initialisers returns by_initializer[1], the last match in set
    // order; an empty set falls through to the stack entry.
    EXPECT_EQ(FindEntry(tables.allowlist, c.what, c.running), c.expected)
        << c.what;
  }
}

TEST(EarlyCallsTest, ActionsFromTheFlags) {
  const struct {
    std::int32_t bad;
    std::int32_t grandfathered;
    const char* what;
    std::vector<int> severities;
  } cases[] = {
      {0, 0, "file", {}},           {0, 0, "RPC", {}},
      {1, -1, "RPC", {INFO, INFO}}, {2, -1, "RPC", {ERROR, ERROR}},
      {0, -1, "file", {ERROR}},     {0, 1, "file", {INFO}},
      {2, 0, "file", {}},
  };
  for (const auto& c : cases) {
    TestAllowlist tables;
    ScopedActions actions(c.bad, c.grandfathered);
    ScopedRecordingLogSink sink;
    // Two reports per case show the once-only rule: a grandfathered hit logs at most once, while
    // an unmatched restricted call logs each time.
    Report(tables.allowlist, c.what);
    Report(tables.allowlist, c.what);
    std::vector<int> severities;
    for (const auto& entry : sink.entries())
      severities.push_back(entry.severity);
    EXPECT_EQ(severities, c.severities)
        << c.bad << " " << c.grandfathered << " " << c.what;
    // The stack entry is marked whenever a file report gets past the both-zero early return, even
    // when the resulting action is 0, as in the case 2, 0.
    EXPECT_EQ(
        tables.by_stack[0].reported,
        c.what == std::string("file") && (c.bad != 0 || c.grandfathered != 0))
        << c.bad << " " << c.grandfathered << " " << c.what;
  }
}

TEST(EarlyCallsTest, ProgramTablesAnswerDefaultActions) {
  // The program's restricted table is empty, so an RPC finds no entry and gets -1; the file call
  // finds command_line_flags_parsed with default 2.
  EXPECT_EQ(base::GrandfatheredAction("RPC", "command_line_flags_parsed"), -1);
  EXPECT_EQ(base::GrandfatheredAction("file", "command_line_flags_parsed"), 2);
}

TEST(EarlyCallsDeathTest, UnknownCallsAreFatalByDefault) {
  // Runs in a child process with the flags as the binary starts, and the test expects those values
  // to be fatal for an unmatched RPC.
  EXPECT_DEATH(base::ReportBadCallBeforeInitVantorReturns("RPC"),
               "RPC: InitVantor\\(\\) has not finished yet");
}

TEST(EarlyCallsDeathTest, AnyOtherActionIsFatal) {
  TestAllowlist tables;
  // Action 7 maps to FATAL in SeverityOfAction; the message names the stack entry that matched.
  ScopedActions actions(0, 7);
  EXPECT_DEATH(Report(tables.allowlist, "file"), "grandfathered: Stack trace:");
}

TEST(EarlyCallsDeathTest, NothingAfterStartUp) {
  // In a child process, InitVantor finishes start-up first, so even with both flags at 7 the
  // report returns at once and nothing is logged.
  EXPECT_EXIT(
      {
        std::vector<std::string> texts = {"/bin/prog"};
        char* pointer = texts[0].data();
        char** argv = &pointer;
        int argc = 1;
        base::InitVantor("usage", &argc, &argv, 1);
        ScopedActions actions(7, 7);
        ScopedRecordingLogSink sink;
        base::ReportBadCallBeforeInitVantorReturns("RPC");
        std::exit(sink.entries().empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
