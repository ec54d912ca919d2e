/*
 * Tests the start-up sequence of InitVantor: its state before and after, the phantom-detection
 * hook, flag parsing, the start time text, the notes it logs, silent mode and the start-up flag
 * defaults. InitVantor runs only once per process, so the sequence itself lives in DISABLED_
 * tests. The parent tests run those as child runs of this binary and check their exit code and
 * captured output. Death tests cover misuse of the phases and of the hook setter.
 */
#include "base/init_vantor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "base/flag_access.h"
#include "base/logging_flags.h"
#include "base/mlock_flags.h"
#include "base/testing/child_process.h"
#include "base/vantorinit.h"

namespace {

// Set by Hook. The child test registers Hook as the phantom-detection initializer and checks that
// InitVantor ran it.
bool hook_called = false;
void Hook() { hook_called = true; }

}  // namespace

REGISTER_MODULE_INITIALIZER(after_start, {});

namespace base {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Returns the flag's current value in its text form, as GetFlagValueText writes it, so tests
// compare any flag type by strings such as "true" or "3".
std::string Flag(const char* name) {
  std::string value;
  GetFlagValueText(name, &value);
  return value;
}

// InitVantor runs once per process: in a child run of this binary.
TEST(InitVantorChild, DISABLED_RunTheSequence) {
  // The strings own the argument bytes and the vector below points into them, giving InitVantor a
  // mutable argv. `texts` must outlive every use of argv.
  std::vector<std::string> texts = {"/bin/prog", "--uid=bob", "--v=1", "pos",
                                    "--nice_priority_level=5"};
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  int argc = static_cast<int>(pointers.size());
  char** argv = pointers.data();
  // The hook must be registered before InitVantor, which is expected to call it during the
  // sequence.
  NuskletLibPhantomDetectionInit::Set(&Hook);
  EXPECT_EQ(GetInitVantorState(), BEFORE_INIT_VANTOR);
  EXPECT_STREQ(ProgramStartTimeText(), "");
  // Afterwards argc is 2: the three flags are removed, leaving "/bin/prog" and "pos".
  InitVantor("usage", &argc, &argv, 1);
  WaitForInitVantorDone();
  EXPECT_EQ(GetInitVantorState(), AFTER_INIT_VANTOR);
  EXPECT_TRUE(hook_called);
  EXPECT_EQ(argc, 2);
  // The start time text is empty before the sequence and 24 characters long after it.
  EXPECT_EQ(std::strlen(ProgramStartTimeText()), 24u);
  EXPECT_EQ(Flag("gid"), "bob");
  EXPECT_FALSE(absl::GetFlag(FLAGS_silent_init));
  // The phases are done: requiring them now does nothing.
  REQUIRE_MODULE_INITIALIZED(command_line_flags_parsed);
  // A second InitVantor dies on its state check, because the state is no longer
  // BEFORE_INIT_VANTOR.
  EXPECT_DEATH(InitVantor("", &argc, &argv, 1),
               "previous_init_vantor_state == BEFORE_INIT_VANTOR");
  // The parent looks for this line to know that the child reached the end of the test.
  std::printf("child done\n");
}

TEST(InitVantorChild, DISABLED_Silently) {
  char arg0[] = "prog";
  char arg1[] = "--silent_init=true";
  char arg2[] = "--uid=ann";
  char* args[] = {arg0, arg1, arg2};
  int argc = 3;
  char** argv = args;
  // Run with a null usage text. The parent checks that "--silent_init=true" suppresses the process
  // facts and the "No attempt" notes.
  InitVantorWithoutIdentityChange(nullptr, &argc, &argv, 0);
  EXPECT_EQ(Flag("gid"), "=uid");
  EXPECT_FALSE(absl::GetFlag(FLAGS_silent_init));
}

TEST(InitVantorTest, SequenceParsesLogsAndRunsInitializers) {
  // Runs the disabled child test in a separate process. Each listed fragment must then appear
  // somewhere in its combined output.
  const testing::ChildResult child = testing::RunTestsInChild(
      "-u TEST_TMPDIR", "InitVantorChild.DISABLED_RunTheSequence");
  EXPECT_EQ(child.exit_code, 0) << child.output;
  for (const char* line :
       {"init_vantor:", "] Running on Windows.  No attempt to set nice to 5\n",
        "] Running on Windows.  No attempt to change to group bob\n",
        "] Running on Windows.  No attempt to setuid to user bob\n",
        "] Process id ", "] Current working directory C:\\",
        "] Current timezone is ", "] Build tool: \n",
        "] Command line arguments:\n", "] argv[0]: '/bin/prog'\n",
        "] argv[1]: '--uid=bob'\n", "] argv[3]: 'pos'\n", "child done\n"}) {
    EXPECT_THAT(child.output, HasSubstr(line));
  }
}

TEST(InitVantorTest, SilentInitSuppressesTheNotesAndFacts) {
  const testing::ChildResult child = testing::RunTestsInChild(
      "-u TEST_TMPDIR", "InitVantorChild.DISABLED_Silently");
  EXPECT_EQ(child.exit_code, 0) << child.output;
  // With silent init, neither the process facts nor the platform notes are logged.
  EXPECT_THAT(child.output, Not(HasSubstr("Process id")));
  EXPECT_THAT(child.output, Not(HasSubstr("No attempt")));
}

// Each statement runs in its own death-test child: requiring a phase outside the sequence,
// registering a null hook, and registering a hook twice.
TEST(InitVantorDeathTest, PhasesBelongToTheSequence) {
  EXPECT_DEATH(REQUIRE_MODULE_INITIALIZED(command_line_flags_parsed),
               "Check failed: after_command_line_flags_parsing Can't call "
               "REQUIRE_MODULE_INITIALIZED\\(command_line_flags_parsed\\): "
               "InitVantor does it for you\\.");
  EXPECT_DEATH(NuskletLibPhantomDetectionInit::Set(nullptr),
               "Check failed: initializer != nullptr");
  EXPECT_DEATH(
      {
        NuskletLibPhantomDetectionInit::Set(&Hook);
        NuskletLibPhantomDetectionInit::Set(&Hook);
      },
      "NuskletLibPhantomDetectionInit::Set\\(\\) called twice\\.");
}

// Checks start-up flag defaults and which file defines "chroot" and "mlock_style".
// IsValidMlockStyle accepts only the exact listed names, so a case change, a missing suffix, a
// leading space or a prefix is rejected.
TEST(InitVantorTest, StartUpFlags) {
  EXPECT_EQ(Flag("gid"), "=uid");
  EXPECT_EQ(Flag("syslog_on_start"), "true");
  EXPECT_EQ(Flag("temp_bad_calls_before_init_vantor_returns_action"), "3");
  EXPECT_EQ(
      Flag("temp_grandfathered_bad_calls_before_init_vantor_returns_action"),
      "-1");
  EXPECT_EQ(absl::FindCommandLineFlag("chroot")->Filename(),
            "base/init_vantor");
  EXPECT_EQ(absl::FindCommandLineFlag("mlock_style")->Filename(),
            "base/mlock_flags");
  for (const char* valid : {"", "none", "startup", "all", "executable",
                            "executable-hot", "executable-all"}) {
    EXPECT_TRUE(IsValidMlockStyle(valid)) << valid;
  }
  for (const char* invalid : {"None", "executable-", " all", "al"}) {
    EXPECT_FALSE(IsValidMlockStyle(invalid)) << invalid;
  }
}

}  // namespace
}  // namespace base
