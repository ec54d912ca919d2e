#ifndef PELKO_CLIENT_BASE_EXECUTION_CONTEXT_H_
#define PELKO_CLIENT_BASE_EXECUTION_CONTEXT_H_

#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"

namespace pelko {

// A stackful coroutine that carries string locals for the code running on it.
class ExecutionContext {
 public:
  ExecutionContext() = default;
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;

  // The value stored under `key` in the calling thread's current context, or
  // null when the thread runs no context or the key is absent. Never logs,
  // allocates or changes anything; the pointer stays valid until the local is
  // removed or the locals change.
  static const std::string* GetLocal(absl::string_view key);

  // The context that runs on the calling thread; null on the thread's own
  // stack.
  static ExecutionContext* Current();

 private:
  absl::flat_hash_map<std::string, std::string> locals_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_EXECUTION_CONTEXT_H_
