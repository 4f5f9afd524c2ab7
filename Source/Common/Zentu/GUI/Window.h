#pragma once
// Top-level windows of the toolkit (dialogs and frames): a Win32 overlapped window owned by
// another window and bound to a window object. The window follows the size of its content
// widget, Return presses its default button, Escape may close it, Tab moves the focus among
// its tab stops, and RunModal runs a modal loop until the window is gone.
//   CWindowRoot   state and Win32 accessors of a window handle
//   CWindowBase   message road, timers, thread invoker, binding
//   CWindow       creation, modal loop, centring, Tab navigation, routing to targets
//   CFrameWindow  a CWindow that creates itself as a frame
// All operations run on the thread that created the window, except SetVisible and SetEnabled
// (their Win32 call is queued to the window's thread).

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/GUIWin32TimerProvider.h"
#include "Zentu/GUI/Win32ThreadInvoker.h"
#include "Zentu/GUI/WindowInterface.h"

#include <list>

namespace Zentu {
namespace GUI {

class IButton;

class IDefaultButtonManager
{
public:
  // A button registered here becomes the default whenever its focus changes.
  virtual void SetDefaultButton(IButton* button) = 0;
  virtual IButton* GetDefaultButton() const = 0;
  virtual ~IDefaultButtonManager() = default;
};

class CDefaultButtonManager : public virtual IDefaultButtonManager
{
public:
  // Makes its button the default one.
  class CButtonFocusCommand : public Core::ICommand
  {
  public:
    CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button) : m_manager(manager), m_button(button) {}
    void Execute() override { m_manager.SetDefaultButton(&m_button); }
    IButton& GetButton() const { return m_button; }

  private:
    CDefaultButtonManager& m_manager;
    IButton& m_button;
  };

  CDefaultButtonManager() = default;
  ~CDefaultButtonManager() override { Clear(); }
  CDefaultButtonManager(CDefaultButtonManager const&) = delete;
  CDefaultButtonManager& operator=(CDefaultButtonManager const&) = delete;

  void SetDefaultButton(IButton* button) override;
  IButton* GetDefaultButton() const override { return m_default; }
  // Unregisters every button (the buttons must still exist).
  void Clear();

private:
  IButton* m_default = nullptr;
  std::list<CButtonFocusCommand> m_registered;
};

class ICreatableWindow : public virtual IWindow, public virtual IChildCreate
{
public:
  virtual bool CreateNativeWindow(HWND owner) = 0;
};

class CWindowRoot : public virtual ICreatableWindow,
                    public virtual IObject,
                    public virtual ISystemObject,
                    public virtual IWindowProc
{
public:
  CWindowRoot();
  ~CWindowRoot() override;
  CWindowRoot(CWindowRoot const&) = delete;
  CWindowRoot& operator=(CWindowRoot const&) = delete;

  // A general-purpose provider the window classes never notify.
  virtual Core::IEventProvider& GetExtraEvent() { return m_extraEvent; }

  // IConstEnable, IEnable
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvent; }
  void Enable(bool enabled) override { SetEnabled(enabled); }
  virtual void SetEnabled(bool enabled);

  // IConst2DSize, I2DSize
  Core::C2DPoint GetSize() const override;
  Core::IEventProvider& GetSizeEvent() override { return m_sizeEvent; }
  void SetSize(Core::C2DPoint const& size) override;

  // IObject
  HWND GetOwnerWindowHandle() const override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override { return m_visible; }
  bool IsShown() const override;
  Core::IEventProvider& GetVisibleEvent() override { return m_visibleEvent; }
  void SetPosition(Core::C2DPoint const& position) override;
  void MoveBy(Core::C2DPoint const& offset) override;
  Core::C2DPoint GetPosition() const override;
  void BringToFront() override;
  bool IsTransparent() const override;
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusEvent() override { return m_focusEvent; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return m_opacity; }
  Core::IEventProvider& GetOpacityEvent() override { return m_opacityEvent; }
  Core::TIArgEventProvider<IEvent const&>& GetMessageEvent() override { return m_messageEvent; }

  // ISystemObject (timers and invoker come with CWindowBase)
  void Destroy() override;
  Core::IEventProvider& GetDestroyEvent() override { return m_destroyEvent; }
  bool IsCreated() const override { return m_handle != nullptr; }
  Core::C2DPoint GetClientSize() const override;
  Core::C2DRectangle GetClientArea() const override;

