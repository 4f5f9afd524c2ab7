// Parameter menu buttons (their menus answered from the stand-in's scripted queue) and the
// native drop-down list bound to a parameter, driven by injected mouse and keys.

#include "ClickTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIParamDropDownList.h"
#include "Zentu/DataModel/GUIWidgets/GUISysParamDropDownList.h"

#include "Platform/Win32/User32Menu.h"

using namespace ClickTest;
using namespace ControlsTest;
using Win32StandIn::CMenuItemRecord;
using Win32StandIn::CMenuRecord;
using Win32StandIn::QueueMenuChoice;
using Win32StandIn::TakeMenuRecords;
using Zentu::DataModel::GUIWidgets::CGUIImageParamDropDownList;
using Zentu::DataModel::GUIWidgets::CGUIInvisibleParamDropDownList;
using Zentu::DataModel::GUIWidgets::CGUISysParamDropDownList;

namespace {

std::vector<std::string> Texts(CMenuRecord const& menu)
{
  std::vector<std::string> texts;
  for (CMenuItemRecord const& item : menu.items)
    texts.push_back(item.text);
  return texts;
}

// In the same order as Texts, so equal indices mean the same item.
std::vector<bool> Checks(CMenuRecord const& menu)
{
  std::vector<bool> checks;
  for (CMenuItemRecord const& item : menu.items)
    checks.push_back(item.checked);
  return checks;
}

// An invisible menu button of 20 x 20 over a stepped 0..2 parameter (default 1) at 0.
class MenuButton : public ::testing::Test
{
protected:
  MenuButton()
  {
    // Throws away menus that an earlier test may have left, as tests count the records they get.
    TakeMenuRecords();
    m_param.SetValue(0.0f);
    m_button->SetSize(Core::C2DPoint(20, 20));
    m_hosted = std::make_unique<CHostedWidget>(m_button);
    m_log.Take();
  }
  ~MenuButton() override { TakeMenuRecords(); }

  // Clicks the button with the menu's answer queued (none: the menu is dismissed); the menus
  // shown. A choice is queued only where a menu will take it.
  std::vector<CMenuRecord> ClickWithChoice(std::vector<int> const& path, int x = 5)
  {
    if (!path.empty())
      QueueMenuChoice(path);
    CHostedWidget::MoveTo(x, 5);
    CHostedWidget::Click();
    Pump();
    return TakeMenuRecords();
  }

