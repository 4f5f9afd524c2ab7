#pragma once

// The image parameter button: a push button that steps a writable parameter to its next
// discrete position on each click, drawn like the image knob (a film-strip frame that follows
// the position, from the state's catalog slot). Takes the focus on click. Window thread only;
// the parameter must outlive the button or be replaced through its control first.

#include "Zentu/DataModel/GUIWidgets/ButtonUserControl.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobGraphics.h"
#include "Zentu/DataModel/GUIWidgets/ParamPushWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageParamButton : public CParamPushWidget
{
public:
  explicit CGUIImageParamButton(Controls::ICaptureParam& param);
  ~CGUIImageParamButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }

  // Off: a click on the last position stays there.
  void SetLoop(bool loop) { m_userControl.SetLoop(loop); }

  // Images count (also the positions of the control), catalog, orientation and size.
  CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
  CButtonUserControl& GetUserControl() { return m_userControl; }

private:
  CParamKnobGraphics m_graphics;
  CButtonUserControl m_userControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
