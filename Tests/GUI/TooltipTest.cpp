// Tooltips over native widgets, driven by injected mouse input and the manual timer clock.

#include "GUITestSupport.h"
#include "LightWidgetTestSupport.h"

#include "Zentu/GUI/Tooltip.h"
#include "Zentu/Graphics/Font.h"

#include "Platform/Win32/StandIn.h"
#include "Platform/Win32/Tooltips.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>

using namespace GUITest;
using namespace Win32StandIn;
using Zentu::GUI::Widgets::CTooltip;

namespace {

using std::chrono::milliseconds;

// Runs each test on a clock that moves only in Wait, with input injected at screen points. The
// target covers (110, 110) to (170, 150) on the screen, so the default hover point (120, 120) is
// (10, 10) inside it. Every step follows one pattern: inject or advance, then pump so that the
// resulting messages are handled before anything is checked.
class TooltipTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    UseManualTimerClock(true);
    // The target at (10, 10) 60 x 40 in the host at (100, 100).
    CreateIn(m_target, m_host.Widget(), 10, 10, 60, 40);
    Pump();
  }
  void TearDown() override
  {
    // The clock mode and the input state are global, so both are put back for the tests that
    // follow.
    UseManualTimerClock(false);
    ResetInput();
  }

  // Sets the text before Create, which the tip keeps, unlike its delays. A failed Create is
  // recorded but the tip is still returned, since ASSERT macros cannot be used in a function that
  // returns a value.
  std::unique_ptr<CTooltip> Attach(char const* text)
  {
    auto tip = std::make_unique<CTooltip>();
    tip->GetText().SetValue(text);
    EXPECT_TRUE(tip->Create(m_target));
    return tip;
  }

  // Moves over the target and waits out the initial delay.
  void HoverTarget(int x = 120, int y = 120)
  {
    // The move has to be pumped before the clock advances: the delay starts when the target sees
    // the mouse, and time advanced earlier would not count towards it.
    InjectMouseMove(x, y);
    Pump();
    Wait(kTooltipInitialDelay);
  }

  void Wait(UINT ms)
  {
    AdvanceTimerClock(milliseconds(ms));
    Pump();
  }

  // Declared before the target, so the target is destroyed first and its parent window is still
  // there at that point.
  CHostWindow m_host;
  CColorWidget m_target{Graphics::CRGBColor(0, 128, 0)};
};

