// Native check box, edit boxes and tooltips bound to parameters and strings, driven by injected
// input in a host window. Typed keys are virtual-key codes: digits type themselves.

#include "ControlsTestSupport.h"
#include "GUI/GUITestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/DataModel/Objects/CaptureString.h"

#include "Platform/Win32/StandIn.h"
#include "Platform/Win32/Tooltips.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using namespace ControlsTest;
using namespace GUITest;
using namespace Win32StandIn;
using namespace Zentu::DataModel::GUIWidgets;

// Counts how often a parameter is captured and released. It listens from construction to
// destruction, so it must be declared after the parameter it watches to be destroyed first.
struct CGestureCounter
{
  explicit CGestureCounter(Zentu::DataModel::Controls::ICaptureParam& param) : m_param(param)
  {
    m_param.GetCaptureEvents().AddListener(captures);
    m_param.GetReleaseEvents().AddListener(releases);
  }
  ~CGestureCounter()
  {
    m_param.GetCaptureEvents().RemoveListener(&captures);
    m_param.GetReleaseEvents().RemoveListener(&releases);
  }
  struct CCount : Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } captures, releases;

private:
  Zentu::DataModel::Controls::ICaptureParam& m_param;
};

class SysWidgetsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    CreateIn(m_panel, m_host.Widget(), 0, 0, 200, 150);
    Pump();
  }
  void TearDown() override { ResetInput(); }

  // A failed ASSERT returns from this helper only, not from the test that called it. The widget is
  // placed and sized before its window is created in the panel.
  void Place(GUI::CWidget& widget, int x, int y, int width, int height)
  {
    widget.SetPosition(Core::C2DPoint(x, y));
    widget.SetSize(Core::C2DPoint(width, height));
    ASSERT_TRUE(widget.Create(static_cast<GUI::IWidget&>(m_panel)));
    Pump();
  }

  // The point is relative to the widget's top left corner, so tests need not know where the host
  // or the panel lies on the screen.
  void ClickAt(GUI::IWidget& widget, int x, int y)
  {
    Core::C2DPoint const at = widget.GetScreenPosition();
    InjectMouseMove(at.x + x, at.y + y);
    InjectClick(Win32StandIn::EMouseButton::left);
    Pump();
  }

  // Sends a press and a release for each character and pumps once at the end. No Shift is sent, so
  // letters arrive in lower case. The cast to unsigned char is needed because toupper is undefined
  // for negative values other than EOF.
  void Type(const char* text)
  {
    for (const char* c = text; *c != '\0'; ++c)
    {
      // Letters have their capital's virtual key (lower-case codes are the keypad's).
      const int key = std::toupper(static_cast<unsigned char>(*c));
      InjectKey(key, true);
      InjectKey(key, false);
    }
    Pump();
  }

  CHostWindow m_host;
  CColorWidget m_panel{Graphics::CRGBColor(255, 255, 255)};
};

TEST_F(SysWidgetsTest, CheckBoxIsCheckedAboveOneHalf)
{
  CTestParam param(2, 0.0f, 1.0f, 0.5f);
  CGUISysParamCheckBox box(param);
  Place(box, 10, 10, 80, 13);
  EXPECT_FALSE(box.IsChecked()) << "0.5 is not above one half";
  // No input or pump is involved: setting the parameter alone changes the mark.
  param.SetValue(0.51f);
  EXPECT_TRUE(box.IsChecked());
  param.SetValue(0.2f);
  EXPECT_FALSE(box.IsChecked());
}

TEST_F(SysWidgetsTest, CheckBoxClickWritesTheNewStateAsOneGesture)
{
  CTestParam param(0, 0.0f, 1.0f, 0.0f);
  CGUISysParamCheckBox box(param);
  Place(box, 10, 10, 80, 13);
  CGestureCounter gestures(param);

  ClickAt(box, 5, 5);
  EXPECT_EQ(param.GetValue(), 1.0f);
  // One click makes one capture and one release, so a listener sees a single complete gesture
  // around the new value.
  EXPECT_EQ(gestures.captures.count, 1);
  EXPECT_EQ(gestures.releases.count, 1);
  ClickAt(box, 5, 5);
  EXPECT_EQ(param.GetValue(), 0.0f);
  EXPECT_FALSE(box.IsChecked());

  // A disabled control keeps the value, and the mark goes back to it.
  box.GetControl().Enable(false);
  // The parameter was 0 and the mark off, so an accepted click would have given 1 and a checked
  // box.
  ClickAt(box, 5, 5);
  EXPECT_EQ(param.GetValue(), 0.0f);
  EXPECT_FALSE(box.IsChecked());
}

