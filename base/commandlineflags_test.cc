/*
 * Tests V1 flags end to end through abseil's registry and reflection: text conversion and error
 * text, unknown type names, validators and their counter, setting modes, detection of direct
 * assignment, save and restore, and flags registered by dependency libraries. Five flags are
 * registered at static initialisation, each over a value variable and a default variable with
 * equal starting values. Each fixture holds an absl::FlagSaver, so changes made in one test are
 * restored at its end through the V1 flags' saved state. Tests that install validators still clear
 * them explicitly, under the flag's lock.
 */
#include "base/commandlineflags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "absl/flags/internal/private_handle_accessor.h"
#include "absl/flags/reflection.h"
#include "base/flag_access.h"
#include "base/log_severity.h"
#include "base/testing/recording_log_sink.h"

namespace {

std::int32_t FLAGS_v1_int32 = 3;
std::int32_t FLAGS_defv1_int32 = 3;
bool FLAGS_v1_bool = false;
bool FLAGS_defv1_bool = false;
std::string FLAGS_v1_string = "abc";
std::string FLAGS_defv1_string = "abc";
// The NaN value never compares equal to its NaN default, so this flag reads as modified without
// any assignment.
double FLAGS_v1_nan = std::numeric_limits<double>::quiet_NaN();
double FLAGS_defv1_nan = std::numeric_limits<double>::quiet_NaN();
std::int64_t FLAGS_v1_validated = 4;
std::int64_t FLAGS_defv1_validated = 4;

// Nothing reads the array; building its elements is what registers the flags. "v1_bool" passes
// null help, which later reads as "". "std::string" is reduced to "string" by the part after the
// last ':'.
[[maybe_unused]] const base::V1FlagRegisterer registerers[] = {
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "v1_int32",
                                    "int32", "an int32", "base/v1_test",
                                    &FLAGS_v1_int32, &FLAGS_defv1_int32),
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "v1_bool", "bool",
                                    nullptr, "base/v1_test", &FLAGS_v1_bool,
                                    &FLAGS_defv1_bool),
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "v1_string",
                                    "std::string", "a string", "base/v1_test",
                                    &FLAGS_v1_string, &FLAGS_defv1_string),
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "v1_nan",
                                    "double", "a double", "base/v1_test",
                                    &FLAGS_v1_nan, &FLAGS_defv1_nan),
    base::RegisterCommandLineV1Flag(
        base::V1FlagRegisterer(), "v1_validated", "int64", "even only",
        "base/v1_test", &FLAGS_v1_validated, &FLAGS_defv1_validated),
};

}  // namespace

