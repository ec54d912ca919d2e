#ifndef PELKO_BASE_COMMANDLINEFLAGS_H_
#define PELKO_BASE_COMMANDLINEFLAGS_H_

// Flags of the older definition layer ("V1 flags"), adapted onto abseil's
// flag registry so that its parser, help, lookup and state saver treat them
// like its own flags.
//
// A defining unit owns two plain variables, the flag's value (read directly
// by the program) and its default, and registers them at load:
//
//   std::int32_t FLAGS_retries = 3;
//   static std::int32_t FLAGS_defretries = 3;
//   static const base::V1FlagRegisterer retries_registerer =
//       base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "retries",
//           "int32", "how often to retry", "net/retry", &FLAGS_retries,
//           &FLAGS_defretries);
//
// Type names: "bool", "int32", "int64", "uint64", "double", "string" (only
// the part after a last ':' counts, so "std::string" is "string"). Values are
// read with abseil's text conversion. Beyond abseil's own flags, a V1 flag
// has a validator, notices direct assignments to its variable and keeps a
// change counter.

#include <cstdint>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/flags/commandlineflag.h"
#include "absl/flags/internal/commandlineflag.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"

namespace base {

// The value type of a flag whose type name is not one of the six: no text
// parses into it and its text form is empty.
struct UnknownType {};

// Validators approve a candidate value before it is stored.
using BoolValidator = bool (*)(const char* flag_name, bool value);
using Int32Validator = bool (*)(const char* flag_name, std::int32_t value);
using Int64Validator = bool (*)(const char* flag_name, std::int64_t value);
using Uint64Validator = bool (*)(const char* flag_name, std::uint64_t value);
using DoubleValidator = bool (*)(const char* flag_name, double value);
using StringValidator = bool (*)(const char* flag_name,
                                 const std::string& value);
// Any of the above, type-erased; null for none.
using AnyValidator = void (*)();

// The operations of one value type.
struct V1FlagOps {
  const char* type_name;  // "" for UnknownType
  absl::flags_internal::FlagFastTypeId type_id;
  void* (*clone)(const void* value);
  void (*destroy)(void* value);
  void (*copy)(const void* from, void* to);
  void (*copy_construct)(const void* from, void* storage);
  bool (*parse)(absl::string_view text, void* value, std::string* error);
  std::string (*unparse)(const void* value);
  bool (*differ)(const void* a, const void* b);
  // Null for UnknownType, which takes no validator.
  bool (*run_validator)(AnyValidator validator, const char* name,
                        const void* value);
};

// The abseil interface has a protected non-virtual destructor: flags are
// never destroyed through it, so the warning does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class CommandLineV1Flag final : public absl::CommandLineFlag {
 public:
  CommandLineV1Flag(const char* name, const char* filename,
                    const V1FlagOps* ops, const char* help, void* current_value,
                    void* default_value);
  CommandLineV1Flag(const CommandLineV1Flag&) = delete;
  CommandLineV1Flag& operator=(const CommandLineV1Flag&) = delete;

  absl::string_view Name() const override { return name_; }
  // The registered file through the installed usage configuration's
  // normalisation.
  std::string Filename() const override;
  std::string Help() const override { return help_; }
  std::string DefaultValue() const override;
  std::string CurrentValue() const override;

  // Answers that abseil's interface of this version lacks.
  bool IsModified() const;
  // True when modified; else whether the validator approves the default.
  bool DefaultValueIsValid() const;
  bool HasValidator() const;
  // Sets the modified mark when the program assigned the variable directly.
  void DetectProgramChange() const;

  // Installs (or with null clears) the validator; refuses a second,
  // different one. The caller holds GetLock().
  bool SetValidator(AnyValidator validator)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(lock_);

  absl::Mutex& GetLock() const ABSL_LOCK_RETURNED(lock_) { return lock_; }
  const V1FlagOps& ops() const { return *ops_; }
  const void* value_address() const { return current_value_; }
  std::uint64_t counter() const;

