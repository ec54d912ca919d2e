/*
 * Tests LogMessage end to end: prefix layout, text limits, stream formatting, errno handling,
 * routing by flags and sink modifiers, counters, reentrant delivery, backtrace_at and the fatal
 * paths. Standard error is captured through gtest's capture helpers, and sinks record what they
 * receive. Process-ending paths and the process-wide kept fatal text run in death-test children.
 */
#include "base/log_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/time/civil_time.h"
#include "absl/time/time.h"
#include "base/logging_flags.h"
#include "base/testing/recording_log_sink.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Has no extension; its base name "log_message_test" is what the expected prefixes contain.
constexpr char kFile[] = "base/log_message_test";

// A timestamp of 2 January, 03:04:05.000678 in the local time zone.
absl::Time SecondOfJanuary() {
  // Built in the local time zone, so the prefix shows 0102 03:04:05 on any machine. The added 678
  // microseconds give ".000678".
  return absl::FromCivil(absl::CivilSecond(2026, 1, 2, 3, 4, 5),
                         absl::LocalTimeZone()) +
         absl::Microseconds(678);
}

TEST(LogMessageTest, DefaultRoutingWritesPrefixTextAndNewlineToStderr) {
  CaptureStderr();
  // The temporary is flushed when the statement ends; the default flags send INFO to stderr here.
  LogMessage(kFile, 42, INFO).WithTimestamp(SecondOfJanuary()) << "hello";
  const std::string output = GetCapturedStderr();
  EXPECT_THAT(output, MatchesRegex("I0102 03:04:05\\.000678 +[0-9]+ "
                                   "log_message_test:42\\] hello\n"));
}

// The id is right-aligned in 7 columns. Wider ids are written in full, so 123456789 keeps all 9
// digits.
TEST(LogMessageTest, PrefixFormsTheThreadIdInSevenColumns) {
  const struct {
    std::uint32_t tid;
    const char* field;
  } kCases[] = {{7, "      7"},
                {4321, "   4321"},
                {1234567, "1234567"},
                {123456789, "123456789"}};
  for (const auto& c : kCases) {
    LogMessageData data("dir/file.src", 42, WARNING);
    data.timestamp = SecondOfJanuary();
    data.tid = c.tid;
    EXPECT_EQ(FormatLogPrefix(data), std::string("W0102 03:04:05.000678 ") +
                                         c.field + " file.src:42] ");
  }
}

// A null file yields an empty base name, and line -3 prints as ":-3".
TEST(LogMessageTest, PrefixTakesTheBaseNameAfterEitherSeparator) {
  const struct {
    const char* file;
    const char* base;
  } kCases[] = {{"a/b/c.src", "c.src"},
                {"a\\b\\c.src", "c.src"},
                {"a/b\\c", "c"},
                {"plain", "plain"},
                {nullptr, ""}};
  for (const auto& c : kCases) {
    LogMessageData data(c.file, -3, ERROR);
    EXPECT_EQ(data.base_filename, c.base);
    EXPECT_THAT(FormatLogPrefix(data),
                EndsWith(std::string(" ") + c.base + ":-3] "));
  }
}

TEST(LogMessageTest, FormatLogLineUsesTheFixedFormat) {
  EXPECT_EQ(FormatLogLine(1, absl::CivilSecond(2026, 1, 2, 3, 4, 5),
                          absl::Microseconds(678), 4321, "file.src", 42, "m"),
            "W0102 03:04:05.000678    4321 file.src:42] m");
  // Severity 9 is passed unnormalised to the letter lookup, and line -1 prints as "-1".
  EXPECT_EQ(FormatLogLine(9, absl::CivilSecond(2026, 12, 31, 23, 59, 59),
                          absl::Microseconds(999999), 1, "f", -1, ""),
            "U1231 23:59:59.999999       1 f:-1] ");
}

// Out-of-range severities clamp so that 7 becomes ERROR, not FATAL; only 3 is FATAL.
TEST(LogMessageTest, SeveritiesAreClampedAtConstruction) {
  const struct {
    int given;
    int kept;
  } kCases[] = {{-3, INFO}, {0, INFO}, {2, ERROR}, {3, FATAL}, {7, ERROR}};
  for (const auto& c : kCases) {
    EXPECT_EQ(LogMessageData("f", 1, c.given).severity, c.kept) << c.given;
  }
}

