// Input injected at screen points reaches the light widgets of an adapter.

#include "LightWidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace GUITest;
using namespace Win32StandIn;
using Button = Win32StandIn::EMouseButton;
using Core::C2DPoint;
using Strings = std::vector<std::string>;

namespace {

// Client point (x, y) of the host is the screen point (100 + x, 100 + y). The root (white,
// 160 x 120) fills the adapter at the host's origin; a at (10, 10) and b at (60, 10) are
// 40 x 40; the disabled parent p at (10, 60) 60 x 50 holds the enabled c at (10, 10) 20 x 20.
class LightWidgetAdapterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    Place(m_a, 10, 10);
    Place(m_b, 60, 10);
    Place(m_p, 10, 60);
    m_c->SetPosition(C2DPoint(10, 10));
    m_p->AddChild(m_c, true);
    m_p->Enable(false);
    m_adapter.Create(m_host.Widget());
    Pump();
  }
  void TearDown() override { ResetInput(); }

  void Place(CColorLight* widget, int x, int y)
  {
    widget->SetPosition(C2DPoint(x, y));
    m_root->AddChild(widget, true);
  }
  static void MoveTo(int x, int y)
  {
    InjectMouseMove(100 + x, 100 + y);
    Pump();
  }
  static void Press(Button button, bool down)
  {
    InjectMouseButton(button, down);
    Pump();
  }
  // Without the moves and drags.
  static Strings Buttons(CColorLight& widget)
  {
    Strings words;
    for (std::string const& word : widget.target.Take())
      if (word != "MouseMove" && word != "MouseDrag")
        words.push_back(word);
    return words;
  }

  CHostWindow m_host;
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(255, 255, 255), 160, 120);
  CColorLight* m_a = new CColorLight(Graphics::CRGBColor(255, 0, 0), 40, 40);
  CColorLight* m_b = new CColorLight(Graphics::CRGBColor(0, 0, 255), 40, 40);
  CColorLight* m_p = new CColorLight(Graphics::CRGBColor(0, 255, 0), 60, 50);
  CColorLight* m_c = new CColorLight(Graphics::CRGBColor(0, 0, 0), 20, 20);
  CLightWidgetAdapter m_adapter{m_root, true};
};

TEST_F(LightWidgetAdapterTest, TheEdgePixelsBelongToWhatLiesBelow)
{
  MoveTo(10, 20); // a's left edge column
  EXPECT_EQ(Buttons(*m_root), (Strings{"MouseEnter"}));
  EXPECT_TRUE(m_a->target.Take().empty());
  MoveTo(11, 20);
  EXPECT_EQ(m_root->target.Take(), (Strings{"MouseLeave"}));
  EXPECT_EQ(m_a->target.Take(), (Strings{"MouseEnter"}));
  EXPECT_EQ(m_a->target.lastPosition, C2DPoint(1, 10)); // in a's coordinates
  InjectClick(Button::left);
  Pump();
  EXPECT_EQ(Buttons(*m_a), (Strings{"LeftDown", "FocusGained", "LeftUp", "LeftClick"}));
  EXPECT_TRUE(m_a->HasFocus());
}

TEST_F(LightWidgetAdapterTest, TheCaptureHoldsUntilTheLastButtonIsReleased)
{
  MoveTo(20, 20);
  Press(Button::left, true);
  MoveTo(70, 20); // over b
  Press(Button::right, true);
  Press(Button::right, false);
  Press(Button::left, false);
  // a's drawer takes every point: it stays under the mouse while it holds the capture.
  EXPECT_EQ(Buttons(*m_a), (Strings{"MouseEnter", "LeftDown", "FocusGained", "RightDown", "RightUp", "RightClick",
                                    "LeftUp", "LeftClick"}));
  EXPECT_TRUE(Buttons(*m_b).empty());
  // Released: the next press goes where the pointer is.
  Press(Button::left, true);
  Press(Button::left, false);
  Strings const b = Buttons(*m_b);
  EXPECT_NE(std::find(b.begin(), b.end(), "LeftClick"), b.end());
}

