#include "Zentu/GUI/WidgetAdapter.h"

#include "Zentu/Core/Lock.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/System/CriticalSection.h"

#include "Platform/Win32/User32.h"

#include <algorithm>
#include <vector>

namespace Zentu {
namespace GUI {

namespace {

// The registry: its lock and list, both made at load and never destroyed; an adapter left stays
// registered to the process's end.
class CAdapterRegistry
{
public:
  CAdapterRegistry() = default;
  CAdapterRegistry(CAdapterRegistry const&) = delete;
  CAdapterRegistry& operator=(CAdapterRegistry const&) = delete;

  void Register(IObjectAdapter* adapter)
  {
    Core::CAutoLock guard(m_lock);
    m_adapters.push_back(adapter);
  }

  void Unregister(IObjectAdapter* adapter)
  {
    Core::CAutoLock guard(m_lock);
    m_adapters.erase(std::remove(m_adapters.begin(), m_adapters.end(), adapter), m_adapters.end());
  }

  void DeleteAll()
  {
    Core::CAutoLock guard(m_lock);
    std::vector<IObjectAdapter*> adapters;
    adapters.swap(m_adapters);
    for (IObjectAdapter* adapter : adapters)
    {
      adapter->Detach();
      delete adapter;
    }
  }

  std::size_t Count()
  {
    Core::CAutoLock guard(m_lock);
    return m_adapters.size();
  }

private:
  System::CCriticalSection m_lock; // recursive: an adapter being deleted unregisters itself
  std::vector<IObjectAdapter*> m_adapters;
};

CAdapterRegistry& Registry()
{
  static Core::TNeverDestroyed<CAdapterRegistry> registry;
  return registry.Get();
}

} // namespace

namespace WidgetAdapters {

void Register(IObjectAdapter* adapter)
{
  Registry().Register(adapter);
}

void Unregister(IObjectAdapter* adapter)
{
  Registry().Unregister(adapter);
}

void DeleteAll()
{
  Registry().DeleteAll();
}

std::size_t Count()
{
  return Registry().Count();
}

void EnsureRegistry()
{
  Registry();
}

} // namespace WidgetAdapters

IWidget* WidgetFromHandle(HWND window)
{
  if (window == nullptr || !IsWindow(window))
    return nullptr;
  if (IWidget* const widget = CWidgetBase::FromHandle(window))
    return widget;
  return new CWidgetAdapter(window);
}

CWidgetAdapter::CWidgetAdapter(HWND window) : m_ownInvoker(window)
{
  BindWindow(window);
  WidgetAdapters::Register(this);
}

CWidgetAdapter::~CWidgetAdapter()
{
  if (m_handle != nullptr)
  {
    m_ownInvoker.DestroyWindow();
    WidgetAdapters::Unregister(this);
  }
  // The wrapped window is never destroyed here.
  UnbindWindow();
}

void CWidgetAdapter::HandleNativeEvent(INativeEvent& event)
{
  ++m_nesting;
  CWidgetBase::HandleNativeEvent(event);
  if (event.GetMessage() == WM_NCDESTROY)
    m_windowGone = true;
  --m_nesting;
  // A window destroyed inside one of its own messages takes the adapter only once the
  // outermost message is done.
  if (m_windowGone && m_nesting == 0)
  {
    WidgetAdapters::Unregister(this);
    delete this;
  }
}

void CWidgetAdapter::Detach()
{
  UnbindWindow();
  m_ownInvoker.DestroyWindow();
}

} // namespace GUI
} // namespace Zentu
