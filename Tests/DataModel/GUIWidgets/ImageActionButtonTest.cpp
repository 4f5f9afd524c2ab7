// The image action button in a host window, driven by injected mouse and keys.

#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"
#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"

#include "Platform/Win32/User32Input.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GUITest;
using Win32StandIn::InjectKey;
using Win32StandIn::InjectMouseButton;
using Win32StandIn::InjectMouseMove;
using Win32StandIn::ResetInput;
using Zentu::DataModel::GUIWidgets::CGUIImageActionButton;
using Zentu::DataModel::Objects::CAction;
namespace PushableWidget = Zentu::DataModel::GUIWidgets::PushableWidget;

namespace {

// Injected mouse positions are screen coordinates; these offsets turn a point in the host window
// into one.
constexpr int kHostX = 100;
constexpr int kHostY = 100;

// Counts how often the action runs its command.
struct CCountRuns : Zentu::Core::ICommand
{
  void Execute() override { ++runs; }
  int runs = 0;
};

// The caller owns the image. The cast yields a null pointer if the bitmap's image is not a shared
// one.
std::unique_ptr<Graphics::ISharedImage> Solid(int size)
{
  Graphics::CDIBBitmap bitmap(32, Core::C2DPoint(size, size));
  return std::unique_ptr<Graphics::ISharedImage>(dynamic_cast<Graphics::ISharedImage*>(bitmap.CreateImage()));
}

// A 20 x 20 button at the host's origin, in a 60 x 60 root.
class ImageActionButtonTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Clears injected input before the window exists, so a button or key left down elsewhere
    // cannot reach this test.
    ResetInput();
    // All five states get the same image, so the size does not depend on the state;
    // FitSizeToImages then makes the button 20 x 20 and therefore has to follow this loop.
    for (int state = 0; state < 5; ++state)
      m_button->GetImageGraphics().SetNormalImage(state, *m_image);
    m_button->GetImageGraphics().FitSizeToImages();
    m_root->AddChild(m_button, true);
    m_adapter.SetSize(Core::C2DPoint(60, 60));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    Pump();
  }
  void TearDown() override { ResetInput(); }

  static void MoveTo(int x, int y)
  {
    // Input is only queued by the injection; Pump has it handled before the test looks at the
    // result.
    InjectMouseMove(kHostX + x, kHostY + y);
    Pump();
  }
  static void Left(bool down)
  {
    InjectMouseButton(Win32StandIn::EMouseButton::left, down);
    Pump();
  }
  // A full press and release, pumped separately so that the widget sees the key go down before it
  // comes up.
  static void Key(int key)
  {
    InjectKey(key, true);
    Pump();
    InjectKey(key, false);
    Pump();
  }
  PushableWidget::EStateValue State() const { return m_button->GetPushedState().GetValue(); }

  CCountRuns m_runs;
  // Points at m_runs and is used by the button's constructor, so it stands after the first and
  // before the second.
  CAction m_action{&m_runs, false};
  std::unique_ptr<Graphics::ISharedImage> m_image = Solid(20);
  CHostWindow m_host;
  CGUIImageActionButton* m_button = new CGUIImageActionButton(m_action);
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 60, 60);
  // Declared last and so destroyed first, while the host, the image and the action still exist.
  CLightWidgetAdapter m_adapter{m_root, true};
};

// The press only changes the state; the command waits for the release. The pointer is still over
// the button afterwards, hence eMouseOver.
TEST_F(ImageActionButtonTest, AClickRunsTheActionOnceAfterTheRelease)
{
  EXPECT_EQ(m_button->GetSize(), Core::C2DPoint(20, 20));
  MoveTo(10, 10);
  Left(true);
  EXPECT_EQ(State(), PushableWidget::ePushed);
  EXPECT_EQ(m_runs.runs, 0);
  Left(false);
  EXPECT_EQ(m_runs.runs, 1);
  EXPECT_EQ(State(), PushableWidget::eMouseOver);
}

