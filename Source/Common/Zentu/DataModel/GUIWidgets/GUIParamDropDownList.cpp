/*
 * Turns a button press into a modal menu of a parameter's positions. Execute names the items
 * through a private formatting parameter, opens a gesture on the control, tracks the menu and
 * writes the chosen index back as a position. The user control sits in front of the button's own
 * targets and adds the reset. The button gives the action its widget pointer and clears it on
 * destruction.
 */
#include "Zentu/DataModel/GUIWidgets/GUIParamDropDownList.h"

#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/GUI/GUIEvents.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/Menu.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Index i of n entries; a single entry is position 0, never 0 / 0.
float IndexToPosition(int index, int count)
{
  return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
}

int PositionToIndex(float position, int count)
{
  // Adding one half before the cut rounds to the nearest index: with 5 entries, 0.3 gives 1.7 and
  // so index 1.
  return static_cast<int>(position * static_cast<float>(count - 1) + 0.5f);
}

bool IsResetCharacter(GUI::IKeyEvent const& event)
{
  return event.GetKey() == GUI::IKeyEvent::eCharacter && (event.GetCharacter() == 'd' || event.GetCharacter() == 'D');
}

} // namespace

CDropDownListButtonAction::CDropDownListButtonAction(Controls::ICaptureParam& param)
  : m_control(param), m_textViewer(m_formatting)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction() = default;

void CDropDownListButtonAction::Enable(bool enabled)
{
  if (enabled == m_enabled)
    return;
  // Stored before the notification, so listeners that ask IsEnabled see the new value.
  m_enabled = enabled;
  m_enableEvents.Notify();
}

void CDropDownListButtonAction::Execute()
{
  if (!m_enabled || m_widget == nullptr || m_widget->GetHostWidget() == nullptr)
    return;
  int const n = m_control.GetEffectivePositionsCount();
  if (n <= 0)
    return;
  // The texts come from a copy of the parameter's info and a scratch value, so listing the
  // positions leaves the real parameter unchanged.
  m_formatting.GetInfo().CopyFrom(m_control.GetParam().GetInfo());
  GUI::CPopupMenu menu;
  for (int i = 0; i < n; ++i)
  {
    m_formatting.SetValue(m_control.PositionToValue(IndexToPosition(i, n)));
    auto* item = new Objects::CAction(nullptr, false);
    item->GetInfo().SetName(m_textViewer.GetValue());
    menu.AddItem(item, true);
  }
  menu.SetItemChecked(PositionToIndex(m_control.GetPosition(), n), true);
  m_control.Capture();
  Core::C2DPoint const corner(m_widget->GetSize().x, 0);
  // The watch expires when the action is destroyed, and m_control goes with it, so no member may
  // be touched after that, not even to release.
  GUI::CAliveWatch const alive = m_alive;
  int const chosen = menu.Track(*m_widget->GetHostWidget(), GUI::LightWidgetPointToScreen(corner, *m_widget));
  // The menu's loop, or the parameter's listeners, may have taken the button away.
  if (alive.expired())
    return;
  if (chosen >= 0 && chosen < n)
    m_control.SetPosition(IndexToPosition(chosen, n));
  if (!alive.expired())
    m_control.Release();
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget& nextMouse,
                                                             GUI::IKeyboardTarget& nextKeyboard,
                                                             Controls::IParamControl& control)
  : GUI::CMouseTarget(&nextMouse), GUI::CKeyboardTarget(&nextKeyboard), m_control(control)
{
}

void CSkinParamDropDownUserControl::RightClick(GUI::IMouseEvent const& event)
{
  GUI::CMouseTarget::RightClick(event);
  m_control.Capture();
  m_control.ResetToDefault();
  m_control.Release();
}

void CSkinParamDropDownUserControl::KeyDown(GUI::IKeyEvent const& event)
{
  if (IsResetCharacter(event))
    m_control.ResetToDefault();
  GUI::CKeyboardTarget::KeyDown(event);
}

bool CSkinParamDropDownUserControl::HandlesKey(GUI::IKeyEvent const& event)
{
  // Shares its test with KeyDown, so the reset key is claimed exactly when it is acted on.
  return IsResetCharacter(event) || GUI::CKeyboardTarget::HandlesKey(event);
}

template <class TButton>
TGUIParamDropDownList<TButton>::TGUIParamDropDownList(Controls::ICaptureParam& param)
  : CDropDownActionHolder(param),
    TButton(m_dropDownAction),
    m_userControl(TButton::GetUserMouseTarget(), TButton::GetUserKeyboardTarget(), m_dropDownAction.GetControl())
{
  // The action is built before the button base, so it can learn its widget only here.
  m_dropDownAction.SetWidget(this);
}

template <class TButton>
TGUIParamDropDownList<TButton>::~TGUIParamDropDownList()
{
  m_dropDownAction.SetWidget(nullptr);
}

// The template bodies live in this file, so another button type needs its own instantiation here.
template class TGUIParamDropDownList<CGUIImageActionButton>;
template class TGUIParamDropDownList<CGUIInvisibleActionButton>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
