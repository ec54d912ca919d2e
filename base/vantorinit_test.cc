/*
 * Exercises VantorInitializer: file-scope module initialisers record their runs in Ran() or
 * running_in_inner, and the tests check run order, once-only running, nesting, slow-run logging
 * and the fatal cases. Module initialisers run once per binary, so later tests rely on earlier
 * ones having run them, and the test order must stay as it is. Each death test runs its statement
 * in a child process, so the objects and registrations it makes never reach the other tests.
 */
#include "base/vantorinit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "base/testing/recording_log_sink.h"
#include "base/vlog_is_on.h"

namespace {

// Built on first use and never destroyed, so it exists whenever an initialiser body pushes to it,
// whatever the order of static construction.
std::vector<std::string>& Ran() {
  static auto* const ran = new std::vector<std::string>;
  return *ran;
}
std::set<std::string> running_in_inner;

}  // namespace

// dep_b is registered before dep_a so that the name order, not the registration order, has to
// produce the expected dep_a, dep_b sequence.
REGISTER_MODULE_INITIALIZER(dep_b, { Ran().push_back("dep_b"); });
REGISTER_MODULE_INITIALIZER(dep_a, { Ran().push_back("dep_a"); });
REGISTER_MODULE_INITIALIZER(with_deps, { Ran().push_back("with_deps"); });
// Declared B first: dependencies still run in name order.
REGISTER_MODULE_INITIALIZER_SEQUENCE(dep_b, with_deps);
REGISTER_MODULE_INITIALIZER_SEQUENCE(dep_a, with_deps);

REGISTER_MODULE_INITIALIZER(inner, {
  base::GetRunningModuleInitializers(&running_in_inner);
});
DECLARE_MODULE_INITIALIZER(inner);
// outer requires inner from inside its own body, so both are running when inner takes its
// snapshot.
REGISTER_MODULE_INITIALIZER(outer, { REQUIRE_MODULE_INITIALIZED(inner); });

// 101 ms is just over the 100 ms threshold, so a logged run matches the 1xx ms pattern below.
REGISTER_MODULE_INITIALIZER(slow_one, {
  std::this_thread::sleep_for(std::chrono::milliseconds(101));
});
REGISTER_MODULE_INITIALIZER(slow_two, {
  std::this_thread::sleep_for(std::chrono::milliseconds(101));
});

namespace base {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

void Nothing() {}

// The tests run in this order: the module initialisers run once per binary.
TEST(VantorInitTest, NothingRunsAtRegistration) {
  // Prefilled with "stale" so an empty result shows that the call replaces the set rather than
  // adding to it.
  std::set<std::string> running = {"stale"};
  GetRunningModuleInitializers(&running);
  EXPECT_THAT(running, IsEmpty());
  EXPECT_THAT(Ran(), IsEmpty());
  RunInitializers("type_nobody_registered");
}

TEST(VantorInitTest, RequireRunsDependenciesFirstInNameOrder) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_v, 4);
  testing::ScopedRecordingLogSink sink;
  // The second call finds with_deps done and runs nothing, so each name appears once in Ran().
  REQUIRE_MODULE_INITIALIZED(with_deps);
  REQUIRE_MODULE_INITIALIZED(with_deps);
  EXPECT_THAT(Ran(), ElementsAre("dep_a", "dep_b", "with_deps"));
  const std::vector<std::string> lines = sink.texts();
  // At verbose level 4 the run logs the require, the start, each dependency edge and a finish line
  // per initialiser; these trivial bodies finish in 0 ms.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Requiring     module:with_deps");
  EXPECT_EQ(lines[1], "Initializing  module:with_deps");
  EXPECT_EQ(lines[2], "Dependency on module:dep_a from module:with_deps");
  EXPECT_THAT(lines, Contains("Finished      module:dep_a in 0 ms"));
}

TEST(VantorInitTest, NestedRequireListsBothRunningModules) {
  REQUIRE_MODULE_INITIALIZED(outer);
  // A std::set, so the two running names come back sorted.
  EXPECT_THAT(running_in_inner, ElementsAre("inner", "outer"));
  std::set<std::string> running;
  GetRunningModuleInitializers(&running);
  EXPECT_THAT(running, IsEmpty());
}

