#pragma once
// Foreign windows as widgets: WidgetFromHandle answers the framework widget of a window or an
// adapter over it. Adapters live in a process-wide registry, delete themselves when their
// window is destroyed, and are detached and deleted at unload.

#include "Zentu/GUI/WidgetBase.h"

namespace Zentu {
namespace GUI {

class IObjectAdapter
{
public:
  // Releases the window without destroying it.
  virtual void Detach() = 0;
  virtual ~IObjectAdapter() = default;
};

class CWidgetAdapter : public CWidgetBase, public virtual IObjectAdapter
{
public:
  explicit CWidgetAdapter(HWND window);
  ~CWidgetAdapter() override;

  void HandleNativeEvent(INativeEvent& event) override;
  void Detach() override;

  System::IThreadInvoker& GetThreadInvoker() override { return m_ownInvoker; }
  void SetEraseBackground(bool) override {}
  void SetOffscreenMode(int) override {}

private:
  CWin32ThreadInvoker m_ownInvoker;
  bool m_windowGone = false;
  int m_nesting = 0;
};

// The widget of any window; null for a null or invalid handle. Not owned by the caller.
IWidget* WidgetFromHandle(HWND window);

namespace WidgetAdapters {

void Register(IObjectAdapter* adapter);
void Unregister(IObjectAdapter* adapter);
// Detaches and deletes every adapter (at unload).
void DeleteAll();
std::size_t Count();
// Makes the registry; the module does it at load, between its type registrations.
void EnsureRegistry();

} // namespace WidgetAdapters

} // namespace GUI
} // namespace Zentu
