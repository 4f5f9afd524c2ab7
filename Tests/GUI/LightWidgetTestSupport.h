#pragma once
// Light widgets of one colour that log their input, and an adapter hosting a root of them in
// the test host window.

#include "GUITestSupport.h"

#include "Zentu/GUI/LightWidgetAdapter.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/Graphics/SimpleGraphics.h"

namespace GUITest {

// Also logs moves and drags.
class CLightRecorder : public CRecordingTarget
{
public:
  void MouseMove(IMouseEvent const& e) override
  {
    log.push_back("MouseMove");
    lastPosition = e.GetPosition();
  }
  void MouseDrag(IMouseEvent const& e) override
  {
    log.push_back("MouseDrag");
    lastPosition = e.GetPosition();
  }
};

// A coloured rectangle; counts its deletions in the given counter when there is one.
class CColorLight : public LightWidgets::CGraphicsLightWidget
{
public:
  CColorLight(Graphics::CRGBColor const& color, int width, int height, int* deletions = nullptr, bool hit = true)
    : CGraphicsLightWidget(new Graphics::CColorDrawer(color, hit)), m_deletions(deletions)
  {
    SetSize(Core::C2DPoint(width, height));
  }
  ~CColorLight() override
  {
    if (m_deletions != nullptr)
      ++*m_deletions;
  }
  IMouseTarget& GetUserMouseTarget() override { return target; }
  IKeyboardTarget& GetUserKeyboardTarget() override { return target; }

  CLightRecorder target;

private:
  int* m_deletions;
};
} // namespace GUITest
