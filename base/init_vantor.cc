/*
 * Runs the program's start-up sequence once. The shared state moves from BEFORE_INIT_VANTOR
 * through DURING_INIT_VANTOR to AFTER_INIT_VANTOR under state_lock, and a second call fails its
 * check. In order, the sequence sets up symbolization, records the start time and starts the
 * socket layer. It then runs the first phase, parses the command line, handles usage flags and
 * runs the second phase. Next it logs notes and process facts, chains a terminate handler and runs
 * the module initializers. Last it calls the phantom-detection hook and backtrace completion, then
 * wakes waiters.
 */
#include "base/init_vantor.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>

#include "absl/debugging/symbolize.h"
#include "absl/flags/flag.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/usage.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/build_info.h"
#include "base/commandlineflags.h"
#include "base/flag_access.h"
#include "base/flag_parsing.h"
#include "base/log_message.h"
#include "base/logging.h"
#include "base/logging_flags.h"
#include "base/program_args.h"
#include "base/raw_log_hooks.h"
#include "base/vantorinit.h"
#include "base/vlog_is_on.h"
#include "base/working_directory.h"
#include "platform/win32/processthreadsapi.h"
#include "platform/win32/winsock2.h"

namespace base {
namespace {

// Names this file in log lines and check failures.
constexpr char kFile[] = "base/init_vantor";
constexpr char kPlatform[] = "Windows";

// The V1 flags of start-up. This platform changes no identity or priority
// (the notes say so) and writes no syslog; the two action flags are read
// by the early-call reports.
std::string FLAGS_uid;
std::string FLAGS_defuid;
// "=uid" is a marker that NoteIdentity replaces with the --uid value.
std::string FLAGS_gid = "=uid";
std::string FLAGS_defgid = "=uid";
std::int32_t FLAGS_nice_priority_level = 0;
std::int32_t FLAGS_defnice_priority_level = 0;
bool FLAGS_syslog_on_start = true;
bool FLAGS_defsyslog_on_start = true;
std::string FLAGS_data_version;
std::string FLAGS_defdata_version;

}  // namespace

// Exported so the early-call reports can read it; its default stays in this file's anonymous
// namespace.
std::int32_t FLAGS_temp_bad_calls_before_init_vantor_returns_action = 3;
std::int32_t
    FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action = -1;

namespace {

std::int32_t FLAGS_deftemp_bad_calls_before_init_vantor_returns_action = 3;
std::int32_t
    FLAGS_deftemp_grandfathered_bad_calls_before_init_vantor_returns_action =
        -1;

// The array exists only for its elements' construction, which registers each flag with its value
// and default during static initialization.
[[maybe_unused]] const V1FlagRegisterer registerers[] = {
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "uid", "string",
        "If root, switch to this user id (or empty-string not to switch)",
        kFile, &FLAGS_uid, &FLAGS_defuid),
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "gid", "string",
        "If root, switch to this group id (matches --uid unless overridden)",
        kFile, &FLAGS_gid, &FLAGS_defgid),
    RegisterCommandLineV1Flag(V1FlagRegisterer(), "nice_priority_level",
                              "int32", "Nice priority level of the program",
                              kFile, &FLAGS_nice_priority_level,
                              &FLAGS_defnice_priority_level),
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "syslog_on_start", "bool",
        "syslog() on program start-up.  We collect these logs to identify "
        "used (vs obsolete) binaries",
        kFile, &FLAGS_syslog_on_start, &FLAGS_defsyslog_on_start),
    RegisterCommandLineV1Flag(V1FlagRegisterer(), "data_version", "string",
                              "Data version of the server", kFile,
                              &FLAGS_data_version, &FLAGS_defdata_version),
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "temp_bad_calls_before_init_vantor_returns_action",
        "int32",
        "behaviour on an illegal call before InitVantor() returns.  "
        "0=ignore; 1=INFO log; 2=ERROR log; 3=FATAL.  This flag may be "
        "removed at will, and the behaviour will be FATAL.  Please do not "
        "count on the flag continuing to exist; instead fix your code not to "
        "make illegal calls before InitVantor() returns.",
        kFile, &FLAGS_temp_bad_calls_before_init_vantor_returns_action,
        &FLAGS_deftemp_bad_calls_before_init_vantor_returns_action),
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(),
        "temp_grandfathered_bad_calls_before_init_vantor_returns_action",
        "int32",
        "behaviour on an illegal, but temporarily permitted calls before "
        "InitVantor() returns.  -1 is default for the allowlist entry.  "
        "0=ignore; 1=INFO log; 2=ERROR log; 3=FATAL.  This flag may be "
        "removed at will, and the behaviour will be FATAL.  Please do not "
        "count on the flag continuing to exist; instead fix your code not to "
        "make illegal calls before InitVantor() returns.",
        kFile,
        &FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action,
        &FLAGS_deftemp_grandfathered_bad_calls_before_init_vantor_returns_action),
};

