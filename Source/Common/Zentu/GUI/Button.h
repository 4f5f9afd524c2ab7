#pragma once
// Push buttons and check boxes over the system "Button" class. Their click is deferred to the
// thread's message loop, never run inside the button's own message: a listener may rebuild the
// widget tree (load a preset or a skin) and delete the button.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/GUI/DeferredCall.h"
#include "Zentu/GUI/NativeControl.h"

namespace Zentu {
namespace GUI {

class IButton
{
public:
  // The default look (BS_DEFPUSHBUTTON) that Return in a window presses.
  virtual void SetDefault(bool isDefault) = 0;
  virtual void Click() = 0;
  virtual ~IButton() = default;
};

class IButtonEventsHandler
{
public:
  virtual void OnClick() = 0;
  virtual ~IButtonEventsHandler() = default;
};

namespace Widgets {

// GUI thread only.
class CButton : public CWidget, public virtual IButton
{
public:
  CButton();
  ~CButton() override;

  void SetText(char const* text);
  char const* GetText() const { return m_caption.GetString(); }
  // Notified (posted) after each click.
  Core::IEventProvider& GetClickEvent() { return m_clickEvent; }

  void SetDefault(bool isDefault) override;
  void Click() override;

  bool CreateNativeWindow(IWidget& parent) override;
  void DispatchNativeEvent(INativeEvent& event) override;

private:
  Core::CEventProvider m_clickEvent;
  Core::CCharString m_caption;
  CAliveToken m_alive;
};

// An automatic check box, or a push-like one; derived classes give the events handler.
class CCheckBoxBase : public CWidget
{
public:
  CCheckBoxBase();
  ~CCheckBoxBase() override;

  virtual IButtonEventsHandler& GetEventsHandler() = 0;

  bool IsChecked() const;
  void SetChecked(bool checked);
  void Click();
  void SetText(char const* text);
  char const* GetText() const { return m_caption.GetString(); }
  void SetPushLike(bool pushLike);
  bool IsPushLike() const { return m_pushLike; }
  // Notified (posted) after each click, after the handler's OnClick.
  Core::IEventProvider& GetClickEvent() { return m_clickEvent; }

  bool CreateNativeWindow(IWidget& parent) override;
  void DispatchNativeEvent(INativeEvent& event) override;

private:
  // The handler's OnClick, then the click event, each only while the check box lives.
  static void RunClick(CCheckBoxBase* box, CAliveWatch const& alive);

  Core::CEventProvider m_clickEvent;
  Core::CCharString m_caption;
  bool m_pushLike = false;
  CAliveToken m_alive;
};

// Paints the parent's background behind a button while the button paints (themed look).
class CParentEraseScope
{
public:
  explicit CParentEraseScope(IWidget* parent);
  ~CParentEraseScope();
  CParentEraseScope(CParentEraseScope const&) = delete;
  CParentEraseScope& operator=(CParentEraseScope const&) = delete;

private:
  IWidget* m_parent;
};

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
