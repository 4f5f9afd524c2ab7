// The 3D colour surface drawn offscreen by the 3D viewer of a host window and compared by
// pixels (with the tolerance a software rasterizer needs).

#include "ControlsTestSupport.h"

#include "GUI/GUITestSupport.h"

#include "Zentu/DataModel/GUIWidgets/3DColorSurface.h"
#include "Zentu/GUI/GUI3DObjectViewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>

using namespace ControlsTest;
using namespace GUITest;
using Zentu::DataModel::GUIWidgets::C3DColorSurface;
using Zentu::DataModel::GUIWidgets::E3DDrawStyle;
using Zentu::GUI::OpenGL::CGUI3DObjectViewer;

namespace {

// Draws a colour surface through a 3D viewer into a small host window and checks single pixels and
// the count of coloured pixels in a row. The test function wraps a lambda as the surface's value,
// so each test picks its own height field. The fixture sets up one object, its axes and the
// camera, and the tests then change value, style or counts. Pixels show what was last painted, so
// each test calls Pump() between a change and its reads. The change test counts events instead and
// reads no pixels.
class CTestBinaryFunction : public virtual Math::IBinaryFunction
{
public:
  explicit CTestBinaryFunction(std::function<float(float, float)> function) : m_function(std::move(function)) {}
  float Evaluate(float x, float y) const override { return m_function(x, y); }
  Math::IBinaryFunction* Clone() const override { return new CTestBinaryFunction(m_function); }
  char const* GetTypeId() const override { return "TestBinaryFunction"; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return false; }

private:
  std::function<float(float, float)> m_function;
};

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Compares the three colour bytes one by one and ignores the top byte. With tolerance 8, 0x08F700
// still matches 0x00FF00, while 0x09FF00 does not.
bool Near(uint32_t pixel, uint32_t expected, int tolerance)
{
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

constexpr int kWidth = 80;
constexpr int kHeight = 60;

// The unit grid centred in front of the camera, from low red (hue 0) to high blue (hue 4).
class ColorSurfaceTest : public ::testing::Test
{
protected:
  // MakeObject writes to m_surface while the members are being initialised, so m_surface must stay
  // declared before m_object, and m_object before m_viewer.
  ColorSurfaceTest() : m_object(MakeObject(m_surface)), m_viewer(m_object)
  {
    SetValue([](float, float) { return 0.5f; });
    m_object->SetPosition(-0.5f, -0.5f, -0.5f);
    m_object->SetLowColor(Graphics::CRGBColor(255, 0, 0));
    m_object->SetHighColor(Graphics::CRGBColor(0, 0, 255));
    // Together with the shift of -0.5 this puts height 0.5 at distance 2 from the camera, height
    // 1.5 at distance 1 and height 0 at distance 2.5.
    m_viewer.SetTz(-2.0f);
    CreateIn(m_viewer, m_host.Widget(), 0, 0, kWidth, kHeight);
  }
  // Unit ranges on the three axes.
  static C3DColorSurface* MakeObject(CCaptureSurface& surface)
  {
    CParamInfo const unit("axis", ParamTypeContinuous, 0.0f, 1.0f, 0.0f, "", "");
    surface.GetInfo().GetXInfo().CopyFrom(unit);
    surface.GetInfo().GetYInfo().CopyFrom(unit);
    surface.GetInfo().GetZInfo().CopyFrom(unit);
    return new C3DColorSurface(surface);
  }
  void SetValue(std::function<float(float, float)> function) { m_surface.SetValue(CTestBinaryFunction(function)); }
  uint32_t Pixel(int x, int y) { return PixelAt(m_host.Handle(), x, y); }
  // Counts the pixels that differ from black by more than 24 in some channel, so faint rasterizer
  // noise is not taken for drawing.
  int ColouredInRow(int y)
  {
    int coloured = 0;
    for (int x = 0; x < kWidth; ++x)
      coloured += Near(Pixel(x, y), 0, 24) ? 0 : 1;
    return coloured;
  }

  CHostWindow m_host;
  CCaptureSurface m_surface;
  C3DColorSurface* m_object;
  CGUI3DObjectViewer m_viewer;
};

TEST_F(ColorSurfaceTest, HeightsTakeTheirRampColourWithoutHueWrapAround)
{
  Pump();
  EXPECT_TRUE(Near(Pixel(40, 30), 0x00FF00, 8)) << "hue 2 between hue 0 and hue 4: " << std::hex << Pixel(40, 30);
  EXPECT_TRUE(Near(Pixel(1, 1), 0x000000, 2));

  // Above 1: drawn at its height (nearer, so larger) in the high colour.
  SetValue([](float, float) { return 1.5f; });
  Pump();
  EXPECT_TRUE(Near(Pixel(40, 30), 0x0000FF, 8)) << std::hex << Pixel(40, 30);
  // Taken before the next SetValue, because the flat surface at height 0 replaces this picture.
  int const nearWidth = ColouredInRow(30);
  SetValue([](float, float) { return 0.0f; });
  Pump();
  EXPECT_TRUE(Near(Pixel(40, 30), 0xFF0000, 8)) << std::hex << Pixel(40, 30);
  EXPECT_GT(nearWidth, ColouredInRow(30) + 10);

  // A slope: low colour on one side, high colour on the other.
  SetValue([](float x, float) { return x; });
  Pump();
  // On the ramp from hue 0 to hue 4, red is above half only below hue 1.5, a height of 0.375, and
  // blue only above hue 2.5, a height of 0.625.
  EXPECT_GT(int(Pixel(31, 30) >> 16 & 0xFF), 128) << std::hex << Pixel(31, 30);
  EXPECT_GT(int(Pixel(49, 30) & 0xFF), 128) << std::hex << Pixel(49, 30);
}

TEST_F(ColorSurfaceTest, DrawStylesFillOutlineOrDotTheQuads)
{
  // One quad: 2 positions on each axis.
  m_object->GetViewer().GetXConfig().SetPositionsCount(2);
  m_object->GetViewer().GetYConfig().SetPositionsCount(2);
  struct CCase
  {
    E3DDrawStyle style;
    bool centreColoured;
    bool middleRowColoured;
  };
  // The outline leaves the centre black, so it has no diagonal, but its left and right edges cross
  // the middle row. The dots sit at the four corners, well above and below that row.
  CCase const cases[] = {{Zentu::DataModel::GUIWidgets::e3DDrawSolid, true, true},
                         {Zentu::DataModel::GUIWidgets::e3DDrawWireframe, false, true},
                         {Zentu::DataModel::GUIWidgets::e3DDrawPoints, false, false}};
  for (CCase const& c : cases)
  {
    m_object->SetDrawStyle(c.style);
    Pump();
    EXPECT_EQ(!Near(Pixel(40, 30), 0, 24), c.centreColoured) << int(c.style);
    EXPECT_EQ(ColouredInRow(30) > 0, c.middleRowColoured) << int(c.style);
  }
  // Fewer than two samples along an axis: nothing.
  m_object->SetDrawStyle(Zentu::DataModel::GUIWidgets::e3DDrawSolid);
  // X keeps its two positions, so one short axis is enough to suppress the drawing.
  m_object->GetViewer().GetYConfig().SetPositionsCount(1);
  Pump();
  EXPECT_EQ(ColouredInRow(30), 0);
}

TEST_F(ColorSurfaceTest, ChangesRedrawOnlyWhileVisible)
{
  CCounter changes;
  m_object->GetChangeEvent().AddListener(changes);
  m_object->SetDrawStyle(Zentu::DataModel::GUIWidgets::e3DDrawWireframe);
  m_object->SetLowColor(Graphics::CRGBColor(0, 0, 0));
  m_object->SetLowColor(Graphics::CRGBColor(0, 0, 0));
  SetValue([](float, float) { return 0.25f; });
  // Style, first low colour and value make three; setting the same low colour again adds nothing.
  EXPECT_EQ(changes.count, 3);
  m_object->SetVisible(false);
  // Read after hiding, so an event raised by SetVisible itself does not count against the later
  // changes.
  int const hidden = changes.count;
  m_object->SetDrawStyle(Zentu::DataModel::GUIWidgets::e3DDrawPoints);
  m_object->SetHighColor(Graphics::CRGBColor(9, 9, 9));
  SetValue([](float, float) { return 0.75f; });
  EXPECT_EQ(changes.count, hidden);
  // The counter is local to the test while the object lives on in the fixture, so it must be
  // detached before it goes out of scope.
  m_object->GetChangeEvent().RemoveListener(&changes);
}

TEST_F(ColorSurfaceTest, SkinSizedGridsAreHeldToTheSampleLimit)
{
  // A million positions per axis would be 10^12 quads a frame.
  m_object->GetViewer().GetXConfig().SetPositionsCount(1000000);
  m_object->GetViewer().GetYConfig().SetPositionsCount(1000000);
  Pump();
  EXPECT_TRUE(Near(Pixel(40, 30), 0x00FF00, 8)) << "the whole surface is still drawn: " << std::hex << Pixel(40, 30);
  EXPECT_TRUE(Near(Pixel(1, 1), 0x000000, 2));
}

} // namespace
