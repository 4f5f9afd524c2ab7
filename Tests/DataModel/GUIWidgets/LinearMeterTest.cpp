// The two-image bar drawer, the image meter and the linear meter: what they paint for a
// position and a widget state, and what they answer to hit tests.

#include "ControlsTestSupport.h"
#include "ImagePixelsSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamMeter.h"
#include "Zentu/DataModel/GUIWidgets/MultiBitmapLinearDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ControlsTest;
using namespace ImagePixels;
using Zentu::Core::C2DRectangle;
using Zentu::DataModel::GUIWidgets::CGUIImageParamLinearMeter;
using Zentu::DataModel::GUIWidgets::CGUIImageParamMeter;
using Zentu::DataModel::GUIWidgets::CMultiBitmapLinearDrawer;

namespace {

// Blue for the empty image and red for the full one; both differ from kUnpainted, so a pixel the
// drawer misses matches neither.
constexpr uint32_t kEmpty = 0x0000FF;
constexpr uint32_t kFull = 0xFF0000;

// Counts repaint requests and ignores which rectangle they name.
struct CInvalidations : Core::TIArgCommand<C2DRectangle const&>
{
  void Execute(C2DRectangle const&) override { ++count; }
  int count = 0;
};

// E in the first catalog, F in the second, slot 0.
void Load(CMultiBitmapLinearDrawer& bar, C2DPoint const& size)
{
  bar.SetSlotCount(1);
  bar.GetFirstCatalog().SetNormalImage(0, *Solid(size, kEmpty), nullptr);
  bar.GetSecondCatalog().SetNormalImage(0, *Solid(size, kFull), nullptr);
  // Comes last, since the bar takes its size from the images set above.
  bar.UpdateSize();
}

// One bar to draw: the margins are in pixels at the start and end of the axis, and the start of a
// vertical bar is its bottom.
struct BarCase
{
  const char* name;
  bool horizontal;
  int before;
  int after;
  float fraction;
  bool inverted;
  // The first coordinate along the axis (x, or y from the top) that shows F, and the first
  // after it that shows E again; equal when no pixel shows F.
  int fullFrom;
  int fullTo;
};

class BarDrawing : public ::testing::TestWithParam<BarCase>
{
};

TEST_P(BarDrawing, CutsTheTwoImagesAtTheFraction)
{
  BarCase const& c = GetParam();
  CMultiBitmapLinearDrawer bar;
  C2DPoint const size = c.horizontal ? C2DPoint(120, 4) : C2DPoint(4, 100);
  Load(bar, size);
  bar.SetHorizontal(c.horizontal);
  bar.SetMarginBefore(c.before);
  bar.SetMarginAfter(c.after);
  bar.SetFraction(c.fraction);
  bar.SetInverted(c.inverted);
  CCanvas canvas(size);
  bar.Draw(*canvas.surface, nullptr);
  int const length = c.horizontal ? size.x : size.y;
  // Inverting swaps the two colours while the cut stays where it was, so the case keeps the same
  // coordinates.
  uint32_t const full = c.inverted ? kEmpty : kFull;
  uint32_t const empty = c.inverted ? kFull : kEmpty;
  for (int i = 0; i < length; ++i)
  {
    // One line of pixels along the axis is enough, as the images are of one colour.
    uint32_t const pixel = c.horizontal ? canvas.Pixel(i, 1) : canvas.Pixel(1, i);
    bool const inFull = i >= c.fullFrom && i < c.fullTo;
    ASSERT_EQ(pixel, inFull ? full : empty) << "at " << i;
  }
}

// The fill is the start margin plus the rounded share of the length between the margins. Vertical
// half: 100 - 10 - 20 = 70, half is 35, and with the margin 45 rows are full, from y = 55 down. At
// 0.999 the share is 69.93, rounded to 70, so the fill starts at 20 and the top margin stays
// empty. Horizontal: 0.25 * 100 + 10 = 35, and 0.004 rounds to 0 and leaves the margin's 10.
// Exactly 0 and 1 are special: they paint the margins empty or full as well.
INSTANTIATE_TEST_SUITE_P(
    MultiBitmapLinearDrawer, BarDrawing,
    ::testing::Values(BarCase{"VerticalHalfFillsFromTheBottom", false, 10, 20, 0.5f, false, 55, 100},
                      BarCase{"VerticalEmptyShowsTheBottomMarginEmpty", false, 10, 20, 0.0f, false, 0, 0},
                      BarCase{"VerticalFullShowsTheTopMarginFull", false, 10, 20, 1.0f, false, 0, 100},
                      BarCase{"VerticalAlmostFullKeepsTheTopMarginEmpty", false, 10, 20, 0.999f, false, 20, 100},
                      BarCase{"HorizontalFillsFromTheLeft", true, 10, 10, 0.25f, false, 0, 35},
                      BarCase{"HorizontalBelowOnePixelShowsOnlyTheStartMargin", true, 10, 10, 0.004f, false, 0, 10},
                      BarCase{"InvertedSwapsTheImages", true, 10, 10, 0.25f, true, 0, 35}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(MultiBitmapLinearDrawer, HitTestsTheImageDrawnAtThePoint)
{
  // A full image that hits everywhere and an empty one of one pixel row: only points in the
  // drawn fill (at the bottom of a vertical bar) hit.
  CMultiBitmapLinearDrawer bar;
  bar.SetSlotCount(1);
  bar.GetFirstCatalog().SetNormalImage(0, *Solid(C2DPoint(10, 1), kEmpty), nullptr);
  bar.GetSecondCatalog().SetNormalImage(0, *Solid(C2DPoint(10, 100), kFull), nullptr);
  bar.UpdateSize();
  // Without margins, 0.3 of 100 rows fills y = 70 to 99. The points at 10 and 50 fall on the empty
  // image, which has only row 0, and y = 100 is outside the bar.
  bar.SetFraction(0.3f);
  EXPECT_FALSE(bar.HitTest(C2DPoint(5, 10)));
  EXPECT_FALSE(bar.HitTest(C2DPoint(5, 50)));
  EXPECT_TRUE(bar.HitTest(C2DPoint(5, 70)));
  EXPECT_TRUE(bar.HitTest(C2DPoint(5, 99)));
  EXPECT_FALSE(bar.HitTest(C2DPoint(5, 100)));
  bar.SetHorizontal(true);
  // Set by hand, as neither image is 100 wide. The fill now covers x = 0 to 29, so x = 50 falls on
  // the empty image, which is 10 wide, and misses.
  bar.SetSize(C2DPoint(100, 1));
  EXPECT_TRUE(bar.HitTest(C2DPoint(5, 0)));
  EXPECT_FALSE(bar.HitTest(C2DPoint(50, 0)));
}

TEST(MultiBitmapLinearDrawer, RepaintsOnlyOnAChangeAndIsOpaqueOnlyWithTwoOpaqueImages)
{
  CMultiBitmapLinearDrawer bar;
  EXPECT_TRUE(bar.IsTransparent());
  Load(bar, C2DPoint(4, 40));
  EXPECT_FALSE(bar.IsTransparent());
  CInvalidations invalidations;
  bar.GetInvalidateEvent().AddListener(invalidations);
  bar.SetFraction(0.5f);
  bar.SetFraction(0.5f);
  bar.SetHorizontal(false);
  // Only the first SetFraction counts: the second repeats the value, and the bar was vertical
  // already.
  EXPECT_EQ(invalidations.count, 1);
  // Not a number is taken as 0, so it never reaches the pixel arithmetic.
  bar.SetFraction(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(bar.GetFraction(), 0.0f);
  // Slot 1 has no images, so the bar can no longer promise to cover its area.
  bar.SetSlot(1);
  EXPECT_TRUE(bar.IsTransparent());
  // The counter is destroyed before the bar, so it has to leave the bar's list first.
  bar.GetInvalidateEvent().RemoveListener(&invalidations);
}

// The meters over a continuous 0..1 parameter.
class Meters : public ::testing::Test
{
protected:
  CTestParam m_param{ParamTypeContinuous, 0.0f, 1.0f, 0.0f};
};

TEST_F(Meters, ImageMeterShowsTheFrameOfThePositionAndLimitsThePositions)
{
  CGUIImageParamMeter meter(m_param);
  EXPECT_FALSE(meter.IsMouseSensitive());
  auto& graphics = meter.GetMeterGraphics();
  graphics.SetImagesCount(5);
  EXPECT_EQ(meter.GetViewer().GetPositionsCount(), 5);
  graphics.SetNormalImage(1, *Solid(C2DPoint(8, 40), kFull), nullptr);
  graphics.UpdateSize();
  // The 40 pixel high strip holds five frames, so the meter is as high as one of them, 8 pixels.
  EXPECT_EQ(meter.GetSize(), C2DPoint(8, 8));
  // The values go up and down so that the frame must follow both ways; 0.3 * 4 = 1.2 gives frame
  // 1.
  for (auto const& [value, frame] : std::vector<std::pair<float, int>>{{0.5f, 2}, {0.0f, 0}, {1.0f, 4}, {0.3f, 1}})
  {
    m_param.SetValue(value);
    EXPECT_EQ(graphics.GetFrame(), frame) << value;
  }
  // Extreme counts are limited, not refused: a huge one to at most 4096 and a negative one to 1,
  // where every value shows frame 0.
  graphics.SetImagesCount(1 << 30);
  EXPECT_LE(graphics.GetImagesCount(), 1 << 12);
  graphics.SetImagesCount(-3);
  EXPECT_EQ(graphics.GetImagesCount(), 1);
  m_param.SetValue(0.7f);
  EXPECT_EQ(graphics.GetFrame(), 0);
}

TEST_F(Meters, ImageMeterSwitchesToTheDisabledStripAndRepaintsOnlyForAnotherImage)
{
  CGUIImageParamMeter meter(m_param);
  auto& graphics = meter.GetMeterGraphics();
  auto const image = Solid(C2DPoint(8, 16), kFull);
  graphics.SetNormalImage(0, *image, nullptr);
  graphics.SetNormalImage(1, *image, nullptr);
  CInvalidations invalidations;
  graphics.GetInvalidateEvent().AddListener(invalidations);
  meter.Enable(false);
  EXPECT_EQ(graphics.GetImageIndex(), 0);
  // Slot 0 is the disabled strip and slot 1 the enabled one. Both hold the same image here, so the
  // switch changes nothing on screen and asks for no repaint.
  EXPECT_EQ(invalidations.count, 0);
  graphics.SetNormalImage(0, *Solid(C2DPoint(8, 16), kEmpty), nullptr);
  // Replacing the image may itself ask for a repaint, so the count starts again before the switch
  // is tested.
  invalidations.count = 0;
  meter.Enable(true);
  EXPECT_EQ(graphics.GetImageIndex(), 1);
  EXPECT_EQ(invalidations.count, 1);
  graphics.GetInvalidateEvent().RemoveListener(&invalidations);
}

TEST_F(Meters, LinearMeterFollowsThePositionTheStateAndTheReverseFlag)
{
  CGUIImageParamLinearMeter meter(m_param);
  EXPECT_FALSE(meter.IsMouseSensitive());
  auto& graphics = meter.GetMeterGraphics();
  auto& bar = graphics.GetBar();
  for (int slot = 0; slot < 2; ++slot)
  {
    // The disabled slot gets near-black colours of its own, so a pixel tells both which slot and
    // which image was drawn.
    bar.GetEmptyCatalog().SetNormalImage(slot, *Solid(C2DPoint(4, 50), slot ? kEmpty : 0x000001), nullptr);
    bar.GetFullCatalog().SetNormalImage(slot, *Solid(C2DPoint(4, 50), slot ? kFull : 0x000002), nullptr);
  }
  graphics.UpdateSizes();
  EXPECT_EQ(meter.GetSize(), C2DPoint(4, 50));
  m_param.SetValue(0.4f);
  EXPECT_FLOAT_EQ(bar.GetFraction(), 0.4f);

  CCanvas canvas(C2DPoint(4, 50));
  graphics.Draw(*canvas.surface, nullptr);
  // 0.4 of 50 rows is 20, so the fill starts at y = 30 and row 29 is the last empty one.
  EXPECT_EQ(canvas.Pixel(1, 29), kEmpty);
  EXPECT_EQ(canvas.Pixel(1, 30), kFull);

  meter.Enable(false);
  EXPECT_EQ(bar.GetSlot(), 0);
  graphics.Draw(*canvas.surface, nullptr);
  // The bottom row lies in the fill, so it shows the full image of the disabled slot.
  EXPECT_EQ(canvas.Pixel(1, 49), 0x000002u);
  meter.Enable(true);
  EXPECT_EQ(bar.GetSlot(), 1);

  meter.GetViewer().SetReversed(true);
  EXPECT_TRUE(bar.IsInverted());
  // Reversing swaps the images and also makes the fraction follow the viewer's position, so the
  // two have to change together.
  EXPECT_FLOAT_EQ(bar.GetFraction(), meter.GetViewer().GetPosition());
}

} // namespace
