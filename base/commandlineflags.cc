/*
 * Registers flags of the older style with the Abseil flag registry and keeps a type-erased value
 * for each. RegisterCommandLineV1Flag picks a V1FlagOps table of per-type function pointers by
 * type name and creates a CommandLineV1Flag pointing at the caller's current and default values.
 * It then files the flag in the Abseil registry and in an address index, through which
 * RegisterValidateFunction attaches validators. Value changes parse into a scratch clone,
 * validate, then copy under the flag's lock_, bumping counter_; V1FlagState snapshots a flag so
 * Restore can put it back.
 */
#include "base/commandlineflags.h"

#include <array>
#include <cstring>
#include <new>
#include <sstream>
#include <vector>

#include "absl/base/internal/fast_type_id.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/log_severity.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/marshalling.h"
#include "absl/flags/usage_config.h"
#include "base/logging.h"

namespace base {
namespace {

constexpr char kFile[] = "base/commandlineflags";

// Abseil's internal-log hook, which base logging receives.
void ReportThroughAbseil(absl::LogSeverity severity, int line,
                         const std::string& message) {
  absl::raw_logging_internal::internal_log_function(severity, kFile, line,
                                                    message);
}

template <typename T>
bool ValuesDiffer(const T& a, const T& b) {
  return a != b;  // for double: NaN always differs, 0.0 equals -0.0
}

// Each function casts the type-erased pointers back to T, so a table must only ever be used with
// values of its own type.
template <typename T, typename Validator>
struct TypedOps {
  static void* Clone(const void* value) {
    return new T(*static_cast<const T*>(value));
  }
  static void Destroy(void* value) { delete static_cast<T*>(value); }
  static void Copy(const void* from, void* to) {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
  }
  // Builds into uninitialized storage with placement new, unlike Copy, which assigns to a live T;
  // Read relies on this.
  static void CopyConstruct(const void* from, void* storage) {
    new (storage) T(*static_cast<const T*>(from));
  }
  static bool Parse(absl::string_view text, void* value, std::string* error) {
    return absl::ParseFlag(text, static_cast<T*>(value), error);
  }
  static std::string Unparse(const void* value) {
    return absl::UnparseFlag(*static_cast<const T*>(value));
  }
  static bool Differ(const void* a, const void* b) {
    return ValuesDiffer(*static_cast<const T*>(a), *static_cast<const T*>(b));
  }
  // The validator is stored type-erased and cast back to Validator here, so it must have been
  // registered for this same T.
  static bool RunValidator(AnyValidator validator, const char* name,
                           const void* value) {
    return reinterpret_cast<Validator>(validator)(
        name, *static_cast<const T*>(value));
  }

  // The entries follow the field order of V1FlagOps, which is filled by aggregate initialization.
  static constexpr V1FlagOps Make(const char* type_name) {
    return {type_name, absl::base_internal::FastTypeId<T>(),
            &Clone,    &Destroy,
            &Copy,     &CopyConstruct,
            &Parse,    &Unparse,
            &Differ,   &RunValidator};
  }
};

// Values of an unknown type never parse, print as empty text and never differ, so the program is
// never seen changing them.
bool ParseUnknown(absl::string_view, void*, std::string*) { return false; }
std::string UnparseUnknown(const void*) { return ""; }
bool NeverDiffer(const void*, const void*) { return false; }

// Keeps the clone, destroy and copy functions of TypedOps but has an empty type name and no
// run_validator, so a validator on such a flag is reported fatally.
struct UnknownOps : TypedOps<UnknownType, void (*)()> {
  static constexpr V1FlagOps Make() {
    return {"",
            absl::base_internal::FastTypeId<UnknownType>(),
            &Clone,
            &Destroy,
            &Copy,
            &CopyConstruct,
            &ParseUnknown,
            &UnparseUnknown,
            &NeverDiffer,
            nullptr};
  }
};

// In the order that registration compares the type names.
const V1FlagOps kKnownOps[] = {
    TypedOps<bool, BoolValidator>::Make("bool"),
    TypedOps<std::int32_t, Int32Validator>::Make("int32"),
    TypedOps<std::int64_t, Int64Validator>::Make("int64"),
    TypedOps<std::uint64_t, Uint64Validator>::Make("uint64"),
    TypedOps<double, DoubleValidator>::Make("double"),
    TypedOps<std::string, StringValidator>::Make("string"),
};
const V1FlagOps kUnknownOps = UnknownOps::Make();

// Flags by the address of their variable, for RegisterValidateFunction.
class FlagAddressIndex {
 public:
  // Created on the first call, thread-safely as a function-local static, and never deleted.
  static FlagAddressIndex& Get() {
    static FlagAddressIndex* const index = new FlagAddressIndex;
    return *index;
  }

