/*
 * Commits one fixed-size stack per context with VirtualAlloc and marks its lowest page as a guard
 * page, so running past the bottom faults instead of writing on. The destructor releases the
 * memory.
 */
#include "client/base/execution_context_stack.h"

#include <cstdint>
#include <new>

#include "client/base/logging.h"
#include "platform/win32/windows.h"

namespace pelko {
namespace {

constexpr std::uint32_t kStackBytes = 128 * 1024;

DWORD PageSize() {
  // Asked of the system once. Initialising a function-local static is thread-safe.
  static const DWORD page_size = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
  }();
  return page_size;
}

// Commits the stack and guards its lowest page.
void* CommitStack(std::size_t size) {
  void* const base = VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  if (base == nullptr) {
    PELKO_LOG(ERROR) << "Couldn't commit an execution context stack of " << size
                     << " bytes, error 0x" << std::hex << std::uppercase
                     << GetLastError();
    throw std::bad_alloc();
  }
  DWORD old_protection = 0;
  // The stack grows down toward base, so an overflow touches this page first.
  if (!VirtualProtect(base, PageSize(), PAGE_GUARD | PAGE_READWRITE,
                      &old_protection)) {
    const DWORD error = GetLastError();
    // The committed memory is released before throwing, because a throwing constructor runs no
    // destructor.
    VirtualFree(base, 0, MEM_RELEASE);
    PELKO_LOG(ERROR) << "Couldn't guard an execution context stack, error 0x"
                     << std::hex << std::uppercase << error;
    throw std::bad_alloc();
  }
  return base;
}

}  // namespace

std::size_t GetContextStackSize() {
  // Integer division rounds down to whole pages: with 4096-byte pages, 131072 / 4096 * 4096 stays
  // 131072.
  static const std::size_t size = kStackBytes / PageSize() * PageSize();
  return size;
}

ExecutionContextStack::ExecutionContextStack()
    : size_(GetContextStackSize()), base_(CommitStack(size_)) {}

ExecutionContextStack::~ExecutionContextStack() {
  VirtualFree(base_, 0, MEM_RELEASE);
}

}  // namespace pelko
