#ifndef PELKO_BASE_VANTORINIT_H_
#define PELKO_BASE_VANTORINIT_H_

// Named initialisation functions, registered at load and run later in
// dependency order, each at most once: all of one type together
// (RunInitializers("module")) or one on demand with what it depends on.
//
//   REGISTER_MODULE_INITIALIZER(tables, { BuildTables(); });
//   REGISTER_MODULE_INITIALIZER(cache, { FillCache(); });
//   REGISTER_MODULE_INITIALIZER_SEQUENCE(tables, cache);  // tables first
//   ...
//   REQUIRE_MODULE_INITIALIZED(cache);  // runs tables, then cache
//
// Dependencies of one initialiser run in name order. A cycle, a name
// registered twice and a dependency that was never defined are fatal.

#include <set>
#include <string>
#include <utility>

namespace base {

class VantorInitializer {
 public:
  using Function = void (*)();

  // Registers; nothing runs. `type` and `name` live as long as the process.
  VantorInitializer(const char* type, const char* name, Function function);
  VantorInitializer(const VantorInitializer&) = delete;
  VantorInitializer& operator=(const VantorInitializer&) = delete;

  // Returns when this initialiser and everything it depends on have run.
  void Require();

  const char* type() const { return type_; }
  const char* name() const { return name_; }

 private:
  friend class InitializerRegistry;

  const char* type_;
  const char* name_;
  Function function_;
  bool done_ = false;
  bool is_active_ = false;
};

// Declares that `dependency` (its name and object) runs before `name`.
struct InitializerDependency {
  InitializerDependency(const char* type, const char* name,
                        VantorInitializer* object,
                        std::pair<const char*, VantorInitializer*> dependency);
};

// Runs every initialiser of `type` that has not run; an unknown type is a
// no-op.
void RunInitializers(const char* type);

// Replaces `names` with the module initialisers whose functions run now.
void GetRunningModuleInitializers(std::set<std::string>* names);

namespace vantorinit_internal {

// Set by the start-up sequence once the command line is parsed: from then
// on, initialisers slower than 100 ms say so at verbose level 0.
void SetFlagsParsed(bool parsed);

}  // namespace vantorinit_internal
}  // namespace base

#define VANTOR_INITIALIZER_OBJECT(type, name) vantor_initializer_##type##_##name

// Declares a module initialiser defined in another file.
#define DECLARE_MODULE_INITIALIZER(name) \
  extern ::base::VantorInitializer VANTOR_INITIALIZER_OBJECT(module, name)

#define REGISTER_MODULE_INITIALIZER(name, body)                      \
  static void vantor_initializer_function_module_##name() { body; }  \
  ::base::VantorInitializer VANTOR_INITIALIZER_OBJECT(module, name)( \
      "module", #name, &vantor_initializer_function_module_##name)

// `before` runs before `after`; both declared or defined above.
#define REGISTER_MODULE_INITIALIZER_SEQUENCE(before, after)            \
  static const ::base::InitializerDependency                           \
      vantor_initializer_dependency_##before##_##after(                \
          "module", #after, &VANTOR_INITIALIZER_OBJECT(module, after), \
          {#before, &VANTOR_INITIALIZER_OBJECT(module, before)})

#define REQUIRE_MODULE_INITIALIZED(name) \
  VANTOR_INITIALIZER_OBJECT(module, name).Require()

#endif  // PELKO_BASE_VANTORINIT_H_
