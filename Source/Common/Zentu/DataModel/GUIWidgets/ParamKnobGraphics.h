#pragma once

// The drawer of image knobs and buttons: one frame of a film strip picked from the viewer's
// position, from the catalog slot of the pushable state (disabled, normal, focus, hover,
// pushed). Window thread only; the viewer and the state must outlive the drawer.

#include "Zentu/DataModel/GUIWidgets/ParamFilmStripGraphics.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// One image slot (or text colour) per pushable state.
constexpr int kPushableStates = PushableWidget::ePushed + 1;

class CParamKnobGraphics : public CParamFilmStripGraphics
{
public:
  CParamKnobGraphics(Controls::IParamViewer& viewer, CPushableWidgetState& state);
  ~CParamKnobGraphics() override;

protected:
  int GetStateSlot() const override { return m_state.GetValue(); }
  int GetSlotCount(int) const override { return kPushableStates; }

private:
  CPushableWidgetState& m_state;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