TEST_F(SysWidgetsTest, ParamEditBoxShowsTheTextAndSetsTheTypedValueWithinTheRange)
{
  CTestParam param(2, 1.0f, 500.0f, 20.0f, "Hz");
  CGUISysParamTextEditBox edit(param);
  Zentu::DataModel::Objects::CParamDataToText& converter = edit.GetTextObject().GetConverter();
  converter.SetFormat("%.0f");
  converter.SetTemplate("{value} {unit}");
  // Announces the changed format and template, so that the box shows "20 Hz" when it is compared
  // below.
  converter.GetEventProvider().Notify();
  Place(edit, 10, 40, 80, 20);
  EXPECT_STREQ(edit.GetText(), "20 Hz");

  // The rows share one parameter and run in order: 1000 stops at the upper limit 500, 0 at the
  // lower limit 1, and "abc" ends at 1, the value the row before it left.
  const struct
  {
    const char* typed;
    float value;
  } cases[] = {{"50", 50.0f}, {"1000", 500.0f}, {"0", 1.0f}, {"abc", 1.0f}, {"12", 12.0f}};
  for (const auto& row : cases)
  {
    ClickAt(edit, 40, 10);
    // With everything selected, the typed characters replace the old text, unit included, rather
    // than being inserted into it.
    edit.SelectAll();
    Type(row.typed);
    InjectKey(VK_RETURN, true);
    InjectKey(VK_RETURN, false);
    Pump();
    EXPECT_FLOAT_EQ(param.GetValue(), row.value) << row.typed;
    // After Return the box shows the value that was actually set, with its unit: typing 1000
    // leaves "500 Hz".
    EXPECT_EQ(std::string(edit.GetText()), std::to_string(static_cast<int>(row.value)) + " Hz") << row.typed;
  }
  // A change from outside reaches the text as well, without a pump.
  param.SetValue(42.0f);
  EXPECT_STREQ(edit.GetText(), "42 Hz");
}

TEST_F(SysWidgetsTest, StringEditBoxEditsTheString)
{
  CCaptureString string;
  string.SetValue("Green.xml");
  CGUISysStringEditBox edit(string);
  Place(edit, 10, 70, 120, 20);
  EXPECT_STREQ(edit.GetText(), "Green.xml");
  ClickAt(edit, 40, 10);
  edit.SelectAll();
  Type("7");
  // No Return is needed here, unlike in the parameter's box: the string takes the typed text at
  // once.
  EXPECT_STREQ(string.GetValue(), "7");
  string.SetValue("Red.xml");
  EXPECT_STREQ(edit.GetText(), "Red.xml");
}

TEST_F(SysWidgetsTest, TooltipsFollowTheirObjectWhileShown)
{
  // Tooltip delays run on a clock that the test moves by hand, so nothing waits in real time.
  UseManualTimerClock(true);
  CCaptureString string;
  string.SetValue("Scope");
  CTestParam param(2, 0.0f, 10.0f, 2.0f, "ms");
  CGUISysStringTooltip stringTip(string);
  CGUISysParamTooltip paramTip(param, true);
  ASSERT_TRUE(stringTip.Create(m_panel));
  ASSERT_TRUE(paramTip.Create(m_panel));

  // The move is pumped before the clock advances, so that the delay is already running when it is
  // made to elapse. The second pump lets the expired timer show the tip.
  InjectMouseMove(150, 150);
  Pump();
  AdvanceTimerClock(std::chrono::milliseconds(kTooltipInitialDelay));
  Pump();
  EXPECT_TRUE(IsWindowVisible(stringTip.GetHandle()));
  EXPECT_EQ(TooltipText(stringTip.GetHandle()), "Scope");
  string.SetValue("Scope B");
  EXPECT_EQ(TooltipText(stringTip.GetHandle()), "Scope B");

  // The unconfigured text has two decimals and the unit, and it follows the parameter just as the
  // other tip follows its string.
  EXPECT_EQ(TooltipText(paramTip.GetHandle()), "2.00 ms");
  param.SetValue(3.5f);
  EXPECT_EQ(TooltipText(paramTip.GetHandle()), "3.50 ms");
  // The clock setting is not tied to the fixture, so it is put back for the tests that follow.
  UseManualTimerClock(false);
}

} // namespace