 private:
  friend class V1FlagState;

  bool ParseFrom(absl::string_view value,
                 absl::flags_internal::FlagSettingMode mode,
                 absl::flags_internal::ValueSource source,
                 std::string& error) override;
  absl::flags_internal::FlagFastTypeId TypeId() const override {
    return ops_->type_id;
  }
  std::unique_ptr<absl::flags_internal::FlagStateInterface> SaveState()
      override;
  void Read(void* dst) const override;
  bool IsSpecifiedOnCommandLine() const override;
  bool ValidateInputValue(absl::string_view value) const override;
  void CheckDefaultValueParsingRoundtrip() const override {}

  void DetectProgramChangeLocked() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(lock_);
  bool TrySetValue(void* target, absl::string_view text, std::string* error)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(lock_);
  bool RunValidator(const void* value) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(lock_);

  const char* const name_;
  const char* const filename_;
  const V1FlagOps* const ops_;
  const char* const help_;
  mutable absl::Mutex lock_;
  mutable bool modified_ ABSL_GUARDED_BY(lock_) = false;
  bool on_command_line_ ABSL_GUARDED_BY(lock_) = false;
  void* const default_value_;
  void* const current_value_;
  std::uint64_t counter_ ABSL_GUARDED_BY(lock_) = 0;
  AnyValidator validator_ ABSL_GUARDED_BY(lock_) = nullptr;
};

#pragma GCC diagnostic pop

// A saved value, validator and marks of one V1 flag.
class V1FlagState final : public absl::flags_internal::FlagStateInterface {
 public:
  explicit V1FlagState(CommandLineV1Flag* flag)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(flag->lock_);
  ~V1FlagState() override;
  V1FlagState(const V1FlagState&) = delete;
  V1FlagState& operator=(const V1FlagState&) = delete;

  // Puts the saved state back; logs "Restore saved value of <name> to:
  // <value>" unless nothing changed since the save.
  void Restore() const override;

 private:
  CommandLineV1Flag* const flag_;
  const std::uint64_t counter_;
  const AnyValidator validator_;
  const bool modified_;
  const bool on_command_line_;
  void* const saved_value_;
  const V1FlagOps* const ops_;
};

// The empty static object whose initialisation registers a flag.
struct V1FlagRegisterer {};

// Registers a flag over two variables that live as long as the process.
// An unknown type name logs an ERROR and registers an UnknownType flag.
const V1FlagRegisterer& RegisterCommandLineV1Flag(
    const V1FlagRegisterer& registerer, const char* name, const char* type_name,
    const char* help, const char* filename, void* current_value,
    void* default_value);

// Sets the validator of the flag whose variable is at `flag_variable`.
// False, with a WARNING line, when no flag's variable is there.
bool RegisterValidateFunction(const bool* flag_variable,
                              BoolValidator validator);
bool RegisterValidateFunction(const std::int32_t* flag_variable,
                              Int32Validator validator);
bool RegisterValidateFunction(const std::int64_t* flag_variable,
                              Int64Validator validator);
bool RegisterValidateFunction(const std::uint64_t* flag_variable,
                              Uint64Validator validator);
bool RegisterValidateFunction(const double* flag_variable,
                              DoubleValidator validator);
bool RegisterValidateFunction(const std::string* flag_variable,
                              StringValidator validator);

// The V1 flag behind `flag`, or null for abseil's own flags.
const CommandLineV1Flag* AsV1Flag(const absl::CommandLineFlag& flag);

// False exactly for V1 flags.
bool FlagIsNative(const absl::CommandLineFlag& flag);
// Whether a V1 flag has a validator; false for abseil's own flags.
bool FlagHasValidator(const absl::CommandLineFlag& flag);
// A V1 flag's mark; for abseil's own flags, whether the value differs from
// the default (abseil keeps no mark of its own).
bool FlagIsModified(const absl::CommandLineFlag& flag);

}  // namespace base

#endif  // PELKO_BASE_COMMANDLINEFLAGS_H_
