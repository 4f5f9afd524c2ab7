// Native widgets paint through update regions into the window's backing store.

#include "GUITestSupport.h"

#include "Zentu/GUI/Win32Utilities.h"

#include <gtest/gtest.h>

using namespace GUITest;

namespace {

// Pixels are written as 0xRRGGBB, so red is read with a shift of 16 and blue with the mask 0xFF.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

// The parameter is the offscreen mode. The same expectations run for each, so the visible result
// must not depend on how the widget buffers.
class WidgetPaintTest : public ::testing::TestWithParam<int>
{
protected:
  CHostWindow m_host;
  CColorWidget m_widget{Graphics::CRGBColor(255, 0, 0)};
};

TEST_P(WidgetPaintTest, OnlyTheInvalidatedRegionIsPaintedAgain)
{
  m_widget.SetOffscreenMode(GetParam());
  CreateIn(m_widget, m_host.Widget(), 10, 20, 80, 60);
  Pump();
  // At (10, 20) with size 80 x 60 the widget covers x 10 to 89 and y 20 to 79. These are its first
  // and last pixels, and x = 9 still belongs to the white host.
  EXPECT_EQ(PixelAt(m_host.Handle(), 10, 20), kRed);
  EXPECT_EQ(PixelAt(m_host.Handle(), 89, 79), kRed);
  EXPECT_EQ(PixelAt(m_host.Handle(), 9, 20), kWhite);
  int const paints = m_widget.Paints();

  // A new colour shows only where the widget was invalidated.
  m_widget.Graphics().SetColor(Graphics::CRGBColor(0, 0, 255));
  // Widget coordinates (5, 5) to (14, 14) are (15, 25) to (24, 34) in the host. The checks below
  // sit on both corners of that area and one step outside it, where the old red must remain.
  m_widget.Invalidate(Core::C2DRectangle(5, 5, 10, 10));
  Pump();
  EXPECT_EQ(m_widget.Paints(), paints + 1);
  EXPECT_EQ(PixelAt(m_host.Handle(), 15, 25), kBlue);
  EXPECT_EQ(PixelAt(m_host.Handle(), 24, 34), kBlue);
  EXPECT_EQ(PixelAt(m_host.Handle(), 25, 35), kRed);
  EXPECT_EQ(PixelAt(m_host.Handle(), 14, 25), kRed);
}

INSTANTIATE_TEST_SUITE_P(OffscreenModes, WidgetPaintTest, ::testing::Values(0, 1, 2));

// In mode 2 the colour is changed to green without invalidating the widget. A system repaint then
// still shows red, which proves that the pixels were copied from the buffer and not drawn again.
TEST(WidgetOffscreenTest, AnUncoveredAreaThatWasNeverInvalidatedComesFromTheBuffer)
{
  CHostWindow host;
  CColorWidget widget(Graphics::CRGBColor(255, 0, 0));
  widget.SetOffscreenMode(2);
  CreateIn(widget, host.Widget(), 0, 0, 50, 50);
  Pump();
  widget.Graphics().SetColor(Graphics::CRGBColor(0, 255, 0));
  // The window system asks for a repaint; the widget itself invalidated nothing.
  RECT const r{0, 0, 50, 50};
  // Calls the Windows function directly, because widget.Invalidate would mark the area as needing
  // a new drawing.
  InvalidateRect(widget.GetHandle(), &r, FALSE);
  Pump();
  EXPECT_EQ(PixelAt(host.Handle(), 25, 25), kRed);
  // After a resize the whole client area is drawn again.
  widget.SetSize(Core::C2DPoint(60, 50));
  Pump();
  EXPECT_EQ(PixelAt(host.Handle(), 25, 25), kGreen);
  EXPECT_EQ(PixelAt(host.Handle(), 55, 25), kGreen);
}

TEST(WidgetOpacityTest, AHalfOpaqueChildIsBlendedOverItsParent)
{
  CHostWindow host;
  CColorWidget back(Graphics::CRGBColor(0, 0, 255));
  CColorWidget front(Graphics::CRGBColor(255, 0, 0));
  CreateIn(back, host.Widget(), 0, 0, 100, 100);
  front.SetOpacity(0.5f);
  // The child covers 20 to 59 on both axes, so (30, 30) is blended while (10, 10) and (70, 70)
  // show the bare parent.
  CreateIn(front, back, 20, 20, 40, 40);
  Pump();
  EXPECT_TRUE(front.IsTransparent());
  // alpha = 0.5 * 255 + 0.5 = 128 over blue.
  uint32_t const pixel = PixelAt(host.Handle(), 30, 30);
  // Red contributes 128 and the blue behind it keeps the remaining 255 - 128 = 127.
  EXPECT_EQ(pixel >> 16, 128u);
  EXPECT_EQ(pixel & 0xFF, 127u);
  EXPECT_EQ(PixelAt(host.Handle(), 10, 10), kBlue);
  EXPECT_EQ(PixelAt(host.Handle(), 70, 70), kBlue);
}

TEST(WidgetOpacityTest, TopLevelOpacityMakesALayeredWindow)
{
  // Never makes a window of its own; the test binds it to the host's existing one.
  struct CTopLevel : CWidget
  {
    bool CreateNativeWindow(IWidget&) override { return false; }
  } widget;
  CHostWindow host;
  widget.BindWindow(host.Handle());
  widget.SetOpacity(0.999f);
  BYTE alpha = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(host.Handle(), nullptr, &alpha, nullptr));
  // 0.999 * 255 = 254.745 is truncated to 254. With the rounding used for the child above it would
  // be 255.
  EXPECT_EQ(alpha, 254);
  widget.SetOpacity(1.0f);
  EXPECT_FALSE(HasWin32ExStyle(host.Handle(), WS_EX_LAYERED));
  // The host owns the window, so the widget lets go of it before either object is destroyed.
  widget.UnbindWindow();
}

// Without a window the getters answer from stored values: an empty size by default, and the
// position last set.
TEST(WidgetSizeTest, ANeverSizedWidgetIsEmptyBeforeCreation)
{
  CColorWidget widget(Graphics::CRGBColor(0, 0, 0));
  EXPECT_EQ(widget.GetSize(), Core::C2DPoint(0, 0));
  EXPECT_EQ(widget.GetClientSize(), Core::C2DPoint(0, 0));
  widget.SetPosition(Core::C2DPoint(3, 4));
  EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(3, 4));
}

} // namespace