namespace base {
namespace {

using absl::flags_internal::FlagSettingMode;
using absl::flags_internal::PrivateHandleAccessor;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

absl::CommandLineFlag& Flag(absl::string_view name) {
  absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
  EXPECT_NE(flag, nullptr) << name;
  return *flag;
}

CommandLineV1Flag& V1(absl::string_view name) {
  // AsV1Flag returns a const pointer; the cast lets tests call SetValidator and other non-const
  // members.
  return const_cast<CommandLineV1Flag&>(*AsV1Flag(Flag(name)));
}

// ParseFrom with the error text, "" on success.
std::string Set(absl::string_view name, absl::string_view value,
                FlagSettingMode mode = absl::flags_internal::SET_FLAGS_VALUE) {
  std::string error;
  // Uses abseil's internal accessor to call the private ParseFrom with a programmatic source, as
  // the parser would.
  if (PrivateHandleAccessor::ParseFrom(
          Flag(name), value, mode, absl::flags_internal::kProgrammaticChange,
          error)) {
    return "";
  }
  // A failure with an empty error still yields non-empty text, so it cannot be mistaken for
  // success.
  return error.empty() ? "<no error text>" : error;
}

bool Even(const char*, std::int64_t value) { return value % 2 == 0; }
bool Positive(const char*, std::int64_t value) { return value > 0; }
bool AnyBool(const char*, bool) { return true; }

class V1FlagTest : public ::testing::Test {
 protected:
  absl::FlagSaver saver_;
};

// "0x10" is read as hex 16, " 42 " loses its spaces, and 3000000000 exceeds the int32 maximum of
// 2147483647. "Yes", "T" and "0" are booleans, but "on" is not. Strings keep their spaces.
TEST_F(V1FlagTest, ValuesReadWithTheFlagLibrarysConversions) {
  const struct {
    const char* flag;
    const char* text;
    const char* expected_value;  // null: refused
  } kCases[] = {
      {"v1_int32", "0x10", "16"},   {"v1_int32", " 42 ", "42"},
      {"v1_int32", "-7", "-7"},     {"v1_int32", "3000000000", nullptr},
      {"v1_int32", "abc", nullptr}, {"v1_bool", "Yes", "true"},
      {"v1_bool", "T", "true"},     {"v1_bool", "0", "false"},
      {"v1_bool", "on", nullptr},   {"v1_string", " x y ", " x y "},
      {"v1_nan", "2.5", "2.5"},     {"v1_nan", "x", nullptr},
  };
  for (const auto& c : kCases) {
    const std::string before = Flag(c.flag).CurrentValue();
    const std::string error = Set(c.flag, c.text);
    if (c.expected_value == nullptr) {
      EXPECT_THAT(error, HasSubstr("Illegal value '" + std::string(c.text) +
                                   "' specified for"))
          << c.flag << " " << c.text;
      // A refused text leaves the value exactly as before.
      EXPECT_EQ(Flag(c.flag).CurrentValue(), before);
    } else {
      EXPECT_EQ(error, "") << c.flag << " " << c.text;
      EXPECT_EQ(Flag(c.flag).CurrentValue(), c.expected_value);
    }
  }
}

TEST_F(V1FlagTest, RefusedTextNamesTypeAndFlag) {
  const std::string error = Set("v1_int32", "3000000000");
  // Only the text before ';' is compared; the error goes on after it.
  EXPECT_EQ(error.substr(0, error.find(';')),
            "Illegal value '3000000000' specified for int32 flag 'v1_int32'");
  EXPECT_EQ(FLAGS_v1_int32, 3);
  EXPECT_EQ(Set("v1_int32", "0x10"), "");
  EXPECT_EQ(FLAGS_v1_int32, 16);
}

TEST_F(V1FlagTest, UnknownTypeIsRegisteredAndNeverSet) {
  static int unknown_value = 0;
  static int unknown_default = 0;
  testing::ScopedRecordingLogSink sink;
  // "float" is not one of the six type names, so this registers a flag with an empty type name and
  // logs one ERROR line.
  RegisterCommandLineV1Flag(V1FlagRegisterer(), "v1_float", "float", "",
                            "base/v1_test", &unknown_value, &unknown_default);
  EXPECT_THAT(sink.texts(), ElementsAre("Unknown flag type 'float'"));
  EXPECT_EQ(sink.entries()[0].severity, ERROR);
  // The error names no type because the unknown type's name is "".
  EXPECT_EQ(Set("v1_float", "1.5"),
            "Illegal value '1.5' specified for flag 'v1_float'");
  EXPECT_EQ(Flag("v1_float").CurrentValue(), "");
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetFlagInfo("v1_float", &info));
  EXPECT_EQ(info.type_name, "");
}

TEST_F(V1FlagTest, ValidatorRefusesWithTheParsedValue) {
  ASSERT_TRUE(RegisterValidateFunction(&FLAGS_v1_validated, &Even));
  const std::uint64_t counter = V1("v1_validated").counter();
  // "0x11" parses to 17, which is odd. The message quotes the parsed 17, not the text, and the
  // refusal leaves both the variable and the counter unchanged.
  EXPECT_EQ(Set("v1_validated", "0x11"),
            "Failed validation of new value '17' for flag 'v1_validated'");
  EXPECT_EQ(FLAGS_v1_validated, 4);
  EXPECT_EQ(V1("v1_validated").counter(), counter);
  EXPECT_TRUE(FlagHasValidator(Flag("v1_validated")));
  EXPECT_EQ(Set("v1_validated", "6"), "");
  EXPECT_EQ(FLAGS_v1_validated, 6);
  CommandLineV1Flag& flag = V1("v1_validated");
  {
    // SetValidator requires the flag's lock to be held by the caller.
    absl::MutexLock lock(&flag.GetLock());
    EXPECT_TRUE(flag.SetValidator(nullptr));
  }
  EXPECT_FALSE(FlagHasValidator(Flag("v1_validated")));
}

TEST_F(V1FlagTest, SetValidatorKeepsTheFirstOfTwoFunctions) {
  CommandLineV1Flag& flag = V1("v1_validated");
  testing::ScopedRecordingLogSink sink;
  absl::MutexLock lock(&flag.GetLock());
  ASSERT_TRUE(flag.SetValidator(reinterpret_cast<AnyValidator>(&Even)));
  // Installing the same function again succeeds; only a different function is refused, with a
  // single WARNING line.
  EXPECT_TRUE(flag.SetValidator(reinterpret_cast<AnyValidator>(&Even)));
  EXPECT_FALSE(flag.SetValidator(reinterpret_cast<AnyValidator>(&Positive)));
  EXPECT_THAT(sink.texts(),
              ElementsAre("Ignoring SetValidator() for flag 'v1_validated': "
                          "validate-fn already registered"));
  EXPECT_EQ(sink.entries()[0].severity, WARNING);
  EXPECT_TRUE(flag.SetValidator(nullptr));
}

TEST_F(V1FlagTest, SetValidatorCountsOnlyChanges) {
  CommandLineV1Flag& flag = V1("v1_validated");
  const std::uint64_t before = flag.counter();
  {
    absl::MutexLock lock(&flag.GetLock());
    // Clearing when nothing is installed does not count. Install (+1) and clear (+1) give before +
    // 2.
    EXPECT_TRUE(flag.SetValidator(nullptr));  // none installed: no change
    EXPECT_TRUE(flag.SetValidator(reinterpret_cast<AnyValidator>(&Even)));
    EXPECT_TRUE(flag.SetValidator(nullptr));
  }
  EXPECT_EQ(flag.counter(), before + 2);
}

TEST_F(V1FlagTest, ValidatorOnlyAtTheFlagsOwnVariable) {
  testing::ScopedRecordingLogSink sink;
  // A validator is found only at the flag's value variable. The default variable's address matches
  // no flag, and neither does an unregistered one, so two WARNING lines are logged.
  EXPECT_FALSE(RegisterValidateFunction(&FLAGS_defv1_bool, &AnyBool));
  bool unregistered = false;
  EXPECT_FALSE(RegisterValidateFunction(&unregistered, &AnyBool));
  ASSERT_EQ(sink.entries().size(), 2u);
  EXPECT_THAT(sink.texts()[0],
              ::testing::MatchesRegex(
                  "Ignoring RegisterValidateFunction\\(\\) for flag address "
                  "0x[0-9a-f]+: no flag found at that address"));
  EXPECT_EQ(sink.entries()[0].severity, WARNING);
}

TEST_F(V1FlagTest, SettingModes) {
  CommandLineV1Flag& flag = V1("v1_int32");
  // The default while unmodified moves the value too.
  EXPECT_EQ(Set("v1_int32", "5", absl::flags_internal::SET_FLAGS_DEFAULT), "");
  EXPECT_EQ(FLAGS_defv1_int32, 5);
  EXPECT_EQ(FLAGS_v1_int32, 5);
  EXPECT_FALSE(flag.IsModified());
  EXPECT_EQ(Set("v1_int32", "6", absl::flags_internal::SET_FLAG_IF_DEFAULT),
            "");
  EXPECT_EQ(FLAGS_v1_int32, 6);
  EXPECT_TRUE(flag.IsModified());
  EXPECT_EQ(Set("v1_int32", "7", absl::flags_internal::SET_FLAG_IF_DEFAULT),
            "");
  EXPECT_EQ(FLAGS_v1_int32, 6);
  EXPECT_EQ(Set("v1_int32", "8", absl::flags_internal::SET_FLAGS_DEFAULT), "");
  EXPECT_EQ(FLAGS_defv1_int32, 8);
  EXPECT_EQ(FLAGS_v1_int32, 6);
  // None of these calls marks the flag as given on the command line.
  EXPECT_FALSE(PrivateHandleAccessor::IsSpecifiedOnCommandLine(flag));
}

TEST_F(V1FlagTest, DirectAssignmentCountsAsModified) {
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetFlagInfo("v1_bool", &info));
  EXPECT_TRUE(info.is_default);
  // The assignment bypasses the flag library; GetFlagInfo still notices that the value now differs
  // and reports it as not default.
  FLAGS_v1_bool = true;
  ASSERT_TRUE(GetFlagInfo("v1_bool", &info));
  EXPECT_FALSE(info.is_default);
  EXPECT_EQ(info.type_name, "bool");
  EXPECT_EQ(info.help, "");
  EXPECT_EQ(info.value_address, &FLAGS_v1_bool);
  EXPECT_FALSE(FlagIsNative(Flag("v1_bool")));
}

