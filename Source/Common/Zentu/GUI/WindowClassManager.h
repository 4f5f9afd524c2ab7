#pragma once
// Registers the toolkit's window classes once per process. They stay registered for its life: the
// hosts load the module not to be unloaded, and a host's thread may still open a window while
// exit() runs the process's exit handlers.

#include "Zentu/Core/CharString.h"
#include "Zentu/System/CriticalSection.h"

#include "Platform/Win32/User32.h"

#include <map>
#include <string>

namespace Zentu {
namespace GUI {

class CWin32WindowClassManager
{
public:
  // Made on first use, never destroyed.
  static CWin32WindowClassManager& GetInstance();

  virtual ~CWin32WindowClassManager();

  // False (and nothing recorded) when the class cannot be registered, also when it exists:
  // the first registration of a name wins.
  bool Register(WNDCLASSA const& windowClass);
  void UnregisterAll();

private:
  CWin32WindowClassManager() = default;

  std::map<std::string, HINSTANCE> m_classes;
  System::CCriticalSection m_lock;
};

// The module that holds the toolkit's code (the plug-in, or the program it is linked into).
HINSTANCE GetModuleInstance();
// The module's handle printed with "%p", then the suffix: names unique to the module.
std::string ModuleClassName(char const* suffix);

} // namespace GUI
} // namespace Zentu