// Constant-initialized, so it can be locked even by code running during static initialization.
ABSL_CONST_INIT absl::Mutex state_lock(absl::kConstInit);
InitVantorState state ABSL_GUARDED_BY(state_lock) = BEFORE_INIT_VANTOR;
// Set at most once by NuskletLibPhantomDetectionInit::Set and read once, when the state becomes
// AFTER_INIT_VANTOR.
void (*phantom_detection)() ABSL_GUARDED_BY(state_lock) = nullptr;

// Each of these is true only around one REQUIRE_MODULE_INITIALIZED call, so the matching phase
// initializer fails its check when required from anywhere else.
std::atomic<bool> doing_command_line_flags_parsing{false};
std::atomic<bool> after_command_line_flags_parsing{false};
std::atomic<bool> flags_parsed{false};
// A fixed array, so ProgramStartTimeText can return it, empty, before InitVantor fills it.
char start_time_text[64] = "";
std::terminate_handler previous_terminate_handler = nullptr;

// Heap-allocated and never destroyed, so waiters can still use it during exit.
absl::Notification& DoneNotification() {
  static auto* const done = new absl::Notification;
  return *done;
}

// Registered with atexit to pair the WSAStartup in the sequence.
void ShutDownSockets() { WSACleanup(); }

// The previous handler is called first; abort ends the process if it returns or if there was none.
void CallPreviousTerminateHandler() {
  if (previous_terminate_handler != nullptr) previous_terminate_handler();
  std::abort();
}

// True while FLAGS_silent_init is set; the sequence clears it after the module initializers.
bool Silent() { return absl::GetFlag(FLAGS_silent_init); }

void RecordStartTime() {
  const std::time_t now = std::time(nullptr);
  char start_time[64];
  BASE_CHECK_AS(kFile, ctime_r(&now, start_time) != nullptr,
                "ctime_s(start_time, sizeof(start_time), &now) != -1")
      << std::strerror(errno);
  std::snprintf(start_time_text, sizeof(start_time_text), "%s", start_time);
  // ctime_r's text ends with a newline, which the next lines drop to leave 24 characters; the
  // length check keeps len - 1 from wrapping.
  const std::size_t len = std::strlen(start_time_text);
  BASE_CHECK_GT(kFile, len, 0U);
  start_time_text[len - 1] = '\0';
}

void NoteIdentity() {
  // Returning when silent also leaves FLAGS_gid holding "=uid".
  if (Silent()) return;
  const std::string chroot = absl::GetFlag(FLAGS_chroot);
  if (!chroot.empty() && BASE_VLOG_IS_ON(kFile, 1)) {
    BASE_LOG(kFile, INFO) << "Running on " << kPlatform
                          << ".  No attempt to chroot to " << chroot;
  }
  // Through the marker, gid follows uid, so an empty --uid also leaves out the group note.
  if (FLAGS_gid == "=uid") FLAGS_gid = FLAGS_uid;
  if (!FLAGS_gid.empty() && BASE_VLOG_IS_ON(kFile, 1)) {
    BASE_LOG(kFile, INFO) << "Running on " << kPlatform
                          << ".  No attempt to change to group " << FLAGS_gid;
  }
  if (!FLAGS_uid.empty() && BASE_VLOG_IS_ON(kFile, 1)) {
    BASE_LOG(kFile, INFO) << "Running on " << kPlatform
                          << ".  No attempt to setuid to user " << FLAGS_uid;
  }
}

