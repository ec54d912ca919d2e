#ifndef PELKO_CLIENT_BASE_EXECUTION_CONTEXT_STACK_H_
#define PELKO_CLIENT_BASE_EXECUTION_CONTEXT_STACK_H_

#include <cstddef>

namespace pelko {

// The bytes of one execution-context stack: 128 KiB rounded down to whole
// pages, guard page included; 0 when a page is larger. Computed once.
std::size_t GetContextStackSize();

// The stack of an execution context, committed whole. It grows down from
// top(); its lowest page is a guard page, so an overflow faults instead of
// writing past the stack. Released with the object.
class ExecutionContextStack {
 public:
  // Throws std::bad_alloc, after an ERROR line, when the memory cannot be
  // committed or guarded.
  ExecutionContextStack();
  ExecutionContextStack(const ExecutionContextStack&) = delete;
  ExecutionContextStack& operator=(const ExecutionContextStack&) = delete;
  ~ExecutionContextStack();

  void* bottom() const { return base_; }
  void* top() const { return static_cast<char*>(base_) + size_; }
  std::size_t size() const { return size_; }

 private:
  const std::size_t size_;
  void* const base_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_EXECUTION_CONTEXT_STACK_H_
