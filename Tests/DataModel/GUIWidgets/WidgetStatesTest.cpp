/*
 * Checks how a widget's enabled, pushed, pointer and focus conditions are reduced to a single
 * state value. Each test builds a state object over the fixture's 50 x 50 widget, changes one
 * condition at a time and reads the value after each change. Injected mouse moves count only after
 * a pump, whereas focus, enabling and pushing take effect at once.
 */
#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"

#include <gtest/gtest.h>

using namespace GUITest;
using Zentu::DataModel::GUIWidgets::CInactiveWidgetState;
using Zentu::DataModel::GUIWidgets::CPushableWidgetState;
namespace PushableWidget = Zentu::DataModel::GUIWidgets::PushableWidget;
namespace InactiveWidget = Zentu::DataModel::GUIWidgets::InactiveWidget;

namespace {

class WidgetStatesTest : public ::testing::Test
{
protected:
  WidgetStatesTest()
  {
    Win32StandIn::ResetInput();
    m_adapter.Create(m_host.Widget());
    Pump();
  }
  ~WidgetStatesTest() override { Win32StandIn::ResetInput(); }

  CHostWindow m_host;
  CColorLight* m_widget = new CColorLight(Graphics::CRGBColor(255, 0, 0), 50, 50);
  CLightWidgetAdapter m_adapter{m_widget, true};
};

TEST_F(WidgetStatesTest, PushableStateOrdersDisabledPushedMouseOverFocus)
{
  CPushableWidgetState state(*m_widget);
  EXPECT_EQ(state.GetValue(), PushableWidget::eNormal);
  // Conditions are switched on from the weakest to the strongest and left on, so each new value
  // shows that the latest one outranks those before.
  m_widget->SetFocus(true);
  EXPECT_EQ(state.GetValue(), PushableWidget::eFocus);
  Win32StandIn::InjectMouseMove(100 + 10, 100 + 10);
  Pump();
  EXPECT_EQ(state.GetValue(), PushableWidget::eMouseOver); // over a focused widget
  state.SetPushed(true);
  EXPECT_EQ(state.GetValue(), PushableWidget::ePushed);
  m_widget->Enable(false);
  EXPECT_EQ(state.GetValue(), PushableWidget::eDisabled); // even while pushed
  // The pushed flag survived the disabling and shows again.
  m_widget->Enable(true);
  EXPECT_EQ(state.GetValue(), PushableWidget::ePushed);
}

TEST_F(WidgetStatesTest, InactiveStateFollowsEnableOnly)
{
  CInactiveWidgetState state(*m_widget);
  EXPECT_EQ(state.GetValue(), InactiveWidget::eActive);
  m_widget->SetFocus(true);
  Win32StandIn::InjectMouseMove(100 + 10, 100 + 10);
  Pump();
  EXPECT_EQ(state.GetValue(), InactiveWidget::eActive);
  m_widget->Enable(false);
  EXPECT_EQ(state.GetValue(), InactiveWidget::eInactive);
}

} // namespace
