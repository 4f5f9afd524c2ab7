/*
 * Keeps a process-wide record of window classes and the module handle each was registered with, so
 * UnregisterAll can remove them by the same pair. The free functions find the module's handle and
 * build class names from it.
 */
#include "Zentu/GUI/WindowClassManager.h"

#include "Platform/Win32/Kernel32.h"

#include <cstdio>

namespace Zentu {
namespace GUI {

CWin32WindowClassManager& CWin32WindowClassManager::GetInstance()
{
  // The reference to a heap object keeps the destructor, and so UnregisterAll, from running at
  // exit.
  static CWin32WindowClassManager& instance = *new CWin32WindowClassManager;
  return instance;
}

CWin32WindowClassManager::~CWin32WindowClassManager()
{
  UnregisterAll();
}

bool CWin32WindowClassManager::Register(WNDCLASSA const& windowClass)
{
  if (windowClass.lpszClassName == nullptr || RegisterClassA(&windowClass) == 0)
    return false;
  // Only the map needs the lock; a class refused by the system returns before reaching it.
  Core::CAutoLock guard(m_lock);
  m_classes[windowClass.lpszClassName] = windowClass.hInstance;
  return true;
}

void CWin32WindowClassManager::UnregisterAll()
{
  Core::CAutoLock guard(m_lock);
  for (auto const& entry : m_classes)
    UnregisterClassA(entry.first.c_str(), entry.second);
  m_classes.clear();
}

HINSTANCE GetModuleInstance()
{
  // The address of this static lies inside the module's own image, whose allocation base is its
  // handle.
  static char const anchor = 0;
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(&anchor, &info, sizeof info) == 0)
    return nullptr;
  return static_cast<HINSTANCE>(info.AllocationBase);
}

std::string ModuleClassName(char const* suffix)
{
  // Room for a 64-bit address, whatever the platform prints.
  char address[2 * sizeof(void*) + 8] = {};
  std::snprintf(address, sizeof address, "%p", static_cast<void*>(GetModuleInstance()));
  return std::string(address) + suffix;
}

} // namespace GUI
} // namespace Zentu