  void Add(CommandLineV1Flag* flag) {
    absl::MutexLock lock(&mu_);
    buckets_[Bucket(flag->value_address())].push_back(flag);
  }

  CommandLineV1Flag* Find(const void* address) {
    absl::MutexLock lock(&mu_);
    // Only the one bucket is scanned; with two flags at one address, the first added wins.
    for (CommandLineV1Flag* flag : buckets_[Bucket(address)]) {
      if (flag->value_address() == address) return flag;
    }
    return nullptr;
  }

 private:
  static constexpr std::size_t kBuckets = 163;  // a prime spreads addresses

  // An address of 4096 lands in bucket 4096 % 163 = 21.
  static std::size_t Bucket(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address) % kBuckets;
  }

  absl::Mutex mu_;
  std::array<std::vector<CommandLineV1Flag*>, kBuckets> buckets_
      ABSL_GUARDED_BY(mu_);
};

bool SetValidatorAt(const void* flag_variable, AnyValidator validator) {
  CommandLineV1Flag* flag = FlagAddressIndex::Get().Find(flag_variable);
  if (flag == nullptr) {
    BASE_LOG(kFile, WARNING)
        << "Ignoring RegisterValidateFunction() for flag address "
        << flag_variable << ": no flag found at that address";
    return false;
  }
  // SetValidator does not lock, so the flag's lock is taken here.
  absl::MutexLock lock(&flag->GetLock());
  return flag->SetValidator(validator);
}

}  // namespace

// A null help text is kept as an empty string; the flag stores pointers to the two values rather
// than copies.
CommandLineV1Flag::CommandLineV1Flag(const char* name, const char* filename,
                                     const V1FlagOps* ops, const char* help,
                                     void* current_value, void* default_value)
    : name_(name),
      filename_(filename),
      ops_(ops),
      help_(help == nullptr ? "" : help),
      default_value_(default_value),
      current_value_(current_value) {}

std::string CommandLineV1Flag::Filename() const {
  return absl::flags_internal::GetUsageConfig().normalize_filename(filename_);
}

std::string CommandLineV1Flag::DefaultValue() const {
  absl::MutexLock lock(&lock_);
  return ops_->unparse(default_value_);
}

std::string CommandLineV1Flag::CurrentValue() const {
  absl::MutexLock lock(&lock_);
  return ops_->unparse(current_value_);
}

bool CommandLineV1Flag::IsModified() const {
  absl::MutexLock lock(&lock_);
  return modified_;
}

bool CommandLineV1Flag::DefaultValueIsValid() const {
  absl::MutexLock lock(&lock_);
  // A flag already modified counts as valid without its default being checked.
  return modified_ || RunValidator(default_value_);
}

bool CommandLineV1Flag::HasValidator() const {
  absl::MutexLock lock(&lock_);
  return validator_ != nullptr;
}

std::uint64_t CommandLineV1Flag::counter() const {
  absl::MutexLock lock(&lock_);
  return counter_;
}

void CommandLineV1Flag::DetectProgramChange() const {
  absl::MutexLock lock(&lock_);
  DetectProgramChangeLocked();
}

void CommandLineV1Flag::DetectProgramChangeLocked() const {
  // The value may be changed without ParseFrom, and comparing it to the default catches that; once
  // set, modified_ is never cleared here, even if the value returns to the default.
  if (!modified_ && ops_->differ(current_value_, default_value_)) {
    modified_ = true;
  }
}

bool CommandLineV1Flag::ParseFrom(absl::string_view value,
                                  absl::flags_internal::FlagSettingMode mode,
                                  absl::flags_internal::ValueSource source,
                                  std::string& error) {
  absl::MutexLock lock(&lock_);
  // Run first so that each mode below sees whether the program already changed the value.
  DetectProgramChangeLocked();
  switch (mode) {
    case absl::flags_internal::SET_FLAGS_DEFAULT: {
      if (!TrySetValue(default_value_, value, &error)) return false;
      // Only an unmodified flag follows its new default: with default 5 and current 5, setting the
      // default to 7 makes both 7, while a flag set to 9 keeps 9.
      if (!modified_) ops_->copy(default_value_, current_value_);
      return true;
    }
    case absl::flags_internal::SET_FLAG_IF_DEFAULT: {
      // An already modified flag keeps its value, and the call still succeeds.
      if (modified_) return true;
      if (!TrySetValue(current_value_, value, &error)) return false;
      modified_ = true;
      return true;
    }
    case absl::flags_internal::SET_FLAGS_VALUE: {
      if (!TrySetValue(current_value_, value, &error)) return false;
      modified_ = true;
      // Only a value from the command line marks the flag as given there.
      if (source == absl::flags_internal::kCommandLine) {
        on_command_line_ = true;
      }
      return true;
    }
  }
  return true;
}

