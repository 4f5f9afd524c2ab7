#pragma once

// A native drop-down list bound to a parameter: its owner adds one item per position, in
// position order; the selection follows the parameter, and each choice of the user sets the
// parameter as one gesture. Window thread only; the parameter must outlive the list.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/GUI/DropDownList.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase
{
public:
  explicit CGUISysParamDropDownList(Controls::ICaptureParam& param);
  ~CGUISysParamDropDownList() override;

  GUI::IDropDownListEventsHandler& GetEventsHandler() override { return m_eventsHandler; }
  // Selects the item of the current position first.
  void InvalidateAll() override;

  Controls::CParamControl& GetControl() { return m_control; }

private:
  class CGUISysParamDropDownListEventsHandler : public GUI::IDropDownListEventsHandler
  {
  public:
    explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList& list) : m_list(list) {}
    void OnSelectionAccepted() override;
    void OnSelectionChanged(int index) override;
    void OnSelectionCancelled() override;

  private:
    CGUISysParamDropDownList& m_list;
  };

  void SelectPosition();

  Controls::CParamControl m_control;
  CGUISysParamDropDownListEventsHandler m_eventsHandler{*this};
  Core::TCommand<CGUISysParamDropDownList> m_updateCommand{this, &CGUISysParamDropDownList::InvalidateAll};
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
