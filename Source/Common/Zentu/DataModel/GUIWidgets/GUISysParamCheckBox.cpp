#include "Zentu/DataModel/GUIWidgets/GUISysParamCheckBox.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamCheckBox::CGUISysParamCheckBox(Controls::ICaptureParam& param) : m_control(param)
{
  m_control.GetPositionEvent().AddListener(m_update);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
  m_control.GetPositionEvent().RemoveListener(&m_update);
}

void CGUISysParamCheckBox::InvalidateAll()
{
  bool const checked = m_control.GetPosition() > 0.5f;
  if (IsCreated() && checked != IsChecked())
    SetChecked(checked);
  CCheckBoxBase::InvalidateAll();
}

void CGUISysParamCheckBox::CGUISysParamCheckBoxEventsHandler::OnClick()
{
  Controls::CParamControl& control = m_box.m_control;
  control.Capture();
  // The gesture starts by writing the value it starts from.
  control.SetPosition(control.GetPosition());
  control.SetPosition(m_box.IsChecked() ? 1.0f : 0.0f);
  control.Release();
  // A disabled control kept its value: the mark shows it again.
  m_box.InvalidateAll();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
