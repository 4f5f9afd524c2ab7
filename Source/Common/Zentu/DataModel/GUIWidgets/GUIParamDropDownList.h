#pragma once

// Parameter menu buttons: an image or invisible action button whose action opens a pop-up menu
// with one item per discrete position of a parameter (texts made by the action's text viewer,
// the current item checked) and sets the parameter to the chosen item as one gesture. A right
// click restores the default as one gesture; "d" or "D" restores it without one. Window thread
// only; the parameter must outlive the button or be replaced through the action's control.

#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Controls/ParamTextViewer.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"
#include "Zentu/DataModel/GUIWidgets/InvisibleActionButton.h"
#include "Zentu/DataModel/Objects/ActionInfo.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/GUI/DeferredCall.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidgetTargets.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// Opens the menu of the parameter's positions at the top-right corner of its button.
class CDropDownListButtonAction : public virtual Objects::IConstAction, public virtual Core::IEnable
{
public:
  explicit CDropDownListButtonAction(Controls::ICaptureParam& param);
  ~CDropDownListButtonAction() override;
  CDropDownListButtonAction(CDropDownListButtonAction const&) = delete;
  CDropDownListButtonAction& operator=(CDropDownListButtonAction const&) = delete;

  // The button that shows the menu; without one (or without its host) nothing opens.
  void SetWidget(GUI::ILightWidget* widget) { m_widget = widget; }

  // Modal: tracks the menu and applies the choice. Nothing while disabled.
  void Execute() override;

  Objects::IConstActionInfo const& GetInfo() const override { return m_info; }
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enabled) override;

  Controls::CParamControl& GetControl() { return m_control; }
  // Its value-to-text settings make the item texts.
  Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }

private:
  Objects::CActionInfo m_info;
  Objects::CCaptureParam m_formatting;
  GUI::ILightWidget* m_widget = nullptr;
  Controls::CParamControl m_control;
  Controls::CParamTextViewer m_textViewer;
  Core::CEventProvider m_enableEvents;
  bool m_enabled = true;
  GUI::CAliveToken m_alive = std::make_shared<int>(0);
};

// In front of a menu button's own targets: a right click and "d" restore the default.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  CSkinParamDropDownUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeyboard,
                                Controls::IParamControl& control);

  void RightClick(GUI::IMouseEvent const& event) override;
  void KeyDown(GUI::IKeyEvent const& event) override;
  bool HandlesKey(GUI::IKeyEvent const& event) override;

private:
  Controls::IParamControl& m_control;
};

namespace Detail {
// Built before the button that runs it, destroyed after.
struct CDropDownActionHolder
{
  explicit CDropDownActionHolder(Controls::ICaptureParam& param) : m_dropDownAction(param) {}
  CDropDownListButtonAction m_dropDownAction;
};
} // namespace Detail

// A menu button on an image (CGUIImageActionButton) or invisible (CGUIInvisibleActionButton)
// action button.
template <class TButton>
class TGUIParamDropDownList : private Detail::CDropDownActionHolder, public TButton
{
public:
  explicit TGUIParamDropDownList(Controls::ICaptureParam& param);
  ~TGUIParamDropDownList() override;

  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }

  CDropDownListButtonAction& GetDropDownAction() { return m_dropDownAction; }
  Controls::CParamControl& GetControl() { return m_dropDownAction.GetControl(); }

private:
  CSkinParamDropDownUserControl m_userControl;
};

extern template class TGUIParamDropDownList<CGUIImageActionButton>;
extern template class TGUIParamDropDownList<CGUIInvisibleActionButton>;

using CGUIImageParamDropDownList = TGUIParamDropDownList<CGUIImageActionButton>;
using CGUIInvisibleParamDropDownList = TGUIParamDropDownList<CGUIInvisibleActionButton>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
