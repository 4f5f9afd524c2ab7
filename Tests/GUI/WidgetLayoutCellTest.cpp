// Layout cells that move, size and show widgets.

#include "GUITestSupport.h"

#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/GUI/Win32Utilities.h"

#include <gtest/gtest.h>

using namespace GUITest;
using Zentu::Core::C2DPoint;
using Zentu::GUI::LightWidgets::CGraphicsLightWidget;
using namespace Zentu::Layout;

namespace {

// Gives the drawer its size before the widget receives it, because the widget gets no size of its
// own here and the tests expect it to report the drawer's. The caller owns the returned widget and
// holds it in a unique_ptr.
CGraphicsLightWidget* NewLightWidget(int width, int height)
{
  auto* drawer = new Graphics::CColorDrawer(Graphics::CRGBColor(1, 2, 3));
  drawer->SetSize(C2DPoint(width, height));
  return new CGraphicsLightWidget(drawer);
}

} // namespace

// The cell takes 40 x 10 from the widget when layout is first enabled. From then on the cell's
// size wins: a change made directly on the widget is undone by the next arrangement, while
// SetFixedSize on the cell reaches the widget and the enclosing root.
TEST(LightWidgetLayoutCell, ReadsTheWidgetSizeOnceAndDrivesItAfterwards)
{
  std::unique_ptr<CGraphicsLightWidget> widget(NewLightWidget(40, 10));
  std::unique_ptr<CGraphicsLightWidget> child(NewLightWidget(8, 6));
  CLightWidgetLayoutCell cell(*widget, 4, 3, 0, kHorizontal);
  CLightWidgetLayoutCell childCell(*child, 0, 0, 0, kHorizontal);
  CGroupLayoutCell root(0, 0, 5, 5, 0, kHorizontal);
  root.AddCell(&cell, nullptr, false);
  cell.AddCell(&childCell, nullptr, false);
  // Enabled after both AddCell calls, so the first arrangement sees the complete tree. The root's
  // margins of 5 then put the widget at (5, 5).
  root.SetLayoutEnabled(true);

  EXPECT_EQ(cell.GetSize(), C2DPoint(40, 10));
  EXPECT_EQ(widget->GetPosition(), C2DPoint(5, 5));
  // Children are placed in their parent widget's coordinates (centred vertically).
  EXPECT_EQ(child->GetPosition(), C2DPoint(4, (10 - 6) / 2));

  // The widget grows on its own: the next arrangement gives it back the cell's size.
  widget->SetSize(C2DPoint(60, 10));
  cell.Relayout();
  EXPECT_EQ(widget->GetSize(), C2DPoint(40, 10));

  // No explicit Relayout is needed here. The root follows too: 60 + 2 * 5 = 70 wide and 12 + 2 * 5
  // = 22 high.
  cell.SetFixedSize(C2DPoint(60, 12));
  EXPECT_EQ(widget->GetSize(), C2DPoint(60, 12));
  EXPECT_EQ(root.GetSize(), C2DPoint(70, 22));
  // The cells live on the stack and were added with false, so they are unlinked with false before
  // their scope ends.
  root.RemoveCell(&cell, false);
  cell.RemoveCell(&childCell, false);
}