bool CommandLineV1Flag::TrySetValue(void* target, absl::string_view text,
                                    std::string* error) {
  // Parsing into a clone of the default leaves target untouched on failure, and the clone is
  // destroyed on every path.
  void* candidate = ops_->clone(default_value_);
  std::string parse_error;
  if (!ops_->parse(text, candidate, &parse_error)) {
    *error = "Illegal value '" + std::string(text) + "' specified for";
    // The type name is left out for flags of unknown type, whose name is empty. Text abc for an
    // int32 flag port gives "Illegal value 'abc' specified for int32 flag 'port'", plus "; " and
    // the parser's error when it gave one.
    if (*ops_->type_name != '\0') *error += std::string(" ") + ops_->type_name;
    *error += " flag '" + std::string(name_) + "'";
    if (!parse_error.empty()) *error += "; " + parse_error;
    ops_->destroy(candidate);
    return false;
  }
  if (!RunValidator(candidate)) {
    *error = "Failed validation of new value '" + ops_->unparse(candidate) +
             "' for flag '" + name_ + "'";
    ops_->destroy(candidate);
    return false;
  }
  // counter_ grows only on success, which Restore uses to notice changes.
  ++counter_;
  ops_->copy(candidate, target);
  ops_->destroy(candidate);
  return true;
}

bool CommandLineV1Flag::RunValidator(const void* value) const {
  if (validator_ == nullptr) return true;
  // A validator on a flag with no typed run_validator is reported as fatal through Abseil, and
  // false is returned if that report comes back.
  if (ops_->run_validator == nullptr) {
    ReportThroughAbseil(absl::LogSeverity::kFatal, __LINE__,
                        "Flag '" + std::string(name_) +
                            "' of encapsulated type should not have a "
                            "validator");
    return false;
  }
  return ops_->run_validator(validator_, name_, value);
}

bool CommandLineV1Flag::SetValidator(AnyValidator validator) {
  // Setting the same validator again succeeds without touching counter_. Setting one where none
  // was, or clearing it, succeeds. Replacing one validator with another is refused with a warning.
  if (validator == validator_) return true;
  if (validator == nullptr || validator_ == nullptr) {
    validator_ = validator;
    ++counter_;
    return true;
  }
  ReportThroughAbseil(absl::LogSeverity::kWarning, __LINE__,
                      "Ignoring SetValidator() for flag '" +
                          std::string(name_) +
                          "': validate-fn already registered");
  return false;
}

std::unique_ptr<absl::flags_internal::FlagStateInterface>
CommandLineV1Flag::SaveState() {
  absl::MutexLock lock(&lock_);
  return std::make_unique<V1FlagState>(this);
}

void CommandLineV1Flag::Read(void* dst) const {
  // dst must be uninitialized storage for the flag's type, since the value is copy-constructed
  // into it.
  absl::ReaderMutexLock lock(&lock_);
  ops_->copy_construct(current_value_, dst);
}

bool CommandLineV1Flag::IsSpecifiedOnCommandLine() const {
  absl::MutexLock lock(&lock_);
  return on_command_line_;
}

bool CommandLineV1Flag::ValidateInputValue(absl::string_view value) const {
  absl::MutexLock lock(&lock_);
  void* candidate = ops_->clone(default_value_);
  std::string error;
  const bool valid =
      ops_->parse(value, candidate, &error) && RunValidator(candidate);
  ops_->destroy(candidate);
  return valid;
}

// Reads the flag's private fields directly; SaveState calls it with lock_ held. The cloned current
// value belongs to the state and is destroyed with it.
V1FlagState::V1FlagState(CommandLineV1Flag* flag)
    : flag_(flag),
      counter_(flag->counter_),
      validator_(flag->validator_),
      modified_(flag->modified_),
      on_command_line_(flag->on_command_line_),
      saved_value_(flag->ops_->clone(flag->current_value_)),
      ops_(flag->ops_) {}

V1FlagState::~V1FlagState() { ops_->destroy(saved_value_); }

