// The fine-edit dialog of a parameter, opened from an image knob by a double click or the "e"
// key in a host window, and typed into with injected keys.

#include "ControlsTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"
#include "ImagePixelsSupport.h"

#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Zentu/DataModel/GUIWidgets/ParamScratchPad.h"

#include "Platform/Win32/User32Input.h"

#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace GUITest;
using ControlsTest::CTestParam;
using Win32StandIn::InjectKey;
using Win32StandIn::InjectMouseButton;
using Win32StandIn::InjectMouseMove;
using Win32StandIn::ResetInput;
using Zentu::Core::C2DPoint;
using Zentu::DataModel::GUIWidgets::CGUIImageParamKnob;
using Zentu::DataModel::GUIWidgets::CGUISysParamFineEditDialog;
using Zentu::DataModel::GUIWidgets::CParamScratchPad;
using Zentu::DataModel::Objects::ParamTypeContinuous;
using Zentu::DataModel::Objects::ParamTypeStepped;

namespace {

// Tells how often an event fired; tests compare counts taken before and after a step.
struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

// Types digits, ".", "+" and "-" as a keyboard would.
void Type(char const* text)
{
  for (char const* c = text; *c != '\0'; ++c)
  {
    // The virtual key codes of the digits equal their character codes, so '7' passes through as it
    // is, while the period and minus have codes of their own.
    int const key = *c == '.' ? VK_OEM_PERIOD : *c == '-' ? VK_OEM_MINUS : *c;
    InjectKey(key, true);
    InjectKey(key, false);
  }
  Pump();
}

// Takes a virtual key code, which for a letter is its capital: 'E' is the E key, while the code of
// 'e' belongs to a key of the number pad.
void Press(int key)
{
  InjectKey(key, true);
  InjectKey(key, false);
  Pump();
}

// A 20 x 20 knob at (30, 40) of the host's light widget root.
class FineEditDialogTest : public ::testing::Test
{
protected:
  // The value starts at half the maximum: 5 by default, and 2 for a maximum of 4.
  explicit FineEditDialogTest(int type = ParamTypeContinuous, float max = 10.0f)
    : m_param(type, 0.0f, max, max / 2, "dB"), m_knob(new CGUIImageParamKnob(m_param))
  {
  }

  void SetUp() override
  {
    // Clears input left by an earlier test, since injected mouse and key state is shared between
    // tests.
    ResetInput();
    auto const strip = ImagePixels::Solid(C2DPoint(20, 40), 0x808080);
    // The five states share one image, so the knob's state makes no difference to its size.
    for (int state = 0; state < 5; ++state)
      m_knob->GetKnobGraphics().SetNormalImage(state, *strip, nullptr);
    // Comes after the images, from which the knob's 20 x 20 size is taken.
    m_knob->GetKnobGraphics().UpdateSize();
    m_knob->SetPosition(C2DPoint(30, 40));
    // The knob and the root are made with new and not deleted by the fixture; the true passed here
    // and to the adapter hands them over.
    m_root->AddChild(m_knob, true);
    m_adapter.SetSize(C2DPoint(200, 150));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    m_param.GetCaptureEvents().AddListener(m_captures);
    m_param.GetReleaseEvents().AddListener(m_releases);
    Pump();
  }
  void TearDown() override
  {
    // The counters are declared after the parameter and so are destroyed before it; they have to
    // be off its lists by then.
    m_param.GetCaptureEvents().RemoveListener(&m_captures);
    m_param.GetReleaseEvents().RemoveListener(&m_releases);
    ResetInput();
  }

  // A double click at (x, y) of the knob.
  void DoubleClick(int x = 10, int y = 10)
  {
    // Input is in screen coordinates: 100 is the host window's origin, and 30 and 40 are the
    // knob's place in it. The default point (10, 10) becomes (140, 150), the middle of the knob.
    InjectMouseMove(100 + 30 + x, 100 + 40 + y);
    Pump();
    // Both clicks are injected at one point with no Pump between them, so that they count as a
    // double click.
    for (int i = 0; i < 2; ++i)
    {
      InjectMouseButton(Win32StandIn::EMouseButton::left, true);
      InjectMouseButton(Win32StandIn::EMouseButton::left, false);
    }
    Pump();
  }
  // The dialog opened by the mouse; the keyboard control keeps its own, which tests of the "e" key
  // ask for separately.
  CGUISysParamFineEditDialog* Dialog() const { return m_knob->GetMouseControl().GetFineEditDialog(); }
  // The dialog object stays after its window closes, so a non-null pointer alone does not mean
  // that it is open.
  bool DialogOpen() const { return Dialog() != nullptr && Dialog()->IsCreated(); }