TEST_F(TooltipTest, ShowsItsTextAfterTheInitialDelayAndFollowsTextChanges)
{
  auto tip = Attach("Gain");
  HWND const window = tip->GetHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), m_host.Handle()); // owned by the target's top-level window
  EXPECT_EQ(SendMessageA(window, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(tip->GetTargetWidget(), &m_target);

  InjectMouseMove(120, 120);
  Pump();
  // One millisecond short of the delay and then the last one, which pins the exact moment the tip
  // appears.
  Wait(kTooltipInitialDelay - 1);
  EXPECT_FALSE(IsWindowVisible(window));
  Wait(1);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(TooltipText(window), "Gain");

  // No pump or wait comes before the check: a new text reaches the control at once, even while the
  // tip is showing.
  tip->GetText().SetValue("Gain: -3 dB");
  EXPECT_EQ(TooltipText(window), "Gain: -3 dB");

  // Placed below the pointer, in the colours asked for.
  tip->SetBackgroundColour(10, 20, 30);
  Pump();
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 120);
  EXPECT_GT(rect.top, 120);
  // The captured pixel has red in the high byte: 10, 20, 30 is 0A, 14, 1E. A COLORREF holds the
  // same colour the other way round, as 0x1E140A.
  EXPECT_EQ(CaptureWindow(window).At(rect.right - rect.left - 2, 1), 0x0A141Eu);

  Wait(kTooltipAutoPopDelay);
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(TooltipTest, RegistrationTextNeverStaysAndLineBreaksMakeLines)
{
  auto tip = Attach("");
  EXPECT_EQ(TooltipText(tip->GetHandle()), "");

  tip->GetText().SetValue("one line");
  EXPECT_EQ(TooltipLineCount(tip->GetHandle()), 1);
  HoverTarget();
  RECT single{};
  GetWindowRect(tip->GetHandle(), &single);

  tip->GetText().SetValue("first\nsecond\nthird");
  EXPECT_EQ(TooltipLineCount(tip->GetHandle()), 3);
  RECT triple{};
  GetWindowRect(tip->GetHandle(), &triple);
  // Margins count once however many lines there are, so three times the height would be too much
  // to ask. With lines of 16 and margins of 4 in all, one line takes 20 and three take 52, which
  // is more than 40.
  EXPECT_GT(triple.bottom - triple.top, 2 * (single.bottom - single.top));
}

TEST_F(TooltipTest, APressedButtonHidesTheTipUntilReleasedUnlessActiveWhilePressed)
{
  auto tip = Attach("Drag to change");
  HWND const window = tip->GetHandle();
  HoverTarget();
  ASSERT_TRUE(IsWindowVisible(window));

  InjectMouseButton(Win32StandIn::EMouseButton::left, true);
  Pump();
  EXPECT_FALSE(IsWindowVisible(window));
  // Each hover goes to a point a little away from the last, so it is a real move; the full delay
  // passes and the tip still stays hidden.
  HoverTarget(125, 122);
  EXPECT_FALSE(IsWindowVisible(window)); // disabled while the button is down
  InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  Pump();
  HoverTarget(126, 122);
  EXPECT_TRUE(IsWindowVisible(window));

  // Shown on the click itself.
  Wait(kTooltipAutoPopDelay);
  ASSERT_FALSE(IsWindowVisible(window));
  tip->SetActiveWhilePressed(true);
  tip->SetInitialDelay(50);
  InjectMouseButton(Win32StandIn::EMouseButton::right, true);
  Pump();
  Wait(50);
  EXPECT_TRUE(IsWindowVisible(window));
  InjectMouseButton(Win32StandIn::EMouseButton::right, false);
  Pump();
}

TEST_F(TooltipTest, LeavingTheTargetDismissesTheTipAndRearmsIt)
{
  auto tip = Attach("Level");
  HWND const window = tip->GetHandle();
  HoverTarget();
  ASSERT_TRUE(IsWindowVisible(window));

  // The target ends at (170, 150), so this point is outside it. The tip goes on the leave itself,
  // with no time advanced.
  InjectMouseMove(190, 200); // over the host, outside the target
  Pump();
  EXPECT_FALSE(IsWindowVisible(window));

  HoverTarget();
  EXPECT_TRUE(IsWindowVisible(window));
}

// Before Create there is no control to take the values, so the defaults are read back afterwards.
// The same setters work once the window exists.
TEST_F(TooltipTest, SettersBeforeCreationAreNotRemembered)
{
  CTooltip tip;
  tip.SetInitialDelay(20);
  tip.SetAutoPopDelay(40);
  tip.SetBackgroundColour(1, 2, 3);
  EXPECT_EQ(tip.GetTargetWidget(), nullptr);
  ASSERT_TRUE(tip.Create(m_target));
  EXPECT_EQ(static_cast<UINT>(SendMessageA(tip.GetHandle(), TTM_GETDELAYTIME, TTDT_INITIAL, 0)), kTooltipInitialDelay);
  EXPECT_EQ(static_cast<UINT>(SendMessageA(tip.GetHandle(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)), kTooltipAutoPopDelay);

  tip.SetInitialDelay(20);
  tip.SetAutoPopDelay(40);
  EXPECT_EQ(SendMessageA(tip.GetHandle(), TTM_GETDELAYTIME, TTDT_INITIAL, 0), 20);
  // Setting the initial delay also sets the delay for showing again, which nothing here sets by
  // itself.
  EXPECT_EQ(SendMessageA(tip.GetHandle(), TTM_GETDELAYTIME, TTDT_RESHOW, 0), 20);
  EXPECT_EQ(SendMessageA(tip.GetHandle(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 40);
}

TEST_F(TooltipTest, TheFontIsKeptAcrossCreationAndReadBackFromTheControl)
{
  CTooltip tip;
  Graphics::CFont font;
  font.SetHeight(23);
  tip.SetFont(font);
  ASSERT_TRUE(tip.Create(m_target));
  auto const sent = reinterpret_cast<HFONT>(SendMessageA(tip.GetHandle(), WM_GETFONT, 0, 0));
  ASSERT_NE(sent, nullptr);
  LOGFONTA described{};
  ASSERT_EQ(GetObjectA(sent, sizeof(described), &described), int(sizeof(described)));
  // lfHeight is negative when it gives the character height and positive for the cell height, so
  // only the size is compared.
  EXPECT_EQ(std::abs(described.lfHeight), 23);
  EXPECT_EQ(tip.GetFont().GetHeight(), 23);

  // A font the control got from elsewhere is what the tip reports.
  LOGFONTA other = described;
  other.lfHeight = 31;
  HFONT const replaced = CreateFontIndirectA(&other);
  ASSERT_NE(replaced, nullptr);
  // Sent straight to the control, past the tip's own setter, so a font remembered by the tip would
  // still answer 23. The handle is not deleted here because the tip's font takes it over.
  SendMessageA(tip.GetHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(replaced), 0);
  EXPECT_EQ(std::abs(tip.GetFont().GetHeight()), 31); // the tip's font now owns the handle
}

TEST_F(TooltipTest, TargetAndTipMayGoInEitherOrder)
{
  // The tip goes first: the target's later messages reach nothing of it.
  auto tip = Attach("first");
  tip.reset();
  HoverTarget();

  // The target's window goes first: the tip's window goes with it, and a target created
  // again no longer calls the tip, which may then go before or after the target object.
  tip = Attach("second");
  // Kept aside because the tip's own handle turns null once the target's window is gone.
  HWND const window = tip->GetHandle();
  m_target.Destroy();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(tip->GetHandle(), nullptr);
  // The same widget object gets a new window; hovering over it must not reach the tip that was
  // attached to the old one.
  CreateIn(m_target, m_host.Widget(), 10, 10, 60, 40);
  HoverTarget();
  tip.reset();
  HoverTarget(121, 121);

  auto target = std::make_unique<CColorWidget>(Graphics::CRGBColor(0, 0, 128));
  CreateIn(*target, m_host.Widget(), 80, 10, 40, 40);
  tip = std::make_unique<CTooltip>();
  ASSERT_TRUE(tip->Create(*target));
  target.reset();
  tip.reset();
}

TEST_F(TooltipTest, WindowlessTargetsShareTheirHostAndEachTipGoesWhenThePointerMovesOn)
{
  // Two light widgets side by side in an adapter over the host's left part.
  auto* root = new CColorLight(Graphics::CRGBColor(255, 255, 255), 100, 50);
  auto* left = new CColorLight(Graphics::CRGBColor(255, 0, 0), 40, 40);
  auto* right = new CColorLight(Graphics::CRGBColor(0, 0, 255), 40, 40);
  left->SetPosition(Core::C2DPoint(5, 5));
  right->SetPosition(Core::C2DPoint(55, 5));
  root->AddChild(left, true);
  root->AddChild(right, true);
  CLightWidgetAdapter adapter(root, true);
  adapter.SetPosition(Core::C2DPoint(0, 100));
  adapter.SetSize(Core::C2DPoint(100, 50));
  ASSERT_TRUE(adapter.Create(m_host.Widget()));

  CTooltip leftTip;
  CTooltip rightTip;
  leftTip.GetText().SetValue("left");
  rightTip.GetText().SetValue("right");
  // A light widget outside an adapter has no native window to attach to, so Create answers false.
  // The failure leaves the tip usable: the same object is created on the left widget next.
  CColorLight unhosted(Graphics::CRGBColor(0, 0, 0), 10, 10);
  EXPECT_FALSE(leftTip.Create(static_cast<ILightWidget&>(unhosted)));
  EXPECT_EQ(leftTip.GetHandle(), nullptr);
  ASSERT_TRUE(leftTip.Create(static_cast<ILightWidget&>(*left)));
  ASSERT_TRUE(rightTip.Create(static_cast<ILightWidget&>(*right)));
  EXPECT_EQ(leftTip.GetTargetWidget(), &adapter);
  Pump();

  // The adapter starts at (100, 200) on the screen. Left spans 105 to 145 across and right 155 to
  // 195, so x = 120 is over left and x = 170 over right.
  HoverTarget(100 + 20, 200 + 20);
  EXPECT_TRUE(IsWindowVisible(leftTip.GetHandle()));
  EXPECT_FALSE(IsWindowVisible(rightTip.GetHandle()));

  InjectMouseMove(100 + 70, 200 + 20);
  Pump();
  // The pointer is still over the same native window, yet leaving the light widget is enough to
  // hide its tip.
  EXPECT_FALSE(IsWindowVisible(leftTip.GetHandle()));
  Wait(kTooltipInitialDelay);
  EXPECT_FALSE(IsWindowVisible(leftTip.GetHandle()));
  EXPECT_TRUE(IsWindowVisible(rightTip.GetHandle()));
  EXPECT_EQ(TooltipText(rightTip.GetHandle()), "right");
}

} // namespace