void LogProcessFacts() {
  BASE_LOG(kFile, INFO) << "Process id " << GetCurrentProcessId();
  std::string directory;
  // On failure a warning with the system error is logged, and the directory line still follows.
  if (!CurrentWorkingDirectory(&directory)) {
    LogMessage(kFile, __LINE__, WARNING).WithPerror() << "getcwd() failed";
  }
  BASE_LOG(kFile, INFO) << "Current working directory " << directory;
  BASE_LOG(kFile, INFO) << "Current timezone is "
                        << absl::FormatTime("%Z (currently UTC %Ez)",
                                            absl::Now(), absl::LocalTimeZone());
  BASE_LOG(kFile, INFO) << BuildInfo::BuiltOn();
  BASE_LOG(kFile, INFO) << " at " << BuildInfo::BuiltBy();
  BASE_LOG(kFile, INFO) << " as " << BuildInfo::TargetLabel();
  BASE_LOG(kFile, INFO) << " for " << BuildInfo::ConfigurationName();
  if (!BuildInfo::BuiltFrom().empty()) {
    BASE_LOG(kFile, INFO) << " from " << BuildInfo::BuiltFrom();
  }
  if (!BuildInfo::BuildLabel().empty()) {
    BASE_LOG(kFile, INFO) << "Build label: " << BuildInfo::BuildLabel();
  }
  BASE_LOG(kFile, INFO) << "Build tool: " << BuildInfo::BuildTool();
  BASE_LOG(kFile, INFO) << "Build target: " << BuildInfo::OutputPath();
  BASE_LOG(kFile, INFO) << "Command line arguments:";
  const std::vector<std::string>& args = GetArgvList();
  for (std::size_t i = 0; i < args.size(); ++i) {
    BASE_LOG(kFile, INFO) << "argv[" << i << "]: '" << args[i] << "'";
  }
}

void RunInitVantor(const char* usage, int* argc, char*** argv, int remove_flags,
                   bool identity_notes) {
  // Set up first, so stack traces from any later failure in the sequence can be symbolized.
  absl::InitializeSymbolizer((*argv)[0]);
  InitVantorState previous_init_vantor_state;
  {
    // The state is swapped under the lock and checked after release, so any second call, even a
    // concurrent one, finds a state other than BEFORE_INIT_VANTOR and fails.
    absl::MutexLock lock(&state_lock);
    previous_init_vantor_state = state;
    state = DURING_INIT_VANTOR;
  }
  BASE_CHECK_EQ(kFile, previous_init_vantor_state, BEFORE_INIT_VANTOR);
  // A null or empty usage leaves the program usage message as it was.
  if (usage != nullptr && *usage != '\0') absl::SetProgramUsageMessage(usage);
  RecordStartTime();

  WSADATA wsa_data;
  WSAStartup(MAKEWORD(2, 0), &wsa_data);
  // Registered right after the start so the socket layer is shut down at normal exit.
  std::atexit(&ShutDownSockets);

  const char* test_tmpdir = std::getenv("TEST_TMPDIR");
  // An empty TEST_TMPDIR is treated as unset.
  if (test_tmpdir != nullptr && *test_tmpdir != '\0') {
    SetFlagValue("datadir", test_tmpdir);
  }

  // Initializers declared to run before the first phase run inside this window, before any flag is
  // parsed.
  doing_command_line_flags_parsing = true;
  REQUIRE_MODULE_INITIALIZED(command_line_flags_parsing);
  doing_command_line_flags_parsing = false;

  // Parses all but the usage flags; any non-zero remove_flags means true.
  ParseNonHelpFlags(argc, argv, remove_flags != 0);
  // Published both here and to vantorinit before the usage flags are handled.
  flags_parsed = true;
  vantorinit_internal::SetFlagsParsed(true);
  InitRawLogTimeZone();
  // The completion is kept and called at the very end, after the phantom hook.
  const BacktraceAtCompletion completion = EnableBacktraceAt();

  // Handled after parsing, so the usage output sees every flag. -1 means no usage flag was given;
  // any other value ends the process with that code.
  const int exit_code = absl::flags_internal::HandleUsageFlags(
      std::cout, absl::ProgramUsageMessage());
  if (exit_code != -1) std::exit(exit_code);

  after_command_line_flags_parsing = true;
  REQUIRE_MODULE_INITIALIZED(command_line_flags_parsed);
  after_command_line_flags_parsing = false;

  // Only a verbose note: the priority is never changed.
  if (FLAGS_nice_priority_level != 0 && !Silent() &&
      BASE_VLOG_IS_ON(kFile, 1)) {
    BASE_LOG(kFile, INFO) << "Running on " << kPlatform
                          << ".  No attempt to set nice to "
                          << FLAGS_nice_priority_level;
  }
  // InitVantorWithoutIdentityChange passes false and skips these notes.
  if (identity_notes) NoteIdentity();
  if (!Silent()) LogProcessFacts();

  // Installed before the module initializers, so a termination inside them passes through the
  // chain.
  previous_terminate_handler =
      std::set_terminate(&CallPreviousTerminateHandler);
  RunInitializers("module");
  // From here on Silent() is false.
  absl::SetFlag(&FLAGS_silent_init, false);

  // The hook is read under the lock but called after release, so it may call GetInitVantorState
  // without blocking on the same mutex.
  void (*hook)() = nullptr;
  {
    absl::MutexLock lock(&state_lock);
    state = AFTER_INIT_VANTOR;
    hook = phantom_detection;
  }
  if (hook != nullptr) hook();
  if (completion != nullptr) completion();
  // Wakes every WaitForInitVantorDone caller; later callers return at once.
  DoneNotification().Notify();
}

}  // namespace