  CTestParam m_param;
  CHostWindow m_host;
  CGUIImageParamKnob* m_knob;
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 200, 150);
  CLightWidgetAdapter m_adapter{m_root, true};
  CCounter m_captures;
  CCounter m_releases;
};

TEST_F(FineEditDialogTest, ADoubleClickOpensTheValueWithItsUnitAndReturnSetsTheClampedValue)
{
  DoubleClick(12, 7);
  ASSERT_TRUE(DialogOpen());
  // This reference is still used after Return, which closes the window but keeps the object.
  CGUISysParamFineEditDialog& dialog = *Dialog();
  EXPECT_STREQ(dialog.GetTitle().GetString(), "p");
  // The dialog opens at the pointer: the knob's 30 and 40 plus the clicked 12 and 7.
  EXPECT_EQ(dialog.GetPosition(), C2DPoint(100 + 42, 100 + 47));
  EXPECT_STREQ(dialog.GetEditBox().GetText(), "5.00");
  EXPECT_STREQ(dialog.GetUnitLabel().GetTextViewer().GetValue(), "dB");
  EXPECT_TRUE(dialog.GetEditBox().HasFocus());
  EXPECT_FALSE(m_param.IsCaptured()) << "held while the box is open";

  // Typing replaces the "5.00" shown at opening instead of adding to it. The 12.5 lies above the
  // maximum of 10 and is clamped when entered.
  Type("12.5");
  Press(VK_RETURN);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 10.0f);
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(m_param.IsCaptured());
}

// What is typed reaches the parameter once, when the edit is entered (Return, or the focus going
// elsewhere), never keystroke by keystroke, as one gesture around the value: nothing is held while
// the person types (a host would record the old value meanwhile). Escape leaves the value
// untouched, without a gesture.
TEST_F(FineEditDialogTest, TypingReachesTheParameterOnlyWhenTheEditIsEntered)
{
  // Counts the changes and, apart from them, those that came while the parameter was captured.
  // Equal counts mean that no value arrived outside a gesture.
  struct CChanges : Core::ICommand
  {
    explicit CChanges(CTestParam& param) : m_param(param) {}
    void Execute() override
    {
      ++count;
      whileCaptured += m_param.IsCaptured() ? 1 : 0;
    }
    CTestParam& m_param;
    int count = 0;
    int whileCaptured = 0;
  } changes(m_param);
  m_param.GetValueChangedEvents().AddListener(changes);
  // For each way to end the edit, the value expected afterwards and the number of changes, which
  // is also the number of gestures.
  const struct
  {
    char const* ending;
    std::function<void()> end;
    float value;
    int changes;
  } cases[] = {
      {"Return", [] { Press(VK_RETURN); }, 7.5f, 1},
      {"a click outside",
       [] {
         // This point, (250, 220) on the screen, is inside the 200 x 150 editor but clear of the
         // knob, so the click cannot turn the knob itself.
         InjectMouseMove(100 + 150, 100 + 120);
         InjectMouseButton(Win32StandIn::EMouseButton::left, true);
         InjectMouseButton(Win32StandIn::EMouseButton::left, false);
         Pump();
       },
       7.5f, 1},
      {"Escape", [] { Press(VK_ESCAPE); }, 5.0f, 0},
  };
  for (auto const& c : cases)
  {
    SCOPED_TRACE(c.ending);
    m_param.SetValue(5.0f);
    // Cleared after SetValue, because going back from 7.5 to 5 is a change too and would be
    // counted.
    changes.count = 0;
    changes.whileCaptured = 0;
    DoubleClick();
    ASSERT_TRUE(DialogOpen());
    // Noted once the dialog is open, so that a gesture made by the double click on the knob is not
    // taken for one of the entry.
    int const captures = m_captures.count;
    int const releases = m_releases.count;
    Type("7.5");
    EXPECT_STREQ(Dialog()->GetEditBox().GetText(), "7.5");
    EXPECT_FLOAT_EQ(m_param.GetValue(), 5.0f);
    EXPECT_EQ(changes.count, 0);
    EXPECT_FALSE(m_param.IsCaptured()) << "held while typing";
    // Up to here the parameter has to be untouched; whatever the checks below find was caused by
    // this step.
    c.end();
    EXPECT_FALSE(Dialog()->IsCreated());
    EXPECT_FLOAT_EQ(m_param.GetValue(), c.value);
    EXPECT_EQ(changes.count, c.changes);
    EXPECT_EQ(changes.whileCaptured, c.changes) << "the value came outside a gesture";
    EXPECT_EQ(m_captures.count - captures, c.changes) << "not one gesture for the entry";
    EXPECT_EQ(m_releases.count - releases, c.changes);
    EXPECT_FALSE(m_param.IsCaptured());
  }
  // The parameter belongs to the fixture and outlives this local listener.
  m_param.GetValueChangedEvents().RemoveListener(&changes);
}