  CTestParam m_param{ParamTypeStepped, 0.0f, 2.0f, 1.0f, "ms"};
  CParamLog m_log{m_param};
  CGUIInvisibleParamDropDownList* m_button = new CGUIInvisibleParamDropDownList(m_param);
  std::unique_ptr<CHostedWidget> m_hosted;
};

TEST_F(MenuButton, ListsEveryPositionChecksTheCurrentOneAndSetsTheChoice)
{
  m_param.SetValue(1.0f);
  m_log.Take();
  std::vector<CMenuRecord> const menus = ClickWithChoice({2});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(Texts(menus[0]), (std::vector<std::string>{"0 ms", "1 ms", "2 ms"}));
  EXPECT_EQ(Checks(menus[0]), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(menus[0].owner, m_button->GetHostWidget()->GetHandle());
  // At the button's top-right corner, on the screen.
  EXPECT_EQ(menus[0].point.x, CHostedWidget::kHostX + CHostedWidget::kX + 20);
  EXPECT_EQ(menus[0].point.y, CHostedWidget::kHostY + CHostedWidget::kY);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=2", "release"}));
}

TEST_F(MenuButton, TheConfigurationDecidesTheItemsAndTheButtonsTextSettingsTheirTexts)
{
  m_param.GetInfo().SetMax(10.0f);
  // Two positions over 0..10 are just the ends, 0 and 10; the format then gives them one decimal.
  m_button->GetControl().SetPositionsCount(2);
  m_button->GetDropDownAction().GetTextViewer().GetConverter().SetTemplate("{value} {unit}");
  m_button->GetDropDownAction().GetTextViewer().GetConverter().SetFormat("%.1f");
  std::vector<CMenuRecord> const menus = ClickWithChoice({});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(Texts(menus[0]), (std::vector<std::string>{"0.0 ms", "10.0 ms"}));
  EXPECT_EQ(m_log.Take(), (Log{"capture", "release"})) << "a dismissed menu changes nothing";
}

TEST_F(MenuButton, ASinglePositionGivesOneItemThatSetsTheMinimum)
{
  // The value lies off the only position, yet that item is checked as the current one, and
  // choosing it moves the value to the minimum, 0.
  m_param.SetValue(2.0f);
  m_button->GetControl().SetPositionsCount(1);
  m_log.Take();
  std::vector<CMenuRecord> const menus = ClickWithChoice({0});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(Texts(menus[0]), (std::vector<std::string>{"0 ms"}));
  EXPECT_EQ(Checks(menus[0]), (std::vector<bool>{true}));
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=0", "release"}));
}

TEST_F(MenuButton, AContinuousParameterOpensNoMenu)
{
  m_param.GetInfo().SetType(ParamTypeContinuous);
  m_button->GetControl().SetPositionsCount(-1);
  EXPECT_TRUE(ClickWithChoice({}).empty());
  // Without a menu there isn't even an empty gesture, unlike the dismissed menu, which logs
  // "capture" and "release".
  EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(MenuButton, RightClickRestoresTheDefaultAsOneGestureAndDWithoutOne)
{
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Right(true);
  CHostedWidget::Right(false);
  // The value starts at 0 and the default is 1, so the entry shows a restore.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=1", "release"}));
  EXPECT_TRUE(TakeMenuRecords().empty());

  ClickWithChoice({}); // takes the focus
  m_param.SetValue(2.0f);
  // Also drops the empty gesture of the dismissed menu that was opened for the focus.
  m_log.Take();
  // Shift makes no difference to this button: both rounds restore the default.
  for (bool shift : {false, true})
  {
    CHostedWidget::KeyState(VK_SHIFT, shift);
    CHostedWidget::Key('D');
    EXPECT_EQ(m_log.Take(), (Log{"=1"})) << shift;
    m_param.SetValue(2.0f);
    m_log.Take();
  }
  CHostedWidget::KeyState(VK_SHIFT, false);
}

TEST_F(MenuButton, AChoiceThatTakesTheButtonAwayEndsCleanly)
{
  // A listener of the parameter rebuilds the widgets: the button is gone when the choice lands.
  struct CRemoveButton : Core::ICommand
  {
    void Execute() override
    {
      // The button leaves its parent before it is deleted, so the parent keeps no pointer to it.
      // Clearing the pointer afterwards makes a further notification do nothing.
      if (button != nullptr && button->GetParent()->RemoveChild(button))
        delete button;
      button = nullptr;
    }
    CGUIInvisibleParamDropDownList* button = nullptr;
  } remove;
  remove.button = m_button;
  m_param.GetValueChangedEvents().AddListener(remove);
  // The listener runs while the choice is being set, so the button is deleted in the middle of its
  // own action. After the value is set, that action must not touch the button any more; nor may
  // the test use m_button from here on.
  ClickWithChoice({2});
  // The listener is a local object and the parameter belongs to the fixture, so it has to be
  // removed before the test ends.
  m_param.GetValueChangedEvents().RemoveListener(&remove);
  EXPECT_EQ(remove.button, nullptr);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 2.0f);
}

TEST(ImageMenuButton, ShowsItsImagesAndOpensTheMenu)
{
  TakeMenuRecords();
  CTestParam param(ParamTypeStepped, 0.0f, 3.0f, 0.0f);
  auto* button = new CGUIImageParamDropDownList(param);
  std::unique_ptr<Graphics::ISharedImage> const image = Strip(20, {0x0000FF});
  for (int state = 0; state < 5; ++state)
    button->GetImageGraphics().SetNormalImage(state, *image);
  button->GetImageGraphics().FitSizeToImages();
  CHostedWidget hosted(button);
  EXPECT_EQ(hosted.PixelAt(10, 10), 0x0000FFu);
  // The fourth of the items 0..3, so the value becomes 3.
  QueueMenuChoice({3});
  CHostedWidget::MoveTo(10, 10);
  CHostedWidget::Click();
  Pump();
  std::vector<CMenuRecord> const menus = TakeMenuRecords();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].items.size(), 4u);
  EXPECT_FLOAT_EQ(param.GetValue(), 3.0f);
}

