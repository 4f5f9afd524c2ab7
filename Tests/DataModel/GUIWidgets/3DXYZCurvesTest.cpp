// The 3D XYZ curves drawn offscreen by the 3D viewer of a host window and compared by pixels
// (with the tolerance a software rasterizer needs).

#include "ControlsTestSupport.h"

#include "GUI/GUITestSupport.h"

#include "Zentu/DataModel/GUIWidgets/3DXYZCurves.h"
#include "Zentu/GUI/GUI3DObjectViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace ControlsTest;
using namespace GUITest;
using Zentu::DataModel::GUIWidgets::C3DXYZCurves;
using Zentu::GUI::OpenGL::CGUI3DObjectViewer;

namespace {

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

constexpr int kSize = 150;
// Pixels per scene unit at a depth of 1 (45 degrees of view).
double const kFocal = kSize / 2.0 / std::tan(22.5 * 3.14159265358979 / 180.0);

int Red(uint32_t pixel)
{
  return int(pixel >> 16 & 0xFF);
}
bool OnlyRed(uint32_t pixel)
{
  return (pixel & 0xFF) < 24 && (pixel >> 8 & 0xFF) < 24;
}

// x = t and y = 0.5 over t in 0..1 on unit axes: a red line in the scene's horizontal middle
// plane running from the far left to the near right, and a band down to the corner line
// (0, 0) of the default values. The unit cube is centred 3 units in front of the camera.
class XYZCurvesTest : public ::testing::Test
{
protected:
  XYZCurvesTest() : m_object(new C3DXYZCurves(m_x, m_y)), m_viewer(m_object)
  {
    m_object->SetPosition(-0.5f, -0.5f, -0.5f);
    m_object->SetColor(Graphics::CRGBColor(255, 0, 0));
    m_viewer.SetTz(-3.0f);
    CreateIn(m_viewer, m_host.Widget(), 0, 0, kSize, kSize);
  }
  // The picture of scene point (x, y, z), relative to the unit cube's corner; rows up from
  // there with a negative shift.
  uint32_t PixelOf(double x, double y, double z, int shift = 0)
  {
    Pump();
    double const depth = 3.0 + 0.5 - z;
    int const column = int(std::lround(kSize / 2.0 + (x - 0.5) * kFocal / depth));
    int const row = int(std::lround(kSize / 2.0 - (y - 0.5) * kFocal / depth));
    return PixelAt(m_host.Handle(), column, row + shift);
  }
  // A smoothed line on a row boundary lights the rows on both sides, partly.
  uint32_t LineOf(double x, double y, double z)
  {
    uint32_t const below = PixelOf(x, y, z);
    uint32_t const above = PixelOf(x, y, z, -1);
    return Red(above) > Red(below) ? above : below;
  }

  CParamInfo m_unit{"axis", ParamTypeContinuous, 0.0f, 1.0f, 0.0f, "", ""};
  CCurveInfo m_info{"curve", m_unit, m_unit};
  CTestCurve m_x{m_info, [](float t) { return t; }};
  CTestCurve m_y{m_info, [](float) { return 0.5f; }};
  CHostWindow m_host;
  C3DXYZCurves* m_object;
  CGUI3DObjectViewer m_viewer;
};

TEST_F(XYZCurvesTest, TheLineRunsInDepthAlongTheArgumentsWithAHalfOpaqueBandBelow)
{
  struct CCase
  {
    float opacity;
    int band;
  };
  for (CCase const c : {CCase{1.0f, 128}, CCase{0.8f, 102}})
  {
    SCOPED_TRACE(c.opacity);
    m_object->SetScale(c.opacity);
    for (double t : {0.05, 0.5, 0.95})
    {
      SCOPED_TRACE(t);
      // Z is the common argument: sample t stands at depth t.
      uint32_t const line = LineOf(t, 0.5, t);
      EXPECT_TRUE(OnlyRed(line)) << std::hex << line;
      EXPECT_GT(Red(line), 48) << std::hex << line;
      // A third of the way from the curve down to the corner line.
      uint32_t const band = PixelOf(t * 2.0 / 3.0, 1.0 / 3.0, t);
      EXPECT_TRUE(OnlyRed(band)) << std::hex << band;
      EXPECT_NEAR(Red(band), c.band, 30) << std::hex << band;
    }
    // Above the line and just beyond its ends (3 pixels at each): nothing.
    EXPECT_EQ(PixelOf(0.5, 0.75, 0.5), 0u);
    EXPECT_EQ(LineOf(1.04, 0.5, 1.0), 0u);
    EXPECT_EQ(LineOf(-0.06, 0.5, 0.0), 0u);
  }
}

TEST_F(XYZCurvesTest, FewerThanTwoPositionsDrawNothingAndHugeCountsAreBounded)
{
  m_object->SetPositionsCount(1);
  EXPECT_EQ(LineOf(0.5, 0.5, 0.5), 0u);
  m_object->SetPositionsCount(2000000000);
  EXPECT_GT(Red(LineOf(0.5, 0.5, 0.5)), 48);
}

TEST_F(XYZCurvesTest, ChangesRedrawOnlyWhenSomethingChangedWhileVisible)
{
  CCounter changes;
  m_object->GetChangeEvent().AddListener(changes);
  m_object->SetColor(Graphics::CRGBColor(0, 255, 0));
  m_object->SetColor(Graphics::CRGBColor(0, 255, 0));
  m_object->SetPositionsCount(16);
  m_object->SetPositionsCount(16);
  m_y.SetValue(CTestFunction([](float) { return 0.25f; }));
  EXPECT_EQ(changes.count, 3);
  m_object->SetVisible(false);
  int const hidden = changes.count;
  m_object->SetColor(Graphics::CRGBColor(0, 0, 255));
  m_object->SetPositionsCount(32);
  EXPECT_EQ(changes.count, hidden);
  m_object->GetChangeEvent().RemoveListener(&changes);
}

} // namespace