// A change from elsewhere (the host's automation) while a value is typed leaves the typing alone.
TEST_F(FineEditDialogTest, AChangeFromElsewhereDoesNotWipeWhatIsBeingTyped)
{
  DoubleClick();
  ASSERT_TRUE(DialogOpen());
  Type("8");
  // The parameter moves while the box is open. The box must keep "8", and Return then enters that
  // over the 2.
  m_param.SetValue(2.0f);
  Pump();
  EXPECT_STREQ(Dialog()->GetEditBox().GetText(), "8");
  Press(VK_RETURN);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 8.0f);
}

// Opened at a knob in the editor's bottom right corner, the dialog lies whole inside the editor
// (the host's window is 200 x 150 at (100, 100)).
TEST_F(FineEditDialogTest, ItOpensInsideTheEditorAtItsBottomRightCorner)
{
  // The 20 x 20 knob now ends at (198, 148), just inside the 200 x 150 editor.
  m_knob->SetPosition(C2DPoint(178, 128));
  Pump();
  // DoubleClick adds the knob's usual place, 30 and 40, so the move is made up for here: 178 - 30
  // = 148 and 128 - 40 = 88. The pointer lands at (288, 238), the middle of the moved knob.
  DoubleClick(148 + 10, 88 + 10);
  ASSERT_TRUE(DialogOpen());
  // Asks the system for the real window frame instead of the position the dialog reports.
  RECT frame{};
  ASSERT_TRUE(GetWindowRect(Dialog()->GetHandle(), &frame));
  EXPECT_GE(frame.left, 100);
  EXPECT_GE(frame.top, 100);
  // Moved no further than it had to.
  EXPECT_EQ(frame.right, 300);
  // With the right edge checked above, this puts the dialog's corner exactly on the editor's, at
  // 100 + 200 and 100 + 150.
  EXPECT_EQ(frame.bottom, 250);
}

TEST_F(FineEditDialogTest, ClickingOutsideClosesItAndKeepsTheTypedValue)
{
  DoubleClick();
  ASSERT_TRUE(DialogOpen());
  Type("7");
  InjectMouseMove(100 + 150, 100 + 120);
  InjectMouseButton(Win32StandIn::EMouseButton::left, true);
  InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  Pump();
  EXPECT_FLOAT_EQ(m_param.GetValue(), 7.0f);
  EXPECT_FALSE(Dialog()->IsCreated());
  EXPECT_FALSE(m_param.IsCaptured());
}

TEST_F(FineEditDialogTest, OpeningAnotherDialogDeletesTheFirst)
{
  DoubleClick();
  ASSERT_TRUE(DialogOpen());
  // Kept before the second double click, after which Dialog() gives the new dialog. IsWindow then
  // shows that the old window was destroyed and not merely hidden.
  HWND const first = Dialog()->GetHandle();
  // Beside the first dialog, which opened at the pointer.
  DoubleClick(2, 2);
  ASSERT_TRUE(DialogOpen());
  EXPECT_FALSE(IsWindow(first));
  EXPECT_NE(Dialog()->GetHandle(), first);
}

TEST_F(FineEditDialogTest, TheEKeyOpensItAtTheKnobsCorner)
{
  // A single click gives the knob the focus that the key needs, and leaves the pointer at its
  // middle, (140, 150).
  InjectMouseMove(100 + 40, 100 + 50);
  Pump();
  InjectMouseButton(Win32StandIn::EMouseButton::left, true);
  InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  Pump();
  ASSERT_TRUE(m_knob->HasFocus());
  Press('E');
  CGUISysParamFineEditDialog* dialog = m_knob->GetKeyboardControl().GetFineEditDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsCreated());
  // The knob's top left corner, not the pointer, decides where a dialog opened by key appears.
  EXPECT_EQ(dialog->GetPosition(), C2DPoint(100 + 30, 100 + 40));
  EXPECT_FALSE(m_param.IsCaptured());
}