TEST_F(LightWidgetAdapterTest, MovingFromOneWidgetToAnotherLeavesAndEntersWithoutMoves)
{
  MoveTo(20, 20);
  m_a->target.Take();
  MoveTo(70, 20);
  EXPECT_EQ(m_a->target.Take(), (Strings{"MouseLeave"}));
  EXPECT_EQ(m_b->target.Take(), (Strings{"MouseEnter"}));
  MoveTo(71, 21);
  EXPECT_EQ(m_b->target.Take(), (Strings{"MouseMove"}));
}

TEST_F(LightWidgetAdapterTest, ADisabledWidgetHidesItselfButNotItsChildren)
{
  MoveTo(25, 75); // c, inside the disabled p
  InjectClick(Button::left);
  Pump();
  Strings const c = Buttons(*m_c);
  EXPECT_NE(std::find(c.begin(), c.end(), "LeftClick"), c.end());
  MoveTo(60, 100); // p outside c: the root takes it
  InjectClick(Button::left);
  Pump();
  EXPECT_TRUE(Buttons(*m_p).empty());
  Strings const root = Buttons(*m_root);
  EXPECT_NE(std::find(root.begin(), root.end(), "LeftClick"), root.end());
}

TEST_F(LightWidgetAdapterTest, WheelAndKeysGoToTheFocusedWidgetWhereverThePointerIs)
{
  MoveTo(70, 20);
  m_b->target.Take();
  InjectMouseWheel(120);
  Pump();
  EXPECT_TRUE(Buttons(*m_b).empty()); // nothing has the light focus yet

  MoveTo(20, 20);
  InjectClick(Button::left);
  MoveTo(70, 20);
  Pump();
  m_a->target.Take();
  m_b->target.Take();
  InjectMouseWheel(120);
  InjectKey(VK_UP, true);
  InjectKey(VK_UP, false);
  Pump();
  EXPECT_EQ(Buttons(*m_a), (Strings{"MouseWheel:1", "KeyDown:7", "KeyUp:7"}));
  EXPECT_TRUE(Buttons(*m_b).empty());
}

// A widget that zooms with the wheel takes it under the pointer, whatever has the focus; away
// from it, and once it is disabled, the wheel goes to the focus again.
TEST_F(LightWidgetAdapterTest, AHoverWheelWidgetTakesTheWheelUnderThePointer)
{
  m_b->SetHoverWheel(true);
  MoveTo(20, 20);
  InjectClick(Button::left); // a has the focus
  MoveTo(70, 20);
  m_a->target.Take();
  m_b->target.Take();
  InjectMouseWheel(-240);
  Pump();
  EXPECT_EQ(Buttons(*m_b), (Strings{"MouseWheel:-2"}));
  EXPECT_TRUE(Buttons(*m_a).empty());

  MoveTo(150, 100); // the root, which does not take it under the pointer
  m_a->target.Take();
  InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(Buttons(*m_a), (Strings{"MouseWheel:1"}));

  MoveTo(70, 20);
  m_b->Enable(false);
  m_a->target.Take();
  m_b->target.Take();
  InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(Buttons(*m_a), (Strings{"MouseWheel:1"}));
  EXPECT_TRUE(Buttons(*m_b).empty());
}

TEST_F(LightWidgetAdapterTest, NotMouseSensitiveIsTransparentEverywhere)
{
  EXPECT_TRUE(m_adapter.ClientHitTest(C2DPoint(5, 5)));
  m_adapter.SetMouseSensitive(false);
  for (C2DPoint const& point : {C2DPoint(5, 5), C2DPoint(20, 20), C2DPoint(25, 75)})
    EXPECT_FALSE(m_adapter.ClientHitTest(point));
}

} // namespace

// A widget deleted while it is hovered, focused and captured leaves no trace in the adapter:
// the next input goes where the pointer is.
TEST_F(LightWidgetAdapterTest, AWidgetDeletedUnderThePointerIsForgotten)
{
  MoveTo(20, 20);
  Press(Button::left, true); // a is hovered, captured and focused
  ASSERT_TRUE(m_a->HasFocus());
  m_root->RemoveChild(m_a);
  delete m_a;
  m_a = nullptr;
  MoveTo(21, 21);
  Press(Button::left, false);
  MoveTo(70, 20);
  EXPECT_EQ(Buttons(*m_b), (Strings{"MouseEnter"}));
  InjectKey(VK_RETURN, true);
  Pump();
  EXPECT_EQ(m_adapter.GetCursor(), m_b->GetCursor());
}
