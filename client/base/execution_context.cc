#include "client/base/execution_context.h"

namespace pelko {
namespace {

thread_local ExecutionContext* current_context = nullptr;

}  // namespace

const std::string* ExecutionContext::GetLocal(absl::string_view key) {
  if (current_context == nullptr) return nullptr;
  const auto found = current_context->locals_.find(key);
  return found == current_context->locals_.end() ? nullptr : &found->second;
}

ExecutionContext* ExecutionContext::Current() { return current_context; }

}  // namespace pelko