TEST_F(FineEditDialogTest, OnceTheDialogClosesTheWheelAndKeysReachTheKnobsAgain)
{
  // The pointer stays over the knob from here on, so the wheel turned after the dialog closes is
  // meant for it.
  InjectMouseMove(100 + 40, 100 + 50);
  Pump();
  InjectMouseButton(Win32StandIn::EMouseButton::left, true);
  InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  Pump();
  Press('E');
  ASSERT_NE(m_knob->GetKeyboardControl().GetFineEditDialog(), nullptr);
  Type("3");
  Press(VK_RETURN);
  ASSERT_FLOAT_EQ(m_param.GetValue(), 3.0f);
  ASSERT_FALSE(m_knob->GetKeyboardControl().GetFineEditDialog()->IsCreated());

  Win32StandIn::InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  // Only the direction of each move is checked, so the test does not depend on the size of a wheel
  // or key step.
  float const afterWheel = m_param.GetValue();
  EXPECT_LT(afterWheel, 3.0f);
  // Works without another click, so the focus must have come back to the knob when the dialog
  // closed.
  Press(VK_UP);
  EXPECT_GT(m_param.GetValue(), afterWheel);
}

TEST_F(FineEditDialogTest, AnOpenDialogFollowsTheControlToItsNewParameter)
{
  DoubleClick();
  ASSERT_TRUE(DialogOpen());
  CTestParam other(ParamTypeContinuous, 0.0f, 100.0f, 40.0f, "ms");
  m_knob->GetControl().Connect(other);
  // Connecting alone refreshes both the number and the unit of the open dialog.
  EXPECT_STREQ(Dialog()->GetEditBox().GetText(), "40.00");
  EXPECT_STREQ(Dialog()->GetUnitLabel().GetTextViewer().GetValue(), "ms");
  Type("75");
  Press(VK_RETURN);
  EXPECT_FLOAT_EQ(other.GetValue(), 75.0f);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 5.0f);
  // The local parameter ends with this test while the knob lives on in the fixture, so the knob
  // must let go of it first.
  m_knob->GetControl().Connect(m_param);
}

// The box shows the number as the parameter's own text does, and entering it unchanged leaves
// the value exactly as it was.
TEST_F(FineEditDialogTest, TheBoxShowsTheValueInItsOwnPrecisionAndReadsBackAsIt)
{
  using Zentu::DataModel::Objects::CEnumToText;
  using Zentu::DataModel::Objects::CParamInfo;
  using Zentu::DataModel::Objects::CParamValueToText;
  // The value 10.000001 is shown as "10.00", so entering the untouched box must not read that text
  // back, or the value would become exactly 10. The last case has texts for its values, yet the
  // box shows the plain number.
  const struct
  {
    char const* name;
    CParamInfo info;
    float value;
    char const* shown;
  } cases[] = {
      {"tenths", CParamInfo("Delay", ParamTypeContinuous, 0.0f, 300.0f, 0.0f, "ms", "", new CParamValueToText("%.1f", "{value}")),
       33.3f, "33.3"},
      {"tenths, whole", CParamInfo("Delay", ParamTypeContinuous, 0.0f, 300.0f, 0.0f, "ms", "", new CParamValueToText("%.1f", "{value}")),
       100.0f, "100.0"},
      {"hundredths", CParamInfo("Level", ParamTypeContinuous, -1.0f, 20.0f, 0.0f, "", "", new CParamValueToText("%.2f", "{value}")),
       10.000001f, "10.00"},
      {"texts from a list", CParamInfo("Direction", ParamTypeContinuous, 0.0f, 1.0f, 0.0f, "", "", new CEnumToText("Up;Down", 0)),
       0.25f, "0.25"},
  };
  for (auto const& c : cases)
  {
    SCOPED_TRACE(c.name);
    Zentu::DataModel::Objects::CCaptureParam param;
    // The range goes in before the value, so that 100, for example, is set against its own 0..300.
    param.GetInfo().CopyFrom(c.info);
    param.SetValue(c.value);
    m_knob->GetControl().Connect(param);
    DoubleClick();
    ASSERT_TRUE(DialogOpen());
    EXPECT_STREQ(Dialog()->GetEditBox().GetText(), c.shown);
    Press(VK_RETURN);
    EXPECT_FALSE(Dialog()->IsCreated());
    // Compared exactly, not within a tolerance, since the smallest rounding would mean that the
    // shown text had been written back.
    EXPECT_EQ(param.GetValue(), c.value);
    // What it shows, typed, is what the parameter takes.
    DoubleClick();
    ASSERT_TRUE(DialogOpen());
    // The same text typed by hand does count as an entry: "10.00" now sets exactly 10.
    Type(c.shown);
    Press(VK_RETURN);
    EXPECT_EQ(param.GetValue(), static_cast<float>(std::strtod(c.shown, nullptr)));
    // Each pass has its own parameter, which ends with the pass, so the knob goes back to the
    // fixture's before that.
    m_knob->GetControl().Connect(m_param);
  }
}