// Two things decide whether the widget shows: the visibility of the cells above it and the request
// kept by SetWidgetVisible. Either one can hide it.
TEST(LightWidgetLayoutCell, AHiddenCellHidesItsWidgetAndKeepsTheRequest)
{
  std::unique_ptr<CGraphicsLightWidget> widget(NewLightWidget(10, 10));
  CLightWidgetLayoutCell cell(*widget, 0, 0, 0, kHorizontal);
  CGroupLayoutCell root(0, 0, 0, 0, 0, kHorizontal);
  root.AddCell(&cell, nullptr, false);
  root.SetLayoutEnabled(true);
  ASSERT_TRUE(widget->IsVisible());

  cell.SetVisible(false);
  EXPECT_FALSE(widget->IsVisible());
  // GetWidgetVisible answers the stored request, not the current state, which is why it stays true
  // while the widget is hidden.
  EXPECT_TRUE(cell.GetWidgetVisible());
  cell.SetVisible(true);
  EXPECT_TRUE(widget->IsVisible());

  // Hiding the parent hides it too; asking for it while hidden waits for the parent.
  root.SetVisible(false);
  // The request is stored while the root is hidden. The widget is checked again after the root is
  // visible and UpdateInPlace has arranged it.
  cell.SetWidgetVisible(true);
  EXPECT_FALSE(widget->IsVisible());
  root.SetVisible(true);
  root.UpdateInPlace();
  EXPECT_TRUE(widget->IsVisible());
  // The cells are visible at this point, so the request alone hides the widget.
  cell.SetWidgetVisible(false);
  EXPECT_FALSE(widget->IsVisible());
  root.RemoveCell(&cell, false);
}

class WidgetLayoutCellTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CreateIn(m_parent, m_host.Widget(), 0, 0, 100, 80);
    // A 3-pixel frame: the client area starts at (3, 3).
    SetWin32Style(m_parent.GetHandle(), WS_DLGFRAME, true);
    // Windows applies a changed frame style once SWP_FRAMECHANGED makes it recompute the client
    // area. The other flags make it ignore the zero position and size.
    SetWindowPos(m_parent.GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    CreateIn(m_child, m_parent, 0, 0, 20, 10);
  }

  // Declared from the outermost window inwards, so destruction runs child, parent, host.
  CHostWindow m_host;
  CColorWidget m_parent{Graphics::CRGBColor(9, 9, 9)};
  CColorWidget m_child{Graphics::CRGBColor(7, 7, 7)};
};

TEST_F(WidgetLayoutCellTest, ChildWindowsArePlacedInTheirParentsClientArea)
{
  // The expected positions below rest on this frame width, so the test stops here if it differs.
  ASSERT_EQ(m_parent.GetClientArea().x, 3);
  CWidgetLayoutCell cell(m_parent, 5, 5, 0, kVertical);
  CLayoutOptions left;
  left.SetHAlign(kAlignStart);
  // The child cell is heap-allocated and passed with true, which leaves its deletion to the parent
  // cell. The stack cells in the tests above pass false.
  cell.AddCell(new CWidgetLayoutCell(m_child, 0, 0, 0, kVertical), &left, true);
  cell.SetLayoutEnabled(true);
  cell.Update(C2DPoint(10, 10));

  EXPECT_EQ(GetWin32WindowRectInParent(m_parent.GetHandle()), Core::C2DRectangle(10, 10, 100, 80));
  // Layout position (3 + 5, 3 + 5) in the parent's window, (5, 5) in its client area.
  EXPECT_EQ(GetWin32WindowRectInParent(m_child.GetHandle()), Core::C2DRectangle(5, 5, 20, 10));
}

// The size is built from the inside out: 5 + 20 + 5 = 30 and 5 + 10 + 5 = 20 for the client area,
// then 3 more on each side for the frame. The window therefore shrinks from 100 x 80 to 36 x 26.
TEST_F(WidgetLayoutCellTest, WithAutoSizeAWidgetCellGrowsToItsChildrenAndItsBorders)
{
  CWidgetLayoutCell cell(m_parent, 5, 5, 0, kVertical);
  cell.AddCell(new CWidgetLayoutCell(m_child, 0, 0, 0, kVertical), nullptr, true);
  cell.SetAutoSize(true);
  cell.SetLayoutEnabled(true);

  // Children 20 x 10 with margins 5, the frame 3 on each side.
  EXPECT_EQ(cell.GetSize(), C2DPoint(3 + 30 + 3, 3 + 20 + 3));
  EXPECT_EQ(m_parent.GetSize(), C2DPoint(36, 26));
  EXPECT_EQ(m_parent.GetClientSize(), C2DPoint(30, 20));
}
