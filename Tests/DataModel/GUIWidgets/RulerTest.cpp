// Rulers drawn into bitmaps: where the labels land, and the surface left as it was found.

#include "ControlsTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIRuler.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ControlsTest;
using Core::C2DPoint;
using Zentu::DataModel::GUIWidgets::CGUIRuler;
using Zentu::DataModel::GUIWidgets::CGUIRulerGraphics;

namespace {

// Draws a ruler over -1..1 into a 32-bit bitmap in memory and looks for ink, meaning pixels that
// are not white.
class RulerTest : public ::testing::Test
{
protected:
  RulerTest() : m_info("p", ParamTypeContinuous, -1.0f, 1.0f, 0.0f, "", ""), m_ruler(m_info)
  {
    Graphics().SetTextColor(0, 0, 0);
  }
  CGUIRulerGraphics& Graphics() { return m_ruler.GetRulerGraphics(); }

  // Draws on white; marks the columns (or rows) that hold ink.
  void Draw(C2DPoint const& size)
  {
    // Kept because Ink needs the width and height to find a pixel in the raw bits.
    m_size = size;
    m_bitmap = std::make_unique<Graphics::CDIBBitmap>(32, size);
    m_surface.reset(m_bitmap->CreateDrawSurface(nullptr));
    m_surface->SetBackgroundColor(Graphics::CRGBColor(255, 255, 255));
    m_surface->FillRectangle(Core::C2DRectangle(0, 0, size.x, size.y));
    Graphics().SetSize(size);
    Graphics().Draw(*m_surface, nullptr);
  }
  bool Ink(int x, int y) const
  {
    auto const* const bits = static_cast<uint32_t const*>(m_bitmap->GetBits());
    // Rows are stored bottom up, so y counted from the top is flipped: on 60 x 60, (0, 59) is
    // element 0. The mask drops the top byte, which is not part of the colour. Coordinates are not
    // checked and must lie inside the bitmap.
    return (bits[std::size_t(m_size.y - 1 - y) * std::size_t(m_size.x) + std::size_t(x)] & 0xFFFFFF) != 0xFFFFFF;
  }
  // Both ends are included, and a single inked pixel at any height is enough.
  bool ColumnInk(int from, int to) const
  {
    for (int x = from; x <= to; ++x)
      for (int y = 0; y < m_size.y; ++y)
        if (Ink(x, y))
          return true;
    return false;
  }

  CParamInfo m_info;
  CGUIRuler m_ruler;
  C2DPoint m_size;
  // Declared before the surface, so at the end of a test the surface drawing into it is destroyed
  // first.
  std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
  std::unique_ptr<Graphics::IDrawSurface> m_surface;
};

TEST_F(RulerTest, HorizontalLabelsSitAtTheirPositionsOrCentredOnThem)
{
  m_ruler.GetConfig().SetPositionsCount(5);
  Graphics().FitHeightToText();
  int const height = Graphics().GetSize().y;
  ASSERT_GT(height, 5);

  // Labels -1, -0.5, 0, 0.5 and 1 on a width of 201: left edges at 0, 50, 100, 150, 200.
  Graphics().SetCentered(false);
  // The five labels have four intervals, and 201 columns put the last one exactly on column 200:
  // 200 / 4 = 50 pixels each.
  Draw(C2DPoint(201, height));
  // 200 is left out: its label starts on the last column, so there are no four columns after it to
  // search.
  for (int const x : {0, 50, 100, 150})
  {
    EXPECT_TRUE(ColumnInk(x, x + 4)) << x;
    if (x > 0)
    {
      // Blank columns just before the position show that the label starts there and does not
      // straddle it.
      EXPECT_FALSE(ColumnInk(x - 6, x - 1)) << x;
    }
  }

  // Centred: the "0" label straddles column 100.
  Graphics().SetCentered(true);
  Draw(C2DPoint(201, height));
  EXPECT_TRUE(ColumnInk(96, 99));
  EXPECT_TRUE(ColumnInk(100, 104));
}

TEST_F(RulerTest, TheOriginIsRestoredForWhatIsDrawnAfterTheRuler)
{
  m_ruler.GetConfig().SetPositionsCount(3);
  // Both orientations are tried, since each could leave a shifted origin behind.
  for (int orientation : {0, 1})
  {
    Graphics().SetOrientation(orientation);
    Draw(C2DPoint(60, 60));
    EXPECT_EQ(m_surface->GetOrigin(), C2DPoint(0, 0)) << orientation;
    // A sibling drawn next lands where it asked to.
    m_surface->SetBackgroundColor(Graphics::CRGBColor(0, 0, 255));
    // One pixel in the bottom left corner, which is the first element of the bottom-up bits; with
    // an origin left shifted it would land elsewhere.
    m_surface->FillRectangle(Core::C2DRectangle(0, 59, 1, 1));
    auto const* const bits = static_cast<uint32_t const*>(m_bitmap->GetBits());
    EXPECT_EQ(bits[0] & 0xFFFFFF, 0x0000FFu) << orientation;
  }
}

TEST_F(RulerTest, VerticalLabelsAreRightAlignedAndFewerThanTwoPositionsDrawNothing)
{
  Graphics().SetOrientation(1);
  Graphics().SetMargin(10);
  m_ruler.GetConfig().SetPositionsCount(3);
  Draw(C2DPoint(40, 100));
  bool rightEdge = false;
  for (int y = 0; y < 100; ++y)
  {
    EXPECT_FALSE(Ink(39, y)) << "one pixel kept free at the right edge";
    // Ink is collected over the whole height because the rows between the labels are empty; one
    // hit near the right edge is enough to show the alignment.
    for (int x = 33; x <= 38; ++x)
      rightEdge = rightEdge || Ink(x, y);
  }
  EXPECT_TRUE(rightEdge);

  // A single position has no interval to spread labels over, so the bitmap must stay white.
  m_ruler.GetConfig().SetPositionsCount(1);
  Draw(C2DPoint(40, 100));
  EXPECT_FALSE(ColumnInk(0, 39));
}

TEST_F(RulerTest, ConfigurationChangesInvalidateAndHugeCountsStayBounded)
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
  m_ruler.GetConfig().SetZoom(2.0f);
  // At least one, as the number of repaint requests for a change is not fixed.
  EXPECT_GE(invalidations, 1);
  Graphics().GetInvalidateEvent().RemoveListener(&counter);

