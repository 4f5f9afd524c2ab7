// The editable string viewer in a host window: a click opens the string's fine-edit dialog at
// the pointer, a right click restores the default text.

#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIStringEditableViewer.h"
#include "Zentu/DataModel/Objects/CaptureString.h"

#include "Platform/Win32/User32Input.h"

#include <gtest/gtest.h>

using namespace GUITest;
using Win32StandIn::InjectClick;
using Win32StandIn::InjectKey;
using Win32StandIn::InjectMouseMove;
using Win32StandIn::ResetInput;
using Zentu::Core::C2DPoint;
using Zentu::DataModel::GUIWidgets::CGUIStringEditableViewer;
using Zentu::DataModel::GUIWidgets::CGUISysStringFineEditDialog;
using Zentu::DataModel::Objects::CCaptureString;

namespace {

// A 100 x 20 viewer at (10, 10) of the host's root.
class StringEditableViewerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    m_string.GetInfo().SetName("Skin");
    m_string.SetValue("Green.xml");
    // Automatic sizing is turned off first so that the fixed size set next holds, as the tests
    // click at positions within it.
    m_viewer->GetTextDrawer().SetAutoSize(false, false);
    m_viewer->SetSize(C2DPoint(100, 20));
    m_viewer->SetPosition(C2DPoint(10, 10));
    m_root->AddChild(m_viewer, true);
    m_adapter.SetSize(C2DPoint(200, 150));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    Pump();
  }
  void TearDown() override { ResetInput(); }

  // Takes a point relative to the viewer. The host's origin (100) and the viewer's position (10)
  // are added to get screen coordinates. The move is pumped before the click, which carries no
  // position of its own and lands wherever the pointer is.
  static void Click(int x, int y, Win32StandIn::EMouseButton button = Win32StandIn::EMouseButton::left)
  {
    InjectMouseMove(100 + 10 + x, 100 + 10 + y);
    Pump();
    InjectClick(button);
    Pump();
  }
  // Null until a left click has opened a dialog. After the dialog closes the object can still be
  // asked, and IsCreated then returns false.
  CGUISysStringFineEditDialog* Dialog() const { return m_viewer->GetMouseEvents().GetDialog(); }

  CCaptureString m_string;
  CHostWindow m_host;
  CGUIStringEditableViewer* m_viewer = new CGUIStringEditableViewer(m_string);
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 200, 150);
  CLightWidgetAdapter m_adapter{m_root, true};
};

TEST_F(StringEditableViewerTest, AClickOpensTheTextSelectedAndReturnSetsTheTypedText)
{
  Click(30, 5);
  ASSERT_NE(Dialog(), nullptr);
  ASSERT_TRUE(Dialog()->IsCreated());
  EXPECT_STREQ(Dialog()->GetTitle().GetString(), "Skin");
  // The click at (30, 5) is at (100 + 10 + 30, 100 + 10 + 5) on the screen.
  EXPECT_EQ(Dialog()->GetPosition(), C2DPoint(140, 115));
  EXPECT_STREQ(Dialog()->GetEditBox().GetText(), "Green.xml");
  EXPECT_TRUE(m_string.IsCaptured());
  // Letter keys use the code of their capital, and without Shift they type lower case, hence
  // "blue". No key selects the old text first, so the result also shows that it was selected on
  // opening.
  for (char key : {'B', 'L', 'U', 'E', char(VK_RETURN)})
  {
    InjectKey(key, true);
    InjectKey(key, false);
  }
  Pump();
  EXPECT_STREQ(m_string.GetValue(), "blue");
  EXPECT_FALSE(Dialog()->IsCreated());
  EXPECT_FALSE(m_string.IsCaptured());
}

TEST_F(StringEditableViewerTest, TwoClicksOpenTwoDialogsInTurnAndOnlyTheSecondRemains)
{
  // The second click lies beside the first dialog, which opened at the pointer.
  Click(80, 15);
  ASSERT_NE(Dialog(), nullptr);
  // The window handle is kept because Dialog() may return another object after the second click;
  // IsWindow then tells whether the first window is gone.
  HWND const first = Dialog()->GetHandle();
  // The first dialog opened at (190, 125) on the screen; this click falls at (115, 115), left of
  // and above it.
  Click(5, 5);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(Dialog()->IsCreated());
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(Dialog()->GetPosition(), C2DPoint(115, 115));
}

TEST_F(StringEditableViewerTest, ARightClickRestoresTheDefaultTextInOneGesture)
{
  int captures = 0;
  struct CCount : Zentu::Core::ICommand
  {
    explicit CCount(int& n) : count(n) {}
    void Execute() override { ++count; }
    int& count;
  } counter(captures);
  // The string outlives this local counter, so the listener must be removed before the test ends.
  m_string.GetCaptureEvents().AddListener(counter);
  Click(30, 5, Win32StandIn::EMouseButton::right);
  // No default text has been set yet, so the reset leaves an empty string in place of "Green.xml".
  EXPECT_STREQ(m_string.GetValue(), "");
  EXPECT_EQ(captures, 1);
  EXPECT_FALSE(m_string.IsCaptured());
  m_string.GetInfo().SetDefaultText("Default.xml");
  // Away from the first, so that it is no double click.
  Click(60, 5, Win32StandIn::EMouseButton::right);
  EXPECT_STREQ(m_string.GetValue(), "Default.xml");
  EXPECT_EQ(Dialog(), nullptr);
  m_string.GetCaptureEvents().RemoveListener(&counter);
}

} // namespace