class SteppedFineEditDialogTest : public FineEditDialogTest
{
protected:
  // Steps 0 to 4, starting at 2, the half of the maximum that the base class sets.
  SteppedFineEditDialogTest() : FineEditDialogTest(ParamTypeStepped, 4.0f) {}
};

TEST_F(SteppedFineEditDialogTest, ShowsAStepWithoutDecimals)
{
  DoubleClick();
  ASSERT_TRUE(DialogOpen());
  EXPECT_STREQ(Dialog()->GetEditBox().GetText(), "2");
  Type("3");
  Press(VK_RETURN);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 3.0f);
}

// A 40 x 30 scratch pad at (20, 20) of the host's root: its dialog edits z.
TEST(ScratchPadFineEdit, ADoubleClickAndTheEKeyOpenTheDialogOfZUnlessDisabled)
{
  ResetInput();
  CTestParam x(ParamTypeContinuous, 0.0f, 1.0f, 0.5f);
  CTestParam y(ParamTypeContinuous, 0.0f, 1.0f, 0.5f);
  CTestParam z(ParamTypeContinuous, 0.0f, 8.0f, 2.0f, "Hz");
  CHostWindow host;
  // Handed to the root below, as the root is to the adapter; neither is deleted here.
  auto* pad = new CParamScratchPad(x, y, z);
  pad->SetSize(C2DPoint(40, 30));
  pad->SetPosition(C2DPoint(20, 20));
  auto* root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 200, 150);
  root->AddChild(pad, true);
  CLightWidgetAdapter adapter{root, true};
  adapter.SetSize(C2DPoint(200, 150));
  ASSERT_TRUE(adapter.Create(host.Widget()));
  Pump();

  // A point 5 pixels into the pad, (125, 125) on the screen, which is where the dialog has to
  // open.
  InjectMouseMove(100 + 25, 100 + 25);
  Pump();
  for (int i = 0; i < 2; ++i)
  {
    InjectMouseButton(Win32StandIn::EMouseButton::left, true);
    InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  }
  Pump();
  CGUISysParamFineEditDialog* dialog = pad->GetMouseControl().GetFineEditDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsCreated());
  EXPECT_EQ(dialog->GetPosition(), C2DPoint(125, 125));
  EXPECT_STREQ(dialog->GetEditBox().GetText(), "2.00");
  Type("6");
  Press(VK_RETURN);
  EXPECT_FLOAT_EQ(z.GetValue(), 6.0f);
  // The pad edits three parameters, but the dialog must write z alone.
  EXPECT_FLOAT_EQ(x.GetValue(), 0.5f);

  // Gives the pad the keyboard focus directly; a click on it could move x and y.
  pad->SetFocus(true);
  Press('E');
  dialog = pad->GetKeyboardControl().GetFineEditDialog();
  ASSERT_NE(dialog, nullptr);
  // Opened by key, the dialog appears at the middle of the 40 x 30 pad, unlike the knob's, which
  // opens at a corner.
  EXPECT_EQ(dialog->GetPosition(), C2DPoint(100 + 20 + 20, 100 + 20 + 15));
  Press(VK_ESCAPE);

  // The keyboard control still has the dialog object from the last opening, closed by Escape, so
  // the check below asks whether its window exists, not whether the pointer is null.
  pad->DisableFineEdit();
  pad->SetFocus(true);
  Press('E');
  EXPECT_FALSE(pad->GetKeyboardControl().GetFineEditDialog()->IsCreated());
  // No fixture cleans up after this test, so it clears the shared input state itself.
  ResetInput();
}

} // namespace