TEST_F(V1FlagTest, NanDefaultAlwaysDiffers) {
  EXPECT_TRUE(FlagIsModified(Flag("v1_nan")));
}

TEST_F(V1FlagTest, RestoreBringsBackValueAndMarksAndSaysSo) {
  CommandLineV1Flag& flag = V1("v1_string");
  {
    testing::ScopedRecordingLogSink sink;
    // Restoring with nothing changed since the save logs nothing.
    PrivateHandleAccessor::SaveState(flag)->Restore();
    EXPECT_THAT(sink.texts(), IsEmpty());
  }
  auto state = PrivateHandleAccessor::SaveState(flag);
  ASSERT_EQ(Set("v1_string", "changed"), "");
  EXPECT_TRUE(flag.IsModified());
  testing::ScopedRecordingLogSink sink;
  state->Restore();
  EXPECT_EQ(FLAGS_v1_string, "abc");
  EXPECT_FALSE(flag.IsModified());
  EXPECT_THAT(sink.texts(),
              ElementsAre("Restore saved value of v1_string to: abc"));
  EXPECT_EQ(sink.entries()[0].severity, INFO);
}

TEST_F(V1FlagTest, RestoreKeepsAValueItsValidatorRefusesAndWarns) {
  ASSERT_TRUE(RegisterValidateFunction(&FLAGS_v1_validated, &Even));
  // A direct assignment skips the validator, so the saved value is one the validator refuses.
  FLAGS_v1_validated = 3;  // the program may assign what the validator refuses
  auto state = PrivateHandleAccessor::SaveState(V1("v1_validated"));
  ASSERT_EQ(Set("v1_validated", "10"), "");
  testing::ScopedRecordingLogSink sink;
  // Restore warns about the refused value and still puts it back, then logs the usual INFO line.
  state->Restore();
  EXPECT_EQ(FLAGS_v1_validated, 3);
  EXPECT_THAT(sink.texts(),
              ElementsAre("Saved value 3 did not pass validation for flag "
                          "v1_validated",
                          "Restore saved value of v1_validated to: 3"));
  EXPECT_EQ(sink.entries()[0].severity, WARNING);
  CommandLineV1Flag& flag = V1("v1_validated");
  absl::MutexLock lock(&flag.GetLock());
  flag.SetValidator(nullptr);
}