// A native list of three items over a stepped 0..2 parameter.
class SysParamDropDownList : public ::testing::Test
{
protected:
  SysParamDropDownList()
  {
    Win32StandIn::ResetInput();
    CreateIn(m_panel, m_host.Widget(), 0, 0, 200, 150);
    m_list.SetSize(Core::C2DPoint(100, 20));
    m_list.SetPosition(Core::C2DPoint(10, 10));
    EXPECT_TRUE(m_list.Create(static_cast<IWidget&>(m_panel)));
    Pump();
  }
  ~SysParamDropDownList() override { Win32StandIn::ResetInput(); }

  void ClickAt(int x, int y)
  {
    // Coordinates are relative to the list's closed box, 20 pixels high; a larger y reaches the
    // items that open below it.
    Core::C2DPoint const at = m_list.GetScreenPosition();
    Win32StandIn::InjectMouseMove(at.x + x, at.y + y);
    Win32StandIn::InjectClick(Win32StandIn::EMouseButton::left);
    Pump();
  }

  CTestParam m_param{ParamTypeStepped, 0.0f, 2.0f, 0.0f};
  CParamLog m_log{m_param};
  CHostWindow m_host;
  CColorWidget m_panel{Graphics::CRGBColor(255, 255, 255)};
  // A plain member after its panel and host, so the native list is destroyed before the windows it
  // lies in.
  CGUISysParamDropDownList m_list{m_param};
};

TEST_F(SysParamDropDownList, TheSelectionFollowsTheParameterAndAChoiceIsOneGesture)
{
  for (char const* text : {"Flow", "Loop", "Trigger"})
    m_list.AddString(text);
  m_param.SetValue(1.0f);
  EXPECT_EQ(m_list.GetSelection(), 1);
  m_list.GetControl().SetParamInfo(m_param.GetInfo());
  // Five positions over 0..2 lie 0.5 apart, so 1.5 is kept. With three it would not be a position.
  m_list.GetControl().SetPositionsCount(5); // 0.75 is then a position of its own
  m_param.SetValue(1.5f);
  EXPECT_EQ(m_list.GetSelection(), 2) << "0.75 x 2 + 0.5 truncates to 2";
  m_list.GetControl().SetPositionsCount(3);
  m_param.SetValue(0.0f);
  m_log.Take();

  ClickAt(50, 10);
  // Below the box of 20, past two items and 2 pixels into the third, which has index 2.
  ClickAt(50, 20 + Win32StandIn::kComboItemHeight * 2 + 2);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=2", "release"}));
  EXPECT_EQ(m_list.GetSelection(), 2);

  ClickAt(50, 10);
  Win32StandIn::InjectKey(VK_UP, true);
  Win32StandIn::InjectKey(VK_UP, false);
  Win32StandIn::InjectKey(VK_ESCAPE, true);
  Win32StandIn::InjectKey(VK_ESCAPE, false);
  Pump();
  // The up key in the open list selects item 1 at once, as a gesture of its own. Escape puts back
  // the selection from before the list was opened, which is a second gesture.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=1", "release", "capture", "=2", "release"}));
  EXPECT_FALSE(m_param.IsCaptured());
}

TEST_F(SysParamDropDownList, AListOfOneItemSetsPositionZero)
{
  m_param.SetValue(2.0f); // before the item, so that nothing is selected yet
  m_list.AddString("Only");
  m_log.Take();
  ClickAt(50, 10);
  ClickAt(50, 20 + 2);
  // For one item, index / (items - 1) would be 0 / 0; the choice has to give position 0, and so
  // the minimum.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=0", "release"}));
}

} // namespace
