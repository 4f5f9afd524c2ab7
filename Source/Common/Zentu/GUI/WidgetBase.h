#pragma once
// A native widget bound to a window: subclassing and the window property, the message road
// (pre-processing, dispatch, post-processing), timers and the thread invoker of the window,
// and invalidation through the widget tree.

#include "Zentu/Core/Command.h"
#include "Zentu/GUI/GUIWin32TimerProvider.h"
#include "Zentu/GUI/WidgetDrawer.h"
#include "Zentu/GUI/WidgetRoot.h"
#include "Zentu/GUI/Win32ThreadInvoker.h"

namespace Zentu {
namespace GUI {

class CWidgetBase : public CWidgetRoot
{
public:
  CWidgetBase();
  ~CWidgetBase() override;

  // The whole road of one message.
  virtual void HandleNativeEvent(INativeEvent& event);
  // The default procedure; CWidget dispatches to its targets.
  virtual void DispatchNativeEvent(INativeEvent& event);

  // IWindowProc
  void CallDefaultProc(INativeEvent& event) override;

  // Off the window's thread these only queue the change for it.
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;

  void Invalidate(Core::C2DRectangle const& rectangle) override;
  void InvalidateRect(Core::C2DRectangle const& rectangle, bool includeOpaqueChildren) override;
  void SetUpdateAfterInvalidate(bool update) override { m_updateAfterInvalidate = update; }

  System::ITimerProvider& GetTimerProvider() override { return m_timers; }
  System::IThreadInvoker& GetThreadInvoker() override { return m_invoker; }
  Graphics::I2DDrawer const& GetDefaultDrawer() const override { return m_drawer; }
  Graphics::I2DDrawer& GetDefaultDrawer() override { return m_drawer; }

  // Subclasses the window and stores the widget in its property.
  void BindWindow(HWND window);
  void UnbindWindow();
  // The framework widget of a window, or null for a foreign or invalid one.
  static IWidget* FromHandle(HWND window);
  static CWidgetBase* BaseFromHandle(HWND window);

  static LRESULT CALLBACK SubclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void SetHoverTime(int milliseconds) { m_hoverTime = milliseconds; }

protected:
  // Answers whether dispatching goes on; may name a provider to notify afterwards.
  bool PreProcess(INativeEvent& event, Core::INotify*& notify);
  void PostProcess(INativeEvent& event, Core::INotify* notify);

  // A call of a bool member on the widget's thread; owned by the caller.
  Core::ICommand* MakeBoolCommand(void (CWidgetBase::*member)(bool), bool value);

  CWin32WindowThreadInvoker& EmbeddedInvoker() { return m_invoker; }
  TGUIWin32TimerProvider<IWidget>& Timers() { return m_timers; }
  CWidgetDrawer& Drawer() { return m_drawer; }

private:
  bool IsOffWindowThread() const;
  void ApplyVisible(bool visible);
  void ApplyEnabled(bool enabled);
  void RunUpdate();
  void AutoFocus();
  void InvalidateTransparentAbove(IWidget& widget, Core::C2DRectangle const& rectangle);

  WNDPROC m_previousProc = nullptr;
  TGUIWin32TimerProvider<IWidget> m_timers;
  CWin32WindowThreadInvoker m_invoker;
  CWidgetDrawer m_drawer;
  int m_hoverTime = -1;
  bool m_updatePending = false;
  bool m_updateAfterInvalidate = false;
  Core::TCommand<CWidgetBase> m_updateCommand;
};

} // namespace GUI
} // namespace Zentu
