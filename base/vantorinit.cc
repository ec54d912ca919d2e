/*
 * Keeps a process-wide registry of named initialisers, grouped by type string, with declared
 * dependencies between names of one type. Each VantorInitializer registers itself when
 * constructed, and InitializerDependency records that one name runs before another. Require runs
 * one initialiser, and RunInitializers runs all of a type in name order; either way dependencies
 * run first and each initialiser runs at most once. One mutex guards everything and is released
 * only around an initialiser's function, so functions may register, require or run more.
 * RunOwnership keeps other threads out of a type while one thread runs it.
 */
#include "base/vantorinit.h"

#include <atomic>
#include <cstdint>
#include <map>

#include "absl/base/thread_annotations.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/logging.h"
#include "base/vlog_is_on.h"
#include "platform/win32/processthreadsapi.h"

namespace base {
namespace {

constexpr char kFile[] = "base/vantorinit";
constexpr std::int64_t kSlowInitializerMillis = 100;

std::atomic<bool> flags_parsed{false};

// An object not yet constructed has null texts: they read as "".
absl::string_view Text(const char* text) {
  return text == nullptr ? absl::string_view() : absl::string_view(text);
}

}  // namespace

// Everything below is guarded by one mutex, released only while an
// initialiser's function runs.
class InitializerRegistry {
 public:
  static InitializerRegistry& Get() {
    // Heap allocated on first use and never destroyed, so it is ready whenever the first global
    // initialiser object is constructed.
    static InitializerRegistry* const registry = new InitializerRegistry;
    return *registry;
  }

  void Register(VantorInitializer* init) {
    absl::MutexLock lock(&mu_);
    // The entry may already exist from a dependency declaration that named this object.
    // GetInitializerData then checks that it is the same object.
    InitializerData& data = GetInitializerData(GetTypeRegistry(init->type_),
                                               init->type_, init->name_, init);
    BASE_CHECK_AS(kFile, !data.initializer_obj_constructed,
                  "!idata->initializer_obj_constructed")
        << ": Multiple occurrences of initializer '" << Text(init->name_)
        << "'";
    data.initializer_obj_constructed = true;
  }

  void AddDependency(const char* type, const char* name,
                     VantorInitializer* object,
                     std::pair<const char*, VantorInitializer*> dependency) {
    absl::MutexLock lock(&mu_);
    TypeRegistry& registry = GetTypeRegistry(type);
    InitializerData& data = GetInitializerData(registry, type, name, object);
    // The dependency set holds views of the caller's strings; a second insert of the same name
    // returns false and is only logged.
    if (!data.dependencies.insert(Text(dependency.first)).second) {
      BASE_LOG(kFile, ERROR)
          << "Repeated dependency declaration to run '"
          << Text(dependency.first) << "' before '" << Text(name) << "'";
    }
    // This also creates the dependency's entry, so a dependency may be declared before its own
    // object is constructed. Running it stays fatal until Register marks it constructed.
    GetInitializerData(registry, type, dependency.first, dependency.second);
  }

  void Require(VantorInitializer* init) {
    absl::MutexLock lock(&mu_);
    // The type's entry is assumed to exist; registering the object created it.
    TypeRegistry& registry = types_.find(Text(init->type_))->second;
    // RunOwnership may wait, releasing the mutex, until no other thread is running this type.
    RunOwnership ownership(this, registry);
    if (BASE_VLOG_IS_ON(kFile, 4)) {
      std::string from;
      if (registry.current != nullptr) {
        from = absl::StrCat(" from ", Text(init->type_), ":",
                            Text(registry.current->name_));
      }
      BASE_LOG(kFile, INFO) << "Requiring     " << Text(init->type_) << ":"
                            << Text(init->name_) << from;
    }
    RunInitializer(registry, init);
  }