// Flags registered by dependency libraries are V1 flags with these file names and defaults. The
// last name exists only as a retired flag.
TEST_F(V1FlagTest, DependencyLibrariesFlagsAreRegistered) {
  const struct {
    const char* name;
    const char* file;
    const char* default_value;
  } kCases[] = {
      {"re2_reduced_footprint", "third_party/re2/re2", "false"},
      {"eagerly_parse_message_sets", "net/proto2/internal/extension_set_heavy",
       "true"},
      {"format_for_double", "net/proto2/internal/text_format", "%g"},
      {"format_for_float", "net/proto2/internal/text_format", "%f"},
      {"protocol_printer_format_large_ints_as_decimal",
       "net/proto2/internal/text_format", "false"},
  };
  for (const auto& c : kCases) {
    absl::CommandLineFlag& flag = Flag(c.name);
    EXPECT_EQ(flag.Filename(), c.file) << c.name;
    EXPECT_EQ(flag.DefaultValue(), c.default_value) << c.name;
    EXPECT_FALSE(FlagIsNative(flag)) << c.name;
  }
  EXPECT_EQ(Flag("format_for_double").Help(),
            "format string to use when printing double");
  EXPECT_TRUE(Flag("use_lazy_field_for_proto1_message_sets").IsRetired());
}

using V1FlagDeathTest = V1FlagTest;

TEST_F(V1FlagDeathTest, ValidatorOnAnUnknownTypeIsFatal) {
  static int value = 0;
  static int default_value = 0;
  // "my::Type" reduces to "Type", which is unknown. The cast makes the bool overload find the flag
  // by its variable's address, and the sequence must die with the encapsulated-type message.
  EXPECT_DEATH(
      {
        RegisterCommandLineV1Flag(V1FlagRegisterer(), "v1_encapsulated",
                                  "my::Type", "", "base/v1_test", &value,
                                  &default_value);
        RegisterValidateFunction(reinterpret_cast<const bool*>(&value),
                                 &AnyBool);
        V1("v1_encapsulated").DefaultValueIsValid();
      },
      "Flag 'v1_encapsulated' of encapsulated type should not have a "
      "validator");
}

}  // namespace
}  // namespace base
