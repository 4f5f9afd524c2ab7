// The invisible action button: a click area that runs its action after the input handler and
// is enabled exactly while its current action is.

#include "ClickTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/InvisibleActionButton.h"
#include "Zentu/DataModel/Objects/Action.h"

using namespace ClickTest;
using Zentu::DataModel::GUIWidgets::CGUIInvisibleActionButton;
using Zentu::DataModel::Objects::CAction;

namespace {

struct CCountRuns : Zentu::Core::ICommand
{
  void Execute() override { ++runs; }
  int runs = 0;
};

class InvisibleActionButton : public ::testing::Test
{
protected:
  InvisibleActionButton()
  {
    m_button->SetSize(Core::C2DPoint(20, 20));
    m_hosted = std::make_unique<CHostedWidget>(m_button);
  }

  // The order of these members matters: the action is built on the counter and the button on the
  // action, and m_hosted, declared last, is destroyed before both.
  CCountRuns m_runs;
  CAction m_action{&m_runs, false};
  CGUIInvisibleActionButton* m_button = new CGUIInvisibleActionButton(m_action);
  std::unique_ptr<CHostedWidget> m_hosted;
};

TEST_F(InvisibleActionButton, AClickRunsTheActionAndNothingIsDrawn)
{
  EXPECT_EQ(m_hosted->PixelAt(5, 5), 0x000000u) << "the root shows through";
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Left(true);
  // The press alone runs nothing; the action waits for the release.
  EXPECT_EQ(m_runs.runs, 0);
  CHostedWidget::Left(false);
  EXPECT_EQ(m_runs.runs, 1);
  EXPECT_EQ(m_hosted->PixelAt(5, 5), 0x000000u);

  // Pressed inside the 20 by 20 button but released at (40, 40), outside it, so the count stays at
  // 1.
  CHostedWidget::MoveTo(15, 15);
  CHostedWidget::Left(true);
  CHostedWidget::MoveTo(40, 40);
  CHostedWidget::Left(false);
  EXPECT_EQ(m_runs.runs, 1) << "released outside";
}

TEST_F(InvisibleActionButton, FollowsTheEnabledStateOfTheActionItPointsTo)
{
  m_action.Enable(false);
  EXPECT_FALSE(m_button->IsEnabled());
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Click();
  EXPECT_EQ(m_runs.runs, 0);
  m_action.Enable(true);
  EXPECT_TRUE(m_button->IsEnabled());

  CCountRuns otherRuns;
  CAction other{&otherRuns, false};
  // Disabled before the switch, while the button is still enabled, so the change seen next can
  // only come from SetAction itself.
  other.Enable(false);
  m_button->SetAction(other);
  EXPECT_FALSE(m_button->IsEnabled()) << "takes the new action's state at once";
  m_action.Enable(false);
  // Ends on enabled, which would switch the button back on if it still listened to the old action.
  m_action.Enable(true);
  EXPECT_FALSE(m_button->IsEnabled()) << "the old action no longer reaches it";
  other.Enable(true);
  EXPECT_TRUE(m_button->IsEnabled());
  CHostedWidget::MoveTo(15, 15);
  CHostedWidget::Click();
  EXPECT_EQ(otherRuns.runs, 1);
  EXPECT_EQ(m_runs.runs, 0);
  // The local action is destroyed at the end of this test while the button lives on in the
  // fixture, so the button is pointed back at the fixture's action first.
  m_button->SetAction(m_action);
}

} // namespace