  void RunAll(const char* type) {
    absl::MutexLock lock(&mu_);
    const auto found = types_.find(Text(type));
    if (found == types_.end()) return;
    TypeRegistry& registry = found->second;
    RunOwnership ownership(this, registry);
    // Entries added while a function runs are visited when they sort after
    // the one that ran.
    for (auto it = registry.initializer_by_name.begin();
         it != registry.initializer_by_name.end();) {
      const absl::string_view name = it->first;
      RunInitializer(registry, it->second.initializer_obj);
      // Seeking from the name just run, with the lock held again, picks up entries added during
      // the function. For example, if running "b" adds "a" and "c", then "c" runs and "a" does
      // not.
      it = registry.initializer_by_name.upper_bound(name);
    }
  }

  void RunningModules(std::set<std::string>* names) {
    absl::MutexLock lock(&mu_);
    names->clear();
    // A module running nested more than once appears once in the returned set.
    for (const absl::string_view name : running_modules_) {
      names->insert(std::string(name));
    }
  }

 private:
  struct InitializerData {
    VantorInitializer* initializer_obj = nullptr;
    std::set<absl::string_view> dependencies;
    bool initializer_obj_constructed = false;
  };

  struct TypeRegistry {
    std::map<absl::string_view, InitializerData> initializer_by_name;
    // The initialiser whose run is in progress; it is named as "from" in Require's log line.
    VantorInitializer* current = nullptr;
    // Set when any initialiser of the type starts. Registrations after that are still added, but
    // they log an error.
    bool has_executed = false;
    // Counts the nested RunOwnership scopes held by `running_thread`.
    std::int32_t running_depth = 0;
    std::uint32_t running_thread = 0;
  };

  // One thread at a time runs a type's initialisers, re-entrantly.
  class RunOwnership {
   public:
    RunOwnership(InitializerRegistry* registry, TypeRegistry& type)
        ABSL_EXCLUSIVE_LOCKS_REQUIRED(registry->mu_)
        : type_(type) {
      const std::uint32_t self = GetCurrentThreadId();
      // Await releases the mutex until the type is idle or already owned by this thread. `wait_`
      // is a member initialised before this body runs, and `type_` is declared before it.
      registry->mu_.Await(absl::Condition(
          +[](std::pair<TypeRegistry*, std::uint32_t>* wait) {
            return wait->first->running_depth == 0 ||
                   wait->first->running_thread == wait->second;
          },
          &wait_));
      if (type_.running_depth == 0) type_.running_thread = self;
      ++type_.running_depth;
    }
    // Runs with the mutex still held, because it is destroyed before the callers' MutexLock.
    // Waiting threads re-check their condition once the mutex is released.
    ~RunOwnership() { --type_.running_depth; }

   private:
    TypeRegistry& type_;
    std::pair<TypeRegistry*, std::uint32_t> wait_{&type_, GetCurrentThreadId()};
  };

  TypeRegistry& GetTypeRegistry(const char* type)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    // operator[] creates an empty registry the first time a type is named.
    return types_[Text(type)];
  }