// Without the prefix the newline is still added.
TEST(LogMessageTest, NoPrefixWritesTheTextAndANewline) {
  CaptureStderr();
  LogMessage(kFile, 1, INFO).NoPrefix() << "bare";
  EXPECT_EQ(GetCapturedStderr(), "bare\n");
}

// The stream's boolalpha and showbase flags make 255 in hex "0xff" and 8 in octal "010".
TEST(LogMessageTest, StreamPrintsBooleansAsWordsAndBasePrefixes) {
  testing::RecordingLogSink sink;
  LogMessage(kFile, 1, INFO).SendOnlyTo(&sink)
      << true << " " << std::hex << 255 << " " << std::oct << 8;
  EXPECT_THAT(sink.texts(), ElementsAre("true 0xff 010"));
}

// Exactly 15000 bytes fit. In the third message, the 14998 x's leave room for two bytes, so "abcd"
// keeps "ab" and "e" is lost.
TEST(LogMessageTest, TextIsCutAtTheBufferSize) {
  const std::string full(kMaxLogMessageLength, 'x');
  testing::RecordingLogSink sink;
  LogMessage(kFile, 1, INFO).SendOnlyTo(&sink) << full;
  LogMessage(kFile, 1, INFO).SendOnlyTo(&sink) << full << 'y' << "z";
  LogMessage(kFile, 1, INFO).SendOnlyTo(&sink)
      << std::string(kMaxLogMessageLength - 2, 'x') << "abcd"
      << "e";
  const std::vector<std::string> texts = sink.texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], full);
  EXPECT_EQ(texts[1], full);
  // The write that crossed the limit keeps what fit; later ones are lost.
  EXPECT_EQ(texts[2], std::string(kMaxLogMessageLength - 2, 'x') + "ab");
}

// The destructor restores the errno saved at construction (42), not the 7 set afterwards.
TEST(LogMessageTest, LeavesErrnoUnchanged) {
  errno = 42;
  CaptureStderr();
  {
    LogMessage message(kFile, 1, ERROR);
    errno = 7;
    message << "text";
  }
  GetCapturedStderr();
  EXPECT_EQ(errno, 42);
}

// WithPerror uses the errno saved when the message was built, so resetting errno afterwards does
// not change it. An unknown value prints as "Unknown error N".
TEST(LogMessageTest, WithPerrorEndsWithTheSavedErrnoText) {
  testing::RecordingLogSink sink;
  errno = 2;
  LogMessage(kFile, 1, INFO).SendOnlyTo(&sink).WithPerror() << "open";
  errno = 100000;
  LogMessage(kFile, 1, INFO).SendOnlyTo(&sink).WithPerror() << "odd";
  EXPECT_THAT(sink.texts(), ElementsAre("open: No such file or directory [2]",
                                        "odd: Unknown error 100000 [100000]"));
}

TEST(LogMessageTest, WithVerbosityKeepsMinusOneAndRaisesOtherNegatives) {
  const struct {
    int given;
    int kept;
  } kCases[] = {{-5, 0}, {-1, -1}, {0, 0}, {3, 3}};
  for (const auto& c : kCases) {
    LogMessage message(kFile, 1, INFO);
    // SendTo(nullptr, false) sends the message nowhere, so only the stored verbosity is observed.
    message.SendTo(nullptr, false).WithVerbosity(c.given);
    EXPECT_EQ(message.data().verbosity, c.kept) << c.given;
  }
}

// The scoped sink is registered. "lost" reaches neither stderr nor it; "kept" reaches both.
TEST(LogMessageTest, SendToWithANullSinkAndNoLogGoesNowhere) {
  testing::ScopedRecordingLogSink global;
  CaptureStderr();
  LogMessage(kFile, 1, ERROR).SendTo(nullptr, false) << "lost";
  LogMessage(kFile, 1, ERROR).SendTo(nullptr, true) << "kept";
  const std::string output = GetCapturedStderr();
  EXPECT_THAT(output, Not(HasSubstr("lost")));
  EXPECT_THAT(output, HasSubstr("kept"));
  EXPECT_THAT(global.texts(), ElementsAre("kept"));
}

