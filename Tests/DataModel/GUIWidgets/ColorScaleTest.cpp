// Colour scales drawn into bitmaps: the gradient's ends, direction, bands and value mapping.

#include "ControlsTestSupport.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/GUIWidgets/GUIColorScaleViewer.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace ControlsTest;
using Core::C2DPoint;
using Zentu::DataModel::Controls::CParamViewerConfig;
using Zentu::DataModel::GUIWidgets::CColorScaleGraphics;
using Zentu::DataModel::GUIWidgets::CGUIColorScaleViewer;

namespace {

// 0x00RRGGBB of a pixel of a 32-bit bitmap (rows from the top).
uint32_t At(Graphics::CDIBBitmap& bitmap, int x, int y)
{
  // Rows lie bottom-up in memory, so y is flipped: in a bitmap 4 high, y = 0 reads stored row 3.
  // At 32 bits a row has no padding, so the width serves as the stride.
  C2DPoint const size = bitmap.GetSize();
  auto const* const bits = static_cast<uint32_t const*>(bitmap.GetBits());
  return bits[std::size_t(size.y - 1 - y) * std::size_t(size.x) + std::size_t(x)] & 0xFFFFFF;
}

// Repeats v in all three channels, for example 85 gives 0x555555; v must be within 0..255 or it
// spills into the neighbouring channel.
uint32_t Grey(int v)
{
  return uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

bool Near(uint32_t pixel, uint32_t expected, int tolerance)
{
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

class ColorScaleTest : public ::testing::Test
{
protected:
  ColorScaleTest() : m_info("p", ParamTypeContinuous, 0.0f, 1.0f, 0.0f, "", ""), m_scale(m_info) {}

  // Each call replaces m_bitmap, so a reference returned earlier dangles after the next call.
  // Finish reading one picture before drawing another.
  Graphics::CDIBBitmap& Draw(C2DPoint const& size)
  {
    m_bitmap = std::make_unique<Graphics::CDIBBitmap>(32, size);
    std::unique_ptr<Graphics::IDrawSurface> surface(m_bitmap->CreateDrawSurface(nullptr));
    Graphics().SetSize(size);
    Graphics().Draw(*surface, nullptr);
    return *m_bitmap;
  }
  // Shares its name with the Graphics namespace. Before a :: only namespaces and types are looked
  // up, so both uses work side by side.
  CColorScaleGraphics& Graphics() { return m_scale.GetColorScaleGraphics(); }
  CParamViewerConfig& Config() { return m_scale.GetConfig(); }

  CParamInfo m_info;
  CGUIColorScaleViewer m_scale;
  std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
};

TEST_F(ColorScaleTest, DefaultColoursMakeAGreyRampFromLeftToRight)
{
  Graphics::CDIBBitmap& bitmap = Draw(C2DPoint(101, 4));
  EXPECT_EQ(At(bitmap, 0, 0), Grey(0));
  // The position is summed step by step in single precision: the end may fall a hair short.
  EXPECT_TRUE(Near(At(bitmap, 100, 3), Grey(255), 1));
  EXPECT_TRUE(Near(At(bitmap, 50, 2), Grey(127), 2)) << std::hex << At(bitmap, 50, 2);
  // The greys have equal channels, so comparing the blue byte is enough to show that the ramp
  // never falls.
  for (int x = 1; x <= 100; ++x)
    EXPECT_GE(At(bitmap, x, 0) & 0xFF, At(bitmap, x - 1, 0) & 0xFF);
}

TEST_F(ColorScaleTest, AVerticalScaleHasTheHighEndAtTheTop)
{
  Graphics().SetLowColor(255, 0, 0);
  Graphics().SetHighColor(0, 0, 255);
  Graphics().SetVertical();
  // With 41 rows, row 20 is exactly half way between the two ends.
  Graphics::CDIBBitmap& bitmap = Draw(C2DPoint(3, 41));
  EXPECT_EQ(At(bitmap, 1, 0), 0x0000FFu);
  EXPECT_EQ(At(bitmap, 1, 40), 0xFF0000u);
  // Hue 2 half way: the ramp passes through green, not magenta.
  EXPECT_TRUE(Near(At(bitmap, 1, 20), 0x00FF00, 4)) << std::hex << At(bitmap, 1, 20);
}

TEST_F(ColorScaleTest, DiscretePositionsGiveBandsAndReversingSwapsTheEnds)
{
  Config().SetPositionsCount(4);
  Graphics::CDIBBitmap& bands = Draw(C2DPoint(40, 2));
  // Four positions split 40 pixels into bands of 10, with greys at i * 255 / 3.
  uint32_t const expected[] = {Grey(0), Grey(85), Grey(170), Grey(255)};
  for (int band = 0; band < 4; ++band)
    for (int x = band * 10; x < band * 10 + 10; ++x)
      EXPECT_TRUE(Near(At(bands, x, 1), expected[band], 1)) << x << " " << std::hex << At(bands, x, 1);
  EXPECT_EQ(At(bands, 0, 0), Grey(0));
  EXPECT_EQ(At(bands, 39, 0), Grey(255));

  Config().SetReversed(true);
  Graphics::CDIBBitmap& reversed = Draw(C2DPoint(40, 2));
  EXPECT_EQ(At(reversed, 0, 0), Grey(255));
  EXPECT_EQ(At(reversed, 39, 0), Grey(0));

  // The reversal is still on here, but with a single position there is no ramp to reverse.
  Config().SetPositionsCount(1);
  Graphics::CDIBBitmap& single = Draw(C2DPoint(40, 2));
  EXPECT_EQ(At(single, 20, 1), 0u) << "one position draws nothing";
}

TEST_F(ColorScaleTest, ALogarithmicMappingKeepsTheFractionLinearInTheValue)
{
  m_info.CopyFrom(CParamInfo("p", ParamTypeContinuous, 1.0f, 100.0f, 1.0f, "", ""));
  // Passes the parameter info on again after its range has changed to 1..100, before the
  // logarithmic mapping is switched on.
  Config().SetParamInfo(m_info);
  Config().SetLogScale(true);
  Graphics::CDIBBitmap& bitmap = Draw(C2DPoint(101, 1));
  // Half way is the value 10, a tenth of the way along the value range.
  int const middle = int(At(bitmap, 50, 0) & 0xFF);
  // Half way on the logarithmic axis is 1 * 100^0.5 = 10, and (10 - 1) / 99 of 255 gives 23. A
  // colour that followed the position instead would be near 127.
  EXPECT_NEAR(middle, int(255.0f * 9.0f / 99.0f), 2);
  EXPECT_TRUE(Near(At(bitmap, 100, 0), Grey(255), 1));
}

TEST_F(ColorScaleTest, ConfigurationChangesInvalidateAndHugeCountsStayBounded)
{
  int invalidations = 0;
  class CCounter : public Core::TIArgCommand<Core::C2DRectangle const&>
  {
  public:
    explicit CCounter(int& count) : m_count(count) {}
    void Execute(Core::C2DRectangle const&) override { ++m_count; }

  private:
    int& m_count;
  } counter(invalidations);
  Graphics().GetInvalidateEvent().AddListener(counter);
  Config().SetZoom(2.0f);
  // At least one, since a single configuration change may invalidate more than once.
  EXPECT_GE(invalidations, 1);
  // The counter is a local object and the graphics outlive it, so it is removed before the test
  // ends.
  Graphics().GetInvalidateEvent().RemoveListener(&counter);

  // A skin's count of a hundred million positions must not size the strip.
  Config().SetZoom(1.0f);
  Config().SetPositionsCount(100000000);
  Graphics::CDIBBitmap& bitmap = Draw(C2DPoint(64, 2));
  // Both ends are checked so that limiting the count cannot pass by cutting the ramp short: 64
  // columns must still run from black to white.
  EXPECT_TRUE(Near(At(bitmap, 0, 0), Grey(0), 2));
  EXPECT_TRUE(Near(At(bitmap, 63, 0), Grey(255), 2));
}

} // namespace
