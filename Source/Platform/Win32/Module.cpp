/*
 * Answers three kernel queries from the running process: which loaded module holds an address,
 * through dladdr, the module handle of the executable itself, and a small number per thread.
 */
#include "Platform/Win32/Kernel32.h"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <atomic>
#include <cstring>

namespace {

void* ModuleBase(void const* address)
{
  Dl_info info{};
  // dladdr returns 0 when no loaded object holds the address, so a heap or stack address gives
  // null.
  if (address == nullptr || dladdr(address, &info) == 0)
    return nullptr;
  return info.dli_fbase;
}

} // namespace

std::size_t VirtualQuery(void const* address, MEMORY_BASIC_INFORMATION* info, std::size_t length)
{
  if (info == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION))
    return 0;
  void* const base = ModuleBase(address);
  if (base == nullptr)
    return 0;
  std::memset(info, 0, sizeof(*info));
  info->AllocationBase = base;
  return sizeof(MEMORY_BASIC_INFORMATION);
}

HINSTANCE GetModuleHandleA(char const* moduleName)
{
  if (moduleName != nullptr)
    return nullptr;
  // The program headers of the executable are mapped inside the executable.
  return static_cast<HINSTANCE>(ModuleBase(reinterpret_cast<void const*>(getauxval(AT_PHDR))));
}

DWORD GetCurrentThreadId()
{
  static std::atomic<DWORD> next{1};
  // Drawn on a thread's first call, so 1 goes to whichever thread asks first.
  thread_local DWORD const id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}