// Registering the same sink twice makes it receive each message twice, and it must be removed
// twice. Extra sinks are called before registered ones. The "y" message, sent only to `only`,
// reaches neither stderr, `also` nor the registered sinks.
TEST(LogMessageTest, ExtraSinksReceiveBeforeTheRegisteredOnes) {
  std::vector<std::string> order;
  struct NamedSink : LogSink {
    NamedSink(std::vector<std::string>* order, std::string name)
        : order(order), name(std::move(name)) {}
    void Send(const LogMessageData&) override { order->push_back(name); }
    std::vector<std::string>* order;
    std::string name;
  };
  NamedSink global(&order, "global"), also(&order, "also"),
      only(&order, "only");
  AddLogSink(&global);
  AddLogSink(&global);
  CaptureStderr();
  LogMessage(kFile, 1, INFO).AlsoSendTo(&also) << "x";
  LogMessage(kFile, 1, INFO).AlsoSendTo(&also).SendOnlyTo(&only) << "y";
  const std::string output = GetCapturedStderr();
  RemoveLogSink(&global);
  RemoveLogSink(&global);
  EXPECT_THAT(order, ElementsAre("also", "global", "global", "only"));
  EXPECT_THAT(output, HasSubstr("] x\n"));
  EXPECT_THAT(output, Not(HasSubstr("y")));
}

// With stderrthreshold 2, only ERROR reaches stderr until alsologtostderr is set. Registered sinks
// receive all four messages regardless.
TEST(LogMessageTest, RoutingFlagsDecideWhatReachesStderr) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_logtostderr, false);
  absl::SetFlag(&FLAGS_alsologtostderr, false);
  absl::SetFlag(&FLAGS_stderrthreshold, 2);
  testing::ScopedRecordingLogSink sink;
  CaptureStderr();
  LogMessage(kFile, 1, INFO) << "info";
  LogMessage(kFile, 1, WARNING) << "warning";
  LogMessage(kFile, 1, ERROR) << "error";
  absl::SetFlag(&FLAGS_alsologtostderr, true);
  LogMessage(kFile, 1, INFO) << "also";
  const std::string output = GetCapturedStderr();
  EXPECT_THAT(output, Not(HasSubstr("info")));
  EXPECT_THAT(output, Not(HasSubstr("warning")));
  EXPECT_THAT(output, HasSubstr("] error\n"));
  EXPECT_THAT(output, HasSubstr("] also\n"));
  EXPECT_THAT(sink.texts(), ElementsAre("info", "warning", "error", "also"));
}

// minloglevel 2 drops WARNING before stderr, sinks and counting.
TEST(LogMessageTest, MessagesBelowMinLogLevelAreDroppedUncounted) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_minloglevel, 2);
  const std::uint64_t before = MessageCount(WARNING);
  testing::ScopedRecordingLogSink sink;
  CaptureStderr();
  LogMessage(kFile, 1, WARNING) << "dropped";
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_THAT(sink.texts(), IsEmpty());
  EXPECT_EQ(MessageCount(WARNING), before);
}

// The byte estimate is "abc" (3) + "x.ab" (4) + 34. Severity 9 is counted under ERROR.
TEST(LogMessageTest, CountsMessagesAndEstimatesBytesPerSeverity) {
  const std::uint64_t messages = MessageCount(ERROR);
  const std::uint64_t bytes = MessageBytes(ERROR);
  const std::uint64_t info_messages = MessageCount(INFO);
  testing::RecordingLogSink sink;
  LogMessage("dir/x.ab", 1, ERROR).SendOnlyTo(&sink) << "abc";
  EXPECT_EQ(MessageCount(ERROR), messages + 1);
  EXPECT_EQ(MessageBytes(ERROR), bytes + 3 + 4 + 34);
  EXPECT_EQ(MessageCount(INFO), info_messages);
  EXPECT_EQ(MessageCount(9), MessageCount(ERROR));
}

// Logs from inside Send, and changes the registered sinks there.
class ReentrantSink : public LogSink {
 public:
  // Logs from inside Send, which takes the raw path, and changes the registry in mid-delivery.
  void Send(const LogMessageData& message) override {
    if (message.text_message == "outer") {
      LogMessage(kFile, 1, ERROR) << "inner";
      AddLogSink(&added);
      RemoveLogSink(this);
    }
  }
  testing::RecordingLogSink added;
};

// "inner" is written raw, without prefix or newline, so the next prefixed line follows it
// directly. The sink added during "outer" gets neither "outer" nor "inner".
TEST(LogMessageTest, AMessageFromInsideASinkGoesRawToStderr) {
  ReentrantSink sink;
  AddLogSink(&sink);
  CaptureStderr();
  LogMessage(kFile, 7, ERROR) << "outer";
  LogMessage(kFile, 8, ERROR) << "after";
  const std::string output = GetCapturedStderr();
  RemoveLogSink(&sink.added);
  EXPECT_THAT(output, MatchesRegex(".*log_message_test:7\\] outer\n"
                                   "inner.*log_message_test:8\\] after\n"));
  // The sink added meanwhile received the next message only.
  EXPECT_THAT(sink.added.texts(), ElementsAre("after"));
}

