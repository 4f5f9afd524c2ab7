/*
 * Registers, looks up and removes window classes in the table that State() shares between threads.
 * An entry is found by atom or by name, ignoring ASCII case, and a name the table lacks is tried
 * as a system class before the lookup gives up. FindClass takes no lock itself, so the functions
 * here take UserLock() before calling it.
 */
#include "Platform/Win32/WindowState.h"

#include <new>

namespace Win32StandIn {

std::shared_ptr<CWindowClass> FindClass(char const* name)
{
  if (name == nullptr)
    return nullptr;
  auto& classes = State().classes;
  auto const value = reinterpret_cast<ULONG_PTR>(name);
  if (value <= 0xFFFF)
  {
    for (auto const& entry : classes)
      if (entry.second->atom == value)
        return entry.second;
    return nullptr;
  }
  auto const found = classes.find(name);
  return found != classes.end() ? found->second : RegisterSystemClassLocked(name);
}

} // namespace Win32StandIn

using namespace Win32StandIn;

ATOM RegisterClassA(WNDCLASSA const* windowClass)
{
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
      reinterpret_cast<ULONG_PTR>(windowClass->lpszClassName) <= 0xFFFF || *windowClass->lpszClassName == '\0' ||
      windowClass->cbClsExtra < 0 || windowClass->cbWndExtra < 0)
    return 0;
  TUserLock lock(UserLock());
  CUserState& state = State();
  // The lookup registers a system class on demand, so its name counts as taken too. The 16-bit
  // atom counter wraps to 0 after 0xFFFF, and from then on registration fails instead of reusing
  // atoms.
  if (FindClass(windowClass->lpszClassName) != nullptr || state.nextAtom == 0)
    return 0;
  auto record = std::make_shared<CWindowClass>();
  record->info = *windowClass;
  record->name = windowClass->lpszClassName;
  // Points at the record's own copy, as the caller's buffer may not outlive the call; the string
  // must not change while the record is in use.
  record->info.lpszClassName = record->name.c_str();
  if (reinterpret_cast<ULONG_PTR>(windowClass->lpszMenuName) > 0xFFFF)
  {
    record->menuName = windowClass->lpszMenuName;
    record->info.lpszMenuName = record->menuName.c_str();
  }
  record->atom = state.nextAtom++;
  state.classes.emplace(record->name, record);
  return record->atom;
}

BOOL UnregisterClassA(char const* className, HINSTANCE)
{
  TUserLock lock(UserLock());
  // The lookup's key may take memory; short of it the call fails, as the system's does, instead
  // of throwing into the module's unload.
  try
  {
    // Holding the record keeps its name alive while erase uses it as the key.
    std::shared_ptr<CWindowClass> const record = FindClass(className);
    if (record == nullptr || record->windows > 0)
      return FALSE;
    State().classes.erase(record->name);
    return TRUE;
  }
  catch (std::bad_alloc const&)
  {
    return FALSE;
  }
}

BOOL GetClassInfoA(HINSTANCE, char const* className, WNDCLASSA* windowClass)
{
  TUserLock lock(UserLock());
  std::shared_ptr<CWindowClass> const record = FindClass(className);
  if (record == nullptr || windowClass == nullptr)
    return FALSE;
  *windowClass = record->info;
  // The names stay with the class record; the caller's name pointer is what it passed.
  windowClass->lpszClassName = className;
  return TRUE;
}