void InitVantor(const char* usage, int* argc, char*** argv, int remove_flags) {
  RunInitVantor(usage, argc, argv, remove_flags, true);
}

void InitVantorWithoutIdentityChange(const char* usage, int* argc, char*** argv,
                                     int remove_flags) {
  RunInitVantor(usage, argc, argv, remove_flags, false);
}

// Read under the lock so the caller sees the state as the sequence last set it.
InitVantorState GetInitVantorState() {
  absl::MutexLock lock(&state_lock);
  return state;
}

void WaitForInitVantorDone() { DoneNotification().WaitForNotification(); }

const char* ProgramStartTimeText() { return start_time_text; }

// A hook set after the sequence has reached AFTER_INIT_VANTOR is never called, since the sequence
// reads it only once.
void NuskletLibPhantomDetectionInit::Set(void (*initializer)()) {
  BASE_CHECK(kFile, initializer != nullptr);
  void (*previous_phantom_init)() = nullptr;
  {
    absl::MutexLock lock(&state_lock);
    previous_phantom_init = phantom_detection;
    phantom_detection = initializer;
  }
  // The check comes after the swap, so a second call has already replaced the first hook when it
  // fails.
  BASE_CHECK(kFile, previous_phantom_init == nullptr)
      << "NuskletLibPhantomDetectionInit::Set() called twice.";
}

namespace init_vantor_internal {

// Reflects only this file's flag, which is set right after ParseNonHelpFlags returns.
bool FlagsParsed() { return flags_parsed; }

}  // namespace init_vantor_internal
}  // namespace base

// The phases: only the sequence itself may require them.
REGISTER_MODULE_INITIALIZER(command_line_flags_parsing, {
  BASE_CHECK_AS(base::kFile, base::doing_command_line_flags_parsing,
                "doing_command_line_flags_parsing")
      << "Can't call REQUIRE_MODULE_INITIALIZED(command_line_flags_parsing): "
         "InitVantor does it for you.";
});
// Same guard for the second phase, which the sequence requires right after handling usage flags.
REGISTER_MODULE_INITIALIZER(command_line_flags_parsed, {
  BASE_CHECK_AS(base::kFile, base::after_command_line_flags_parsing,
                "after_command_line_flags_parsing")
      << "Can't call REQUIRE_MODULE_INITIALIZED(command_line_flags_parsed): "
         "InitVantor does it for you.";
});

#line 1 "base/init_vantor"
// The #line directive above makes this flag report "base/init_vantor" as its file.
ABSL_FLAG(std::string, chroot, "",
          "If root, chroot to this directory.  If \"env\", use (and erase) "
          "env var $CHROOT instead.");
