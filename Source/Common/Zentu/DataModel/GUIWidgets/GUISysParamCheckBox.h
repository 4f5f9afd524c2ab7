#pragma once

// A native check box bound to a parameter: checked while the parameter's position is above one
// half; a click writes 0 or 1 as one gesture. Window thread only; the parameter must outlive the
// check box.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/GUI/Button.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase
{
public:
  explicit CGUISysParamCheckBox(Controls::ICaptureParam& param);
  ~CGUISysParamCheckBox() override;
  CGUISysParamCheckBox(CGUISysParamCheckBox const&) = delete;
  CGUISysParamCheckBox& operator=(CGUISysParamCheckBox const&) = delete;

  Controls::CParamControl& GetControl() { return m_control; }

  GUI::IButtonEventsHandler& GetEventsHandler() override { return m_eventsHandler; }
  // Brings the check mark in line with the parameter, then refreshes.
  void InvalidateAll() override;

private:
  class CGUISysParamCheckBoxEventsHandler : public GUI::IButtonEventsHandler
  {
  public:
    explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox& box) : m_box(box) {}
    void OnClick() override;

  private:
    CGUISysParamCheckBox& m_box;
  };

  Controls::CParamControl m_control;
  Core::TCommand<CGUISysParamCheckBox> m_update{this, &CGUISysParamCheckBox::InvalidateAll};
  CGUISysParamCheckBoxEventsHandler m_eventsHandler{*this};
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