// The victim is registered after the remover and removed during the remover's Send, so that
// delivery must not call it.
TEST(LogMessageTest, SinksRemovedDuringADeliveryAreSkipped) {
  struct RemovingSink : LogSink {
    void Send(const LogMessageData&) override { RemoveLogSink(victim); }
    LogSink* victim = nullptr;
  };
  RemovingSink remover;
  testing::RecordingLogSink victim;
  remover.victim = &victim;
  AddLogSink(&remover);
  AddLogSink(&victim);
  CaptureStderr();
  LogMessage(kFile, 1, INFO) << "m";
  GetCapturedStderr();
  RemoveLogSink(&remover);
  EXPECT_THAT(victim.texts(), IsEmpty());
}

// Four threads each add the sink, log and remove it 200 times. The check mainly asserts that this
// finishes; the count is only a loose lower bound.
TEST(LogMessageTest, ConcurrentLoggingAndSinkChangesFinish) {
  testing::RecordingLogSink sink;
  std::vector<std::thread> threads;
  CaptureStderr();
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&sink] {
      for (int j = 0; j < 200; ++j) {
        AddLogSink(&sink);
        LogMessage(kFile, 1, INFO) << "m";
        RemoveLogSink(&sink);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  GetCapturedStderr();
  EXPECT_GE(sink.entries().size(), 200u);
}

TEST(LogMessageTest, AtLocationReplacesFileAndLine) {
  testing::RecordingLogSink sink;
  LogMessage(kFile, 1, INFO).SendOnlyTo(&sink).AtLocation("x/y.cc", 99)
      << "moved";
  ASSERT_EQ(sink.entries().size(), 1u);
  // The recorded text carries the prefix, which now shows the new base name and line.
  EXPECT_THAT(sink.entries()[0].text, EndsWith(" y.cc:99] moved"));
}

// A target is set only for a spec ending in ":<number>", and "a:b:12" still counts. The target
// equals BacktraceAtHash of the name and line.
TEST(LogMessageTest, BacktraceAtHashMatchesTheFlagTarget) {
  absl::FlagSaver saver;
  const struct {
    const char* spec;
    bool armed;
  } kCases[] = {{"x.src:12", true},
                {"x.src", false},
                {"x.src:abc", false},
                {"a:b:12", true}};
  for (const auto& c : kCases) {
    absl::SetFlag(&FLAGS_log_backtrace_at, c.spec);
    EXPECT_EQ(internal::BacktraceAtTarget() != 0, c.armed) << c.spec;
  }
  absl::SetFlag(&FLAGS_log_backtrace_at, "x.src:12");
  EXPECT_EQ(internal::BacktraceAtTarget(), BacktraceAtHash("x.src", 12));
  EXPECT_NE(BacktraceAtHash("x.src", 12), BacktraceAtHash("x.src", 13));
}

// Setting the flag alone traces nothing. After EnableBacktraceAt, only the matching file and line
// get the trace before their text.
TEST(LogMessageTest, ArmedBacktraceAtPutsAStackTraceBeforeTheText) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_log_backtrace_at, "here.src:5");
  EXPECT_FALSE(BacktraceAtEnabled());
  testing::RecordingLogSink sink;
  LogMessage("d/here.src", 5, INFO).SendOnlyTo(&sink) << "quiet";
  EXPECT_EQ(EnableBacktraceAt(), nullptr);
  EXPECT_TRUE(BacktraceAtEnabled());
  LogMessage("d/here.src", 5, INFO).SendOnlyTo(&sink) << "traced";
  LogMessage("d/here.src", 6, INFO).SendOnlyTo(&sink) << "other";
  const std::vector<std::string> texts = sink.texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "quiet");
  EXPECT_THAT(texts[1], StartsWith(" (stacktrace:\n    @ "));
  EXPECT_THAT(texts[1], EndsWith("\n) traced"));
  EXPECT_EQ(texts[2], "other");
}

// The FATAL line comes first, then the stack trace header, then frames.
TEST(LogMessageDeathTest, FatalMessagesPrintTheirLineAndAStackTrace) {
  EXPECT_DEATH(LogMessage(kFile, 12, FATAL) << "the end",
               "F[0-9]{4} .* log_message_test:12\\] the end\n"
               "\\*\\*\\* Check failure stack trace: \\*\\*\\*\n"
               "    @ +0x[0-9a-f]+ ");
}