  // A hundred million positions would format as many labels each paint.
  m_ruler.GetConfig().SetZoom(1.0f);
  m_ruler.GetConfig().SetPositionsCount(100000000);
  Draw(C2DPoint(50, 20));
  // The bounded ruler must still draw something, not give up on a large count.
  EXPECT_TRUE(ColumnInk(0, 49));
}

} // namespace

namespace {

// With the unit prefix, the label at zero that the value arithmetic reaches a hair off it
// (-0.9 + 0.75 x 1.2 is 6e-08) reads "0", as the skin's time rulers end their span, not a tiny
// number.
TEST(RulerZeroLabel, ALabelLandingOnZeroThroughFloatArithmeticReadsZero)
{
  // Both spans put a label on zero by way of inexact floats: the fourth of five at -0.9 + 0.75 x
  // 1.2, and the seventh of eleven at -0.9 + 0.6 x 1.5.
  const struct
  {
    float min;
    float max;
    int positions;
    float defaultValue;
  } cases[] = {{-0.9f, 0.3f, 5, -0.9f}, {-0.9f, 0.6f, 11, 0.6f}};
  for (const auto& c : cases)
  {
    // Adds the range's end to a failure message, which tells the two cases apart.
    SCOPED_TRACE(c.max);
    CParamInfo info("t", ParamTypeContinuous, c.min, c.max, c.defaultValue, "s", "");
    CGUIRuler ruler(info);
    ruler.GetConfig().SetPositionsCount(c.positions);
    CGUIRulerGraphics& graphics = ruler.GetRulerGraphics();
    graphics.SetUnitPrefix(true);
    // As the skin's time rulers write their labels.
    graphics.GetLabelText().GetConverter().SetTemplate("{value} {unit}");
    graphics.SetSize(C2DPoint(300, 20));
    // Every label drawn, in its order.
    std::vector<std::string> labels;
    // The ruler writes its labels through one shared text object, so noting the text at each
    // change collects them during the paint.
    struct CNote : Core::ICommand
    {
      CGUIRulerGraphics* graphics = nullptr;
      std::vector<std::string>* labels = nullptr;
      void Execute() override { labels->push_back(graphics->GetLabelText().GetValue()); }
    } noted;
    noted.graphics = &graphics;
    noted.labels = &labels;
    // Listening just around Draw keeps text changes from the set-up above out of the list.
    graphics.GetLabelText().GetValueChangedEvents().AddListener(noted);
    Graphics::CDIBBitmap bitmap(32, C2DPoint(300, 20));
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    graphics.Draw(*surface, nullptr);
    graphics.GetLabelText().GetValueChangedEvents().RemoveListener(&noted);
    // The label must be there in exactly this form; the loop below then rules out an exponent such
    // as "6e-08" in the others.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "0 s"), labels.end());
    for (const std::string& label : labels)
      EXPECT_EQ(label.find("e-"), std::string::npos) << label;
  }
}

} // namespace
