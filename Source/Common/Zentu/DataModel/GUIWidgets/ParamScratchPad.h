#pragma once

// The scratch pad: an invisible area that moves up to three parameters at once, x and y by
// relative left drags, z by the wheel, all three by keys (see ScratchPadControls.h). A skin lays
// it over a picture of the parameters. Takes the focus when the pointer is over it. Window thread
// only; the parameters must outlive the pad or be replaced through the controls' Connect first.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ScratchPadControls.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/SimpleGraphics.h"

#include <cstdint>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CParamScratchPad : public GUI::CLightWidget
{
public:
  CParamScratchPad(Controls::ICaptureParam& x, Controls::ICaptureParam& y, Controls::ICaptureParam& z);
  ~CParamScratchPad() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }

  // Pixels (x, y) or wheel notches (z) for the whole range of the axis, on both input objects.
  void SetXPixelRange(int32_t pixels);
  void SetYPixelRange(int32_t pixels);
  void SetZPixelRange(int32_t pixels);
  // Rounded to the nearest integer.
  int32_t GetXPixelRange() const;
  int32_t GetYPixelRange() const;
  int32_t GetZPixelRange() const;
  // The fine-edit dialog always edits z.
  void DisableFineEdit();
  // Without a z parameter: the wheel, "+", "-" and the resets leave z alone.
  void DisableZ();

  Controls::CParamControl& GetXControl() { return m_x; }
  Controls::CParamControl& GetYControl() { return m_y; }
  Controls::CParamControl& GetZControl() { return m_z; }
  CScratchPadMouseControl& GetMouseControl() { return m_mouseControl; }
  CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Controls::CParamControl m_z;
  Graphics::C2DEmptyGraphics m_graphics;
  CScratchPadMouseControl m_mouseControl;
  CScratchPadKeyboardControl m_keyboardControl;
};

// The pixel range as published: the value plus one half, truncated toward zero.
int32_t RoundPixelRange(float pixels);

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