  // IWindow
  HWND GetHandle() const override { return m_handle; }
  void SetTopMost(bool topMost) override;
  void SetTitle(char const* title) override;
  Core::CCharString GetTitle() const override;
  IWidget* GetContentWidget() const override;
  void SetContentWidget(IWidget* widget) override { SetContentWidget(widget, false); }
  // owned: the window deletes the content.
  virtual void SetContentWidget(IWidget* widget, bool owned);
  // Registered buttons and a content that is not owned must be removed (Buttons ().Clear (),
  // SetContentWidget (null)) before they or the window die.
  IDefaultButtonManager& GetDefaultButtonManager() override { return m_buttons; }
  void SetCloseOnEscape(bool close) override { m_closeOnEscape = close; }
  bool IsCloseOnEscape() const { return m_closeOnEscape; }

protected:
  // Makes the client area as large as the content widget.
  void FitToContent();
  Core::ICommand& FitCommand() { return m_fitCommand; }

public:
  CDefaultButtonManager& Buttons() { return m_buttons; }

protected:
  // The requested size with CW_USEDEFAULT read as 0.
  Core::C2DPoint RequestedSize() const;

  HWND m_handle = nullptr;
  Core::CEventProvider m_extraEvent;
  Core::CEventProvider m_destroyEvent;
  Core::CEventProvider m_sizeEvent;
  Core::CEventProvider m_focusEvent;
  Core::CEventProvider m_opacityEvent;
  Core::CEventProvider m_enableEvent;
  Core::CEventProvider m_visibleEvent;
  Core::TArgEventProvider<IEvent const&> m_messageEvent;
  mutable Core::CCharString m_title;
  bool m_enabled = true;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_visible = true;
  mutable int32_t m_x = 0;
  mutable int32_t m_y = 0;
  float m_opacity = 1.0f;
  Core::TOwnership<IWidget> m_content;
  Core::TCommand<CWindowRoot> m_fitCommand;
  CDefaultButtonManager m_buttons;
  bool m_closeOnEscape = false;
  WNDPROC m_previousProc = nullptr;
};

class CWindowBase : public CWindowRoot
{
public:
  CWindowBase();
  ~CWindowBase() override;

  virtual void DispatchNativeEvent(INativeEvent& event);
  virtual void HandleNativeEvent(INativeEvent& event);

  // Off the window's thread only the Win32 call is queued to it.
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void SetContentWidget(IWidget* widget, bool owned) override;
  using CWindowRoot::SetContentWidget;
  IWidget* GetContentWidget() const override;

  System::ITimerProvider& GetTimerProvider() override { return m_timers; }
  System::IThreadInvoker& GetThreadInvoker() override { return m_invoker; }
  void CallDefaultProc(INativeEvent& event) override;

  // The window object of a handle, or null.
  static IWindow* FromHandle(HWND window);
  static LRESULT CALLBACK CreationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SubclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
  void BindWindow(HWND window);
  void UnbindWindow();
  bool PreProcess(INativeEvent& event, Core::INotify*& notify);
  void PostProcess(INativeEvent& event, Core::INotify* notify);

private:
  void ApplyVisible(bool visible);
  void ApplyEnabled(bool enabled);
  void Queue(void (CWindowBase::*member)(bool), bool value);

  TGUIWin32TimerProvider<IWindow> m_timers;
  CWin32WindowThreadInvoker m_invoker;
  IWidget* m_adapter = nullptr;
};

class CWindow : public CWindowBase
{
public:
  CWindow();
  ~CWindow() override;

  // IChildCreate
  bool Create(IWindow& owner) override { return CreateInWindow(owner); }
  bool Create(IWidget& owner) override { return CreateInWidget(owner); }
  bool Create(ILightWidget& owner) override { return CreateInLightWidget(owner); }

  virtual bool CreateInLightWidget(ILightWidget& owner);
  virtual bool CreateInWindow(IWindow& owner);
  virtual bool CreateInWidget(IWidget& owner);
  bool CreateNativeWindow(HWND owner) override = 0;
  virtual IWidgetEventsTarget& GetWidgetEventsTarget() { return m_eventsHandler; }
  virtual IKeyboardTarget& GetKeyboardTarget() { return m_keyboardTarget; }

  void DispatchNativeEvent(INativeEvent& event) override;

  // True when a window was created.
  bool CreateDialog(HWND owner);
  bool CreateFrame(HWND owner, DWORD exStyle);
  // Until the window is gone; the owner is disabled meanwhile.
  void RunModal();
  void CenterOnParent();

private:
  bool CreateWithClass(HWND owner, char const* suffix, int background, DWORD exStyle);
  void MoveFocusByTab();

  CNativeWidgetEventsHandler m_eventsHandler;
  CNativeKeyboardTarget m_keyboardTarget;
};

class CFrameWindow : public CWindow
{
public:
  bool CreateNativeWindow(HWND owner) override { return CreateFrame(owner, 0); }
};

} // namespace GUI
} // namespace Zentu