  InitializerData& GetInitializerData(TypeRegistry& registry, const char* type,
                                      const char* name,
                                      VantorInitializer* object)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    if (registry.has_executed) {
      BASE_LOG(kFile, ERROR) << "Registering initializer '" << Text(name)
                             << "' too late: some initializers of type '"
                             << Text(type) << "' have executed";
    }
    InitializerData& data = registry.initializer_by_name[Text(name)];
    // The first object seen for a name is kept; a different object under the same name is fatal.
    if (data.initializer_obj == nullptr) {
      data.initializer_obj = object;
    } else {
      BASE_CHECK_EQ(kFile, data.initializer_obj, object)
          << "There is more than one initializer with name '" << Text(name)
          << "'";
    }
    return data;
  }

  void RunInitializer(TypeRegistry& registry, VantorInitializer* init)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    const absl::string_view type = Text(init->type_);
    const absl::string_view name = Text(init->name_);
    // is_active_ stays set while dependencies run. For example, if A depends on B and B on A,
    // running A runs B, B reaches A while A is still active, and the check fails.
    BASE_CHECK_AS(kFile, !init->is_active_, "!init->is_active_")
        << ": Cycle involving initializer '" << name << "'of type " << type;
    const auto entry = registry.initializer_by_name.find(name);
    BASE_CHECK_AS(kFile,
                  entry != registry.initializer_by_name.end() &&
                      entry->second.initializer_obj_constructed,
                  "it != initializer_by_name_.end() && "
                  "it->second.initializer_obj_constructed")
        << ": Wow! We've managed to attempt to run initializer '" << name
        << "' of type " << type
        << " before it has been registered via its global VantorInitializer "
           "object constructor execution.";
    // Already-run initialisers return only after the cycle and registration checks pass.
    if (init->done_) return;
    if (BASE_VLOG_IS_ON(kFile, 4)) {
      BASE_LOG(kFile, INFO) << "Initializing  " << type << ":" << name;
    }
    init->is_active_ = true;
    const absl::Time start = absl::Now();
    // Saved and restored so that a run nested inside another initialiser's function leaves
    // `current` correct.
    VantorInitializer* const saved_current = registry.current;
    registry.has_executed = true;
    registry.current = init;
    // Dependencies run in name order, before the function; those already done return at once.
    for (const absl::string_view dependency : entry->second.dependencies) {
      if (BASE_VLOG_IS_ON(kFile, 4)) {
        BASE_LOG(kFile, INFO) << "Dependency on " << type << ":" << dependency
                              << " from " << type << ":" << name;
      }
      const auto dep_init = registry.initializer_by_name.find(dependency);
      BASE_CHECK(kFile, dep_init != registry.initializer_by_name.end());
      RunInitializer(registry, dep_init->second.initializer_obj);
    }
    // Only the type "module" is tracked as running.
    const bool is_module = type == "module";
    if (is_module) running_modules_.insert(name);
    // Releasing the mutex lets the function call back into the registry without deadlocking, while
    // RunOwnership still keeps other threads off this type.
    mu_.Unlock();
    init->function_();
    mu_.Lock();
    if (is_module) running_modules_.erase(name);
    registry.current = saved_current;
    // Marked done only after the function returns; while it runs, is_active_ catches re-entry.
    init->done_ = true;
    init->is_active_ = false;
    const std::int64_t elapsed = absl::ToInt64Milliseconds(absl::Now() - start);
    // After flags are parsed, a run over 100 ms logs at level 0; otherwise, for example 150 ms
    // before flag parsing, it logs only at verbosity 4.
    const int level =
        elapsed > kSlowInitializerMillis && flags_parsed.load() ? 0 : 4;
    if (BASE_VLOG_IS_ON(kFile, level)) {
      BASE_LOG(kFile, INFO) << "Finished      " << type << ":" << name << " in "
                            << elapsed << " ms";
    }
  }

  absl::Mutex mu_;
  std::map<absl::string_view, TypeRegistry> types_ ABSL_GUARDED_BY(mu_);
  // Names of module initialisers whose functions run now.
  std::multiset<absl::string_view> running_modules_ ABSL_GUARDED_BY(mu_);
};

VantorInitializer::VantorInitializer(const char* type, const char* name,
                                     Function function)
    : type_(type), name_(name), function_(function) {
  InitializerRegistry::Get().Register(this);
}

void VantorInitializer::Require() { InitializerRegistry::Get().Require(this); }

InitializerDependency::InitializerDependency(
    const char* type, const char* name, VantorInitializer* object,
    std::pair<const char*, VantorInitializer*> dependency) {
  InitializerRegistry::Get().AddDependency(type, name, object, dependency);
}

void RunInitializers(const char* type) {
  InitializerRegistry::Get().RunAll(type);
}

void GetRunningModuleInitializers(std::set<std::string>* names) {
  InitializerRegistry::Get().RunningModules(names);
}

namespace vantorinit_internal {

// Only changes which verbosity level the "Finished" lines of slow initialisers use.
void SetFlagsParsed(bool parsed) { flags_parsed.store(parsed); }

}  // namespace vantorinit_internal
}  // namespace base
