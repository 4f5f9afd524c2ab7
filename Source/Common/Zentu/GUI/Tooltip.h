#pragma once
// Text tips over the system tooltip control, for one target: a native widget, or a windowless
// widget inside its host. The tip text comes from a text value and follows its changes.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Holder.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureText.h"
#include "Zentu/GUI/Widget.h"

#include <memory>

namespace Zentu {
namespace Graphics {
class IFont;
} // namespace Graphics
namespace GUI {
namespace Widgets {

// GUI thread only. Delay and colour setters act on the control only: before creation they do
// nothing.
class CTooltipBase : public CWidget, public CWidgetEventsTarget
{
public:
  // balloon 1 gives the balloon style.
  CTooltipBase(Core::TIConstValue<char const*>& text, int balloon);
  ~CTooltipBase() override;
  CTooltipBase(CTooltipBase const&) = delete;
  CTooltipBase& operator=(CTooltipBase const&) = delete;

  // The target is the native widget given.
  bool CreateNativeWindow(IWidget& target) override;
  // The tool is the windowless widget's host; false without one.
  bool CreateInLightWidget(ILightWidget& target) override;
  IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
  void OnDestroy(IEvent const& event) override;

  void UpdateTipText();
  void SetInitialDelay(int ms);
  void SetAutoPopDelay(int ms);
  void SetTextColour(int red, int green, int blue);
  void SetBackgroundColour(int red, int green, int blue);
  void SetFont(Graphics::IFont const& font);
  Graphics::IFont& GetFont();
  // Show the tip on a click instead of hiding it while a button is down.
  void SetActiveWhilePressed(bool active) { m_activeWhilePressed = active; }
  // The widget of the tool window, null before a tool is registered.
  IWidget* GetTargetWidget() const;

private:
  bool Attach(IWidget& owner);
  void RelayMouseMessage(IEvent const& event);
  void CheckMouseOver();
  void OnTextChanged();
  void Dismiss();
  void RelayMouseMove();
  void DetachFromTarget();
  void OnTargetDestroyed();

  Core::TArgCommand<CTooltipBase, IEvent const&> m_messageListener{this, &CTooltipBase::RelayMouseMessage};
  Core::TCommand<CTooltipBase> m_mouseOverListener{this, &CTooltipBase::CheckMouseOver};
  Core::TCommand<CTooltipBase> m_destroyListener{this, &CTooltipBase::OnTargetDestroyed};
  HWND m_target = nullptr;
  Core::TIConstValue<char const*>& m_text;
  int m_balloon;
  bool m_activeWhilePressed = false;
  std::unique_ptr<Graphics::IFont> m_font;
  bool m_fontSet = false;
  // Where the listeners were added, while they are.
  Core::TIArgEventProvider<IEvent const&>* m_messageSource = nullptr;
  Core::IEventProvider* m_mouseOverSource = nullptr;
  Core::IEventProvider* m_destroySource = nullptr; // of the tool window's widget
  IWidgetBase* m_lightFace = nullptr;
  ILightWidget* m_lightTarget = nullptr;
  Core::TCommand<CTooltipBase> m_textCommand{this, &CTooltipBase::OnTextChanged};
};

// A tooltip that owns its text.
class CTooltip : public Core::THolder<DataModel::CCaptureText>, public CTooltipBase
{
public:
  explicit CTooltip(int balloon = 0);
  DataModel::CCaptureText& GetText() { return GetHeld(); }
};

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
