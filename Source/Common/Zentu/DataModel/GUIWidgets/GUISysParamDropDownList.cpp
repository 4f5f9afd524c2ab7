#include "Zentu/DataModel/GUIWidgets/GUISysParamDropDownList.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamDropDownList::CGUISysParamDropDownList(Controls::ICaptureParam& param) : m_control(param)
{
  m_control.GetPositionEvent().AddListener(m_updateCommand);
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
  m_control.GetPositionEvent().RemoveListener(&m_updateCommand);
}

void CGUISysParamDropDownList::SelectPosition()
{
  int const n = GetCount();
  if (n > 0)
    SetSelection(static_cast<int>(m_control.GetPosition() * static_cast<float>(n - 1) + 0.5f));
}

void CGUISysParamDropDownList::InvalidateAll()
{
  SelectPosition();
  CDropDownListWidgetBase::InvalidateAll();
}

// The list tells of the change before the confirmation (and of keyboard changes without one),
// so each change is a whole gesture of its own: the confirmation must not open one that
// nothing would end.
void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionAccepted() {}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionChanged(int index)
{
  Controls::CParamControl& control = m_list.m_control;
  int const n = m_list.GetCount();
  control.Capture();
  if (n > 0 && index >= 0 && index < n)
    control.SetPosition(n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f);
  control.Release();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionCancelled()
{
  m_list.m_control.Release();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