// A quiet fatal exits with status 1 and prints its line but no stack trace.
TEST(LogMessageDeathTest, QuietFatalExitsWithStatusOneWithoutTrace) {
  EXPECT_EXIT(LogMessageQuietFatal(kFile, 3) << "quiet",
              ::testing::ExitedWithCode(1),
              ::testing::AllOf(HasSubstr("log_message_test:3] quiet\n"),
                               Not(HasSubstr("stack trace"))));
}

// With fail-on-fatal off, a plain FATAL message returns. LogMessageFatal still aborts, but Fail
// returns early, so no stack trace is written.
TEST(LogMessageDeathTest, WithFailOnFatalOffAPlainFatalMessageReturns) {
  EXPECT_EXIT(
      {
        SetFailOnFatal(false);
        LogMessage(kFile, 1, FATAL) << "survived";
        std::fputs("still here\n", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "survived\n.*still here");
  EXPECT_DEATH(
      {
        SetFailOnFatal(false);
        LogMessageFatal(kFile, 1) << "ends";
      },
      ::testing::AllOf(HasSubstr("] ends\n"), Not(HasSubstr("stack trace"))));
}

// Shows the kept fatal text between "<" and ">" when it receives a message.
class ReprintingSink : public LogSink {
 public:
  // KeepFatalMessage runs before the sinks, so a FATAL message's own sink can already reprint its
  // kept text.
  void Send(const LogMessageData&) override {
    std::fputs("<", stderr);
    ReprintFatalMessage();
    std::fputs(">", stderr);
  }
};

// Each case runs in a child: the kept text is process-wide.
TEST(LogMessageDeathTest, KeepsTheFirstFatalTextCutTo510Bytes) {
  // 600 bytes keep 510 plus a newline, empty text keeps only the newline, and text already ending
  // in "\n" gets no second one. In the last case `first` claimed the first-fatal slot but is never
  // flushed, so nothing was kept and "<>" shows.
  ReprintingSink sink;
  const auto fatal = [&sink](const std::string& text) {
    LogMessage(kFile, 1, FATAL).SendOnlyTo(&sink) << text;
  };
  EXPECT_DEATH(fatal(std::string(600, 'a')),
               "<" + std::string(510, 'a') + "\n>");
  EXPECT_DEATH(fatal(""), "<\n>");
  EXPECT_DEATH(fatal("ends\n"), "<ends\n>");
  // Only the first FATAL message built in the process keeps its text.
  EXPECT_DEATH(
      {
        LogMessage first(kFile, 1, FATAL);
        first << "first";
        fatal("second");
      },
      "<>");
}

// The logging mutexes outlive the process's static objects: a thread may
// still log while exit runs their destructors.
TEST(LogMessageDeathTest, AThreadMayLogWhileTheProcessExits) {
  // A detached thread keeps logging while exit runs static destructors. The process must still
  // exit with status 0, since the counter mutex and this sink are never destroyed.
  EXPECT_EXIT(
      {
        struct IgnoringSink : LogSink {
          void Send(const LogMessageData&) override {}
        };
        static IgnoringSink* const sink = new IgnoringSink;  // never removed
        AddLogSink(sink);
        std::atomic<bool> logging{false};
        std::thread([&logging] {
          for (;;) {
            // An empty unprefixed message keeps the output to a newline per message.
            LogMessage(kFile, 1, INFO).NoPrefix() << "";
            logging = true;
          }
        }).detach();
        while (!logging) {
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Death tests ran in children, so this process has kept no fatal text and the reprint writes
// nothing.
TEST(LogMessageTest, ReprintWithoutAFatalMessageWritesNothing) {
  CaptureStderr();
  ReprintFatalMessage();
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(LogMessageTest, LogEnumCastErrorNamesTheValue) {
  testing::ScopedRecordingLogSink sink;
  CaptureStderr();
  // Logged at ERROR under the "logging" base name, which the regex expects in the prefix.
  LogEnumCastError(17);
  GetCapturedStderr();
  ASSERT_EQ(sink.entries().size(), 1u);
  EXPECT_EQ(sink.entries()[0].severity, ERROR);
  EXPECT_THAT(
      sink.entries()[0].text,
      MatchesRegex("E.* logging:[0-9]+\\] enum_cast error for value 17"));
}

}  // namespace
}  // namespace base