TEST_F(ImageActionButtonTest, ReleasingOutsideRunsNothing)
{
  MoveTo(10, 10);
  Left(true);
  // Outside the 20 x 20 button but still inside the 60 x 60 root.
  MoveTo(40, 40);
  EXPECT_NE(State(), PushableWidget::ePushed);
  Left(false);
  EXPECT_EQ(m_runs.runs, 0);
}

// Leaving with the mouse held does not end the press: on return the button is pushed again, and
// the whole gesture counts as one click.
TEST_F(ImageActionButtonTest, ComingBackWhileHeldPushesAgainAndRunsOnce)
{
  MoveTo(10, 10);
  Left(true);
  MoveTo(40, 40);
  MoveTo(10, 10);
  EXPECT_EQ(State(), PushableWidget::ePushed);
  Left(false);
  EXPECT_EQ(m_runs.runs, 1);
}

// Windows may report the second press as a double click message instead of a button down; it has
// to count as a press all the same.
TEST_F(ImageActionButtonTest, ADoubleClickRunsTheActionTwice)
{
  MoveTo(10, 10);
  Left(true);
  Left(false);
  Left(true);
  Left(false);
  EXPECT_EQ(m_runs.runs, 2);
  EXPECT_NE(State(), PushableWidget::ePushed);
}

TEST_F(ImageActionButtonTest, EnterRunsTheActionAndOtherKeysPassOn)
{
  MoveTo(10, 10);
  Left(true); // takes the focus
  Left(false);
  ASSERT_TRUE(m_button->HasFocus());
  ASSERT_EQ(m_runs.runs, 1);
  // Press and release are injected separately here to see the pushed state in between.
  InjectKey(VK_RETURN, true);
  Pump();
  EXPECT_EQ(State(), PushableWidget::ePushed);
  InjectKey(VK_RETURN, false);
  Pump();
  // The first run came from the click that took the focus, so Enter adds exactly one.
  EXPECT_EQ(m_runs.runs, 2);
  Key(VK_SPACE);
  EXPECT_EQ(m_runs.runs, 2);
  EXPECT_NE(State(), PushableWidget::ePushed);
}

// The button mirrors its action's enabled state and must follow the new action once it is swapped.
TEST_F(ImageActionButtonTest, FollowsTheActionsEnabledStateAcrossActions)
{
  m_action.Enable(false);
  EXPECT_FALSE(m_button->IsEnabled());
  EXPECT_EQ(m_button->GetImageGraphics().GetShownState(), PushableWidget::eDisabled);
  MoveTo(10, 10);
  Left(true);
  Left(false);
  EXPECT_EQ(m_runs.runs, 0);
  m_action.Enable(true);
  EXPECT_TRUE(m_button->IsEnabled());

  // Declared before the action that points at it, so it outlives that action.
  CCountRuns otherRuns;
  CAction other{&otherRuns, false};
  other.Enable(false);
  m_button->SetAction(other);
  EXPECT_FALSE(m_button->IsEnabled());
  m_action.Enable(false);
  m_action.Enable(true); // the old action no longer drives the button
  EXPECT_FALSE(m_button->IsEnabled());
  other.Enable(true);
  EXPECT_TRUE(m_button->IsEnabled());
  m_button->SetAction(m_action); // leave it on the fixture's action, which outlives it
}

// The command deletes the very button that triggered it, so no code of the button may still be
// using its members when the command runs.
TEST_F(ImageActionButtonTest, AnActionThatDeletesTheButtonRunsAfterTheHandler)
{
  struct CDeleteButton : Zentu::Core::ICommand
  {
    void Execute() override
    {
      // The button is taken out of the root before it is deleted, so the root keeps no pointer to
      // it.
      if (root->RemoveChild(button))
        delete button;
      ++runs;
    }
    CColorLight* root = nullptr;
    CGUIImageActionButton* button = nullptr;
    // Kept in the command, not in the button, so it can still be read after the button is gone.
    int runs = 0;
  } deleter;
  deleter.root = m_root;
  deleter.button = m_button;
  CAction action{&deleter, false};
  m_button->SetAction(action);
  MoveTo(10, 10);
  Left(true);
  Left(false);
  EXPECT_EQ(deleter.runs, 1);
}

} // namespace