void V1FlagState::Restore() const {
  {
    absl::MutexLock lock(&flag_->lock_);
    // The modified and command-line flags are always put back, even when nothing else changes.
    flag_->modified_ = modified_;
    flag_->on_command_line_ = on_command_line_;
    // An unchanged counter and an equal value mean the flag already holds the snapshot, so the
    // value, counter and validator are left alone.
    if (flag_->counter_ == counter_ &&
        !ops_->differ(saved_value_, flag_->current_value_)) {
      return;
    }
    ops_->copy(saved_value_, flag_->current_value_);
    ++flag_->counter_;
    // This may be refused with a warning if a different validator was set meanwhile.
    flag_->SetValidator(validator_);
  }
  // The locked block ends first because CurrentValue and ValidateInputValue take lock_ themselves.
  const std::string value = flag_->CurrentValue();
  if (!flag_->ValidateInputValue(value)) {
    BASE_LOG(kFile, WARNING)
        << "Saved value " << value << " did not pass validation for flag "
        << flag_->Name();
  }
  BASE_LOG(kFile, INFO) << "Restore saved value of " << flag_->Name()
                        << " to: " << value;
}

const V1FlagRegisterer& RegisterCommandLineV1Flag(
    const V1FlagRegisterer& registerer, const char* name, const char* type_name,
    const char* help, const char* filename, void* current_value,
    void* default_value) {
  absl::string_view type = type_name;
  // Only the part after the last colon is matched, so std::string becomes string and int32 stays
  // int32.
  const std::size_t colon = type.rfind(':');
  if (colon != absl::string_view::npos) type.remove_prefix(colon + 1);
  const V1FlagOps* ops = nullptr;
  for (const V1FlagOps& known : kKnownOps) {
    if (type == known.type_name) {
      ops = &known;
      break;
    }
  }
  // An unmatched type still registers, with the unknown ops, after an error log.
  if (ops == nullptr) {
    BASE_LOG(kFile, ERROR) << "Unknown flag type '" << type << "'";
    ops = &kUnknownOps;
  }
  // Registered flags live as long as the process.
  auto* flag = new CommandLineV1Flag(name, filename, ops, help, current_value,
                                     default_value);
  absl::flags_internal::RegisterCommandLineFlag(*flag, filename);
  FlagAddressIndex::Get().Add(flag);
  return registerer;
}

bool RegisterValidateFunction(const bool* flag_variable,
                              BoolValidator validator) {
  // Each overload ties the validator type to the variable type, and RunValidator casts it back the
  // same way.
  return SetValidatorAt(flag_variable,
                        reinterpret_cast<AnyValidator>(validator));
}
bool RegisterValidateFunction(const std::int32_t* flag_variable,
                              Int32Validator validator) {
  return SetValidatorAt(flag_variable,
                        reinterpret_cast<AnyValidator>(validator));
}
bool RegisterValidateFunction(const std::int64_t* flag_variable,
                              Int64Validator validator) {
  return SetValidatorAt(flag_variable,
                        reinterpret_cast<AnyValidator>(validator));
}
bool RegisterValidateFunction(const std::uint64_t* flag_variable,
                              Uint64Validator validator) {
  return SetValidatorAt(flag_variable,
                        reinterpret_cast<AnyValidator>(validator));
}
bool RegisterValidateFunction(const double* flag_variable,
                              DoubleValidator validator) {
  return SetValidatorAt(flag_variable,
                        reinterpret_cast<AnyValidator>(validator));
}
bool RegisterValidateFunction(const std::string* flag_variable,
                              StringValidator validator) {
  return SetValidatorAt(flag_variable,
                        reinterpret_cast<AnyValidator>(validator));
}

const CommandLineV1Flag* AsV1Flag(const absl::CommandLineFlag& flag) {
  return dynamic_cast<const CommandLineV1Flag*>(&flag);
}

bool FlagIsNative(const absl::CommandLineFlag& flag) {
  return AsV1Flag(flag) == nullptr;
}

bool FlagHasValidator(const absl::CommandLineFlag& flag) {
  const CommandLineV1Flag* v1 = AsV1Flag(flag);
  return v1 != nullptr && v1->HasValidator();
}

bool FlagIsModified(const absl::CommandLineFlag& flag) {
  if (const CommandLineV1Flag* v1 = AsV1Flag(flag)) {
    // The program-change check runs first, so a change made without ParseFrom counts.
    v1->DetectProgramChange();
    return v1->IsModified();
  }
  // Other flags compare their value texts, so a value set equal to its default reads as
  // unmodified.
  return flag.CurrentValue() != flag.DefaultValue();
}

}  // namespace base