TEST(VantorInitTest, SlowInitializersSpeakUpOnceFlagsAreParsed) {
  testing::ScopedRecordingLogSink sink;
  // Runs before flags are marked parsed, so its 101 ms passes silently and the sink records only
  // slow_two's line.
  REQUIRE_MODULE_INITIALIZED(slow_one);
  vantorinit_internal::SetFlagsParsed(true);
  REQUIRE_MODULE_INITIALIZED(slow_two);
  vantorinit_internal::SetFlagsParsed(false);
  ASSERT_EQ(sink.texts().size(), 1u);
  EXPECT_THAT(sink.texts()[0],
              ::testing::MatchesRegex("Finished      module:slow_two in "
                                      "1[0-9][0-9] ms"));
}

int run_all_count = 0;
void CountRun() { ++run_all_count; }

// Not "module": the start-up phases of this library may run only in it.
TEST(VantorInitTest, RunAllRunsEachOnce) {
  // Both use CountRun, so the counter reaches 2 only when each runs once.
  static VantorInitializer one("run_all_test", "one", &CountRun);
  static VantorInitializer two("run_all_test", "two", &CountRun);
  RunInitializers("run_all_test");
  EXPECT_EQ(run_all_count, 2);
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_v, 4);
  testing::ScopedRecordingLogSink sink;
  // A second run of the same type finds both done and logs nothing, even at level 4.
  RunInitializers("run_all_test");
  EXPECT_EQ(run_all_count, 2);
  EXPECT_THAT(sink.texts(), IsEmpty());
}

TEST(VantorInitTest, RepeatedDependencyLogsOnce) {
  static VantorInitializer first("repeat_test", "first", &Nothing);
  static VantorInitializer second("repeat_test", "second", &Nothing);
  testing::ScopedRecordingLogSink sink;
  // Declaring the same edge twice is not fatal; the second declaration only logs.
  InitializerDependency("repeat_test", "second", &second, {"first", &first});
  InitializerDependency("repeat_test", "second", &second, {"first", &first});
  EXPECT_THAT(sink.texts(),
              ElementsAre("Repeated dependency declaration to run 'first' "
                          "before 'second'"));
}

TEST(VantorInitTest, RegisteringAfterARunIsLate) {
  testing::ScopedRecordingLogSink sink;
  // Module initialisers already ran above, so this registration is reported as late, yet Require
  // still runs it.
  static VantorInitializer late("module", "late_one", &Nothing);
  EXPECT_THAT(sink.texts(),
              ElementsAre("Registering initializer 'late_one' too late: some "
                          "initializers of type 'module' have executed"));
  late.Require();
}

TEST(VantorInitDeathTest, CyclesAndMissingObjectsAreFatal) {
  // A and B depend on each other, so running either reaches the other while it is still active.
  EXPECT_DEATH(
      {
        static VantorInitializer a("cycle_test", "A", &Nothing);
        static VantorInitializer b("cycle_test", "B", &Nothing);
        InitializerDependency("cycle_test", "A", &a, {"B", &b});
        InitializerDependency("cycle_test", "B", &b, {"A", &a});
        RunInitializers("cycle_test");
      },
      "Check failed: !init->is_active_ : Cycle involving initializer "
      "'A'of type cycle_test");
  // The dependency's storage was never constructed, so its name and type read as empty in the
  // message.
  EXPECT_DEATH(
      {
        static VantorInitializer a("missing_test", "A", &Nothing);
        // Zero-filled, as a global whose constructor has not run yet.
        alignas(VantorInitializer) static char
            never_constructed[sizeof(VantorInitializer)] = {};
        InitializerDependency(
            "missing_test", "A", &a,
            {"B", reinterpret_cast<VantorInitializer*>(never_constructed)});
        a.Require();
      },
      "Wow! We've managed to attempt to run initializer '' of type  before "
      "it has been registered");
}

TEST(VantorInitDeathTest, OneNameOneObject) {
  EXPECT_DEATH(
      {
        static VantorInitializer a("dup_test", "x", &Nothing);
        static VantorInitializer b("dup_test", "x", &Nothing);
      },
      "Check failed: .* There is more than one initializer with name 'x'");
  // Constructing twice at the same address hits the per-object check rather than the
  // duplicate-name check of the case above.
  EXPECT_DEATH(
      {
        alignas(
            VantorInitializer) static char storage[sizeof(VantorInitializer)];
        new (storage) VantorInitializer("dup_test", "y", &Nothing);
        new (storage) VantorInitializer("dup_test", "y", &Nothing);
      },
      "Check failed: !idata->initializer_obj_constructed : Multiple "
      "occurrences of initializer 'y'");
}

}  // namespace
}  // namespace base
