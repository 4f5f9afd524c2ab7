// Skins with push buttons, toggle switches and menu buttons: they load without a message, and
// clicking each widget (injected mouse, menus answered from the stand-in's queue) moves the
// parameter it names.

#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Menu.h"
#include "SkinEngine/SkinTestFiles.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

// With the host away from the screen's corner, screen and window coordinates differ, so mixing
// them up would make the clicks miss.
constexpr int kHostX = 50;
constexpr int kHostY = 40;

// A picture of size x (size x frames), one colour.
std::string Picture(int size, int frames, uint32_t color)
{
  // The frames are stacked downwards: size 20 with 4 frames gives a picture 20 wide and 80 high.
  return ZentuTest::SolidBMP(size, size * frames, color);
}

class ButtonElements : public ::testing::Test
{
protected:
  ButtonElements() : m_host(ZentuTest::CreateTestHost(kHostX, kHostY, 300, 100))
  {
    Win32StandIn::ResetInput();
    Win32StandIn::TakeMessageBoxes();
    Win32StandIn::TakeMenuRecords();
    m_folder.Write("button.bmp", Picture(20, 4, 0x3060C0));
    m_folder.Write("switch.bmp", Picture(20, 1, 0x20A020));
    // No skin below names this file: the switch finds it from the name of its plain image,
    // "switch.bmp".
    m_folder.Write("switch_pushed.bmp", Picture(20, 1, 0xA02020));
    m_folder.Write("menu.bmp", Picture(20, 1, 0xC0C020));
  }
  ~ButtonElements() override
  {
    // m_window is a member and would otherwise be destroyed after this body, when its host is
    // already gone.
    m_window.Destroy();
    DestroyWindow(m_host);
    Win32StandIn::ResetInput();
  }

  // Loads a skin of the given model and widgets in a row; true with no message at all. The
  // messages shown are kept in m_boxes.
  // after: a second MODEL section, after the widgets, for links to their properties.
  bool Load(const std::string& model, const std::string& widgets, const std::string& after = "")
  {
    m_folder.Write("skin.xml", "<SKIN width=\"300\" height=\"100\" background_color=\"#000000\"><MODEL>" + model +
                                   "</MODEL><ROW>" + widgets + "</ROW><MODEL>" + after + "</MODEL></SKIN>");
    const bool loaded = m_window.Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str());
    UpdateWindow(m_host);
    ZentuTest::PumpMessages();
    // Taken after the first paint, so that a message raised while painting counts against the load
    // as well.
    m_boxes = Win32StandIn::TakeMessageBoxes();
    return loaded && m_boxes.empty();
  }

  ICaptureParam& Param(const char* id)
  {
    ICaptureParam* param = GetParam(id, m_window.GetSkinUI().GetModel().GetObjects());
    EXPECT_NE(param, nullptr) << id;
    return *param;
  }
  float Value(const char* id) { return Param(id).GetValue(); }

  // The i-th widget of the skin, in element order.
  GUI::ILightWidget& Widget(std::size_t i)
  {
    // Goes through the concrete class to reach the widget list; a reference cast throws if the
    // object is of another type.
    const auto& widgets = dynamic_cast<CGUISkinData&>(m_window.GetSkinUI()).GetLightWidgets();
    EXPECT_LT(i, widgets.size());
    // at() throws for a bad index, which ends the test after the message above.
    return *widgets.at(i);
  }
  // Moves the mouse over the middle of the i-th widget (a little off on every call, so that
  // two clicks never make a double click).
  void Over(std::size_t i)
  {
    GUI::ILightWidget& widget = Widget(i);
    const Core::C2DPoint at = GUI::LightWidgetPointToScreen(Core::C2DPoint(0, 0), widget);
    const Core::C2DPoint size = widget.GetSize();
    // The offset runs through 3, 6, 0 and round again. In a widget 20 wide the pointer lands at x
    // = 9, 12 or 6, so it moves each time but stays inside.
    m_jitter = (m_jitter + 3) % 9;
    Win32StandIn::InjectMouseMove(at.x + size.x / 2 - 4 + m_jitter, at.y + size.y / 2);
    ZentuTest::PumpMessages();
  }
  // Pumps right after the injection, so the widget has handled the press or release before the
  // caller looks at a value.
  static void Left(bool down)
  {
    Win32StandIn::InjectMouseButton(Win32StandIn::EMouseButton::left, down);
    ZentuTest::PumpMessages();
  }
  void ClickOn(std::size_t i)
  {
    Over(i);
    Left(true);
    Left(false);
    ZentuTest::PumpMessages();
  }

  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
  CGUISkinWindow m_window;
  int m_jitter = 0;
  std::vector<Win32StandIn::CMessageBoxRecord> m_boxes;
};

// The ranges decide the expected steps: step has four integer values to match four images, touch
// has no type and runs to 10, and mode carries a unit that shows up in the menu's texts.
const char* const kModel = R"(<PARAM id="step" type="integer" min="0" max="3" default="0"/>
<PARAM id="cycle" type="integer" min="0" max="2" default="0"/>
<PARAM id="hold" type="boolean" default="0"/>
<PARAM id="touch" min="0" max="10" default="0"/>
<PARAM id="mode" type="integer" min="0" max="2" default="0" unit="x"/>
<PARAM id="view" type="integer" min="0" max="3" default="0"/>)";

TEST_F(ButtonElements, EachWidgetLoadsAndClickingItMovesItsParameter)
{
  ASSERT_TRUE(Load(kModel, R"(
<IMAGE_PARAM_BUTTON id="stepper" param_id="step" image="button.bmp" images_count="4"/>
<INVISIBLE_PARAM_BUTTON param_id="cycle" width="20" height="20"/>
<IMAGE_PARAM_TOGGLE_SWITCH param_id="hold" image="switch.bmp"/>
<INVISIBLE_PARAM_TOGGLE_SWITCH param_id="touch" width="20" height="20"/>
<IMAGE_PARAM_MENU_BUTTON param_id="mode" image="menu.bmp"/>
<INVISIBLE_PARAM_MENU_BUTTON param_id="view" width="20" height="20"/>)"));
  // The picture buttons get 20 x 20 from their image, with 80 / 4 = 20 for the stacked one; the
  // invisible ones get it from their attributes.
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(Widget(i).GetSize(), Core::C2DPoint(20, 20)) << i;

  // Four positions, looping.
  for (float expected : {1.0f, 2.0f, 3.0f, 0.0f})
  {
    // Four positions over 0 to 3 are 1 apart; the fourth click goes from 3 back to 0.
    ClickOn(0);
    EXPECT_FLOAT_EQ(Value("step"), expected);
  }
  // With no images to count, the button steps through the integers of 0 to 2: one click gives 1,
  // not the maximum.
  ClickOn(1);
  EXPECT_FLOAT_EQ(Value("cycle"), 1.0f);

  // The switches hold their top position while pressed, and show the pushed image.
  for (auto [index, id, top] : {std::tuple<std::size_t, const char*, float>{2, "hold", 1.0f}, {3, "touch", 10.0f}})
  {
    Over(index);
    Left(true);
    // The top is the parameter's maximum: 1 for the boolean, 10 for touch.
    EXPECT_FLOAT_EQ(Value(id), top) << id;
    Left(false);
    EXPECT_FLOAT_EQ(Value(id), 0.0f) << id;
  }
  Over(2);
  Left(true);
  // The position within the host matches the captured image, whose origin is the host's corner;
  // adding 10 gives the middle of the 20 x 20 switch.
  const Core::C2DPoint switchAt = Widget(2).GetPositionInHost();
  EXPECT_EQ(Win32StandIn::CaptureWindow(m_host).At(switchAt.x + 10, switchAt.y + 10), 0xA02020u);
  Left(false);
  EXPECT_EQ(Win32StandIn::CaptureWindow(m_host).At(switchAt.x + 10, switchAt.y + 10), 0x20A020u);

  // The menus list the positions with the parameter's texts.
  Win32StandIn::QueueMenuChoice({2});
  ClickOn(4);
  Win32StandIn::QueueMenuChoice({3});
  ClickOn(5);
  const std::vector<Win32StandIn::CMenuRecord> menus = Win32StandIn::TakeMenuRecords();
  ASSERT_EQ(menus.size(), 2u);
  // One item for each integer of the range: three for 0 to 2, and four for 0 to 3.
  ASSERT_EQ(menus[0].items.size(), 3u);
  EXPECT_EQ(menus[0].items[1].text, "1.00 x");
  EXPECT_EQ(menus[1].items.size(), 4u);
  EXPECT_FLOAT_EQ(Value("mode"), 2.0f);
  EXPECT_FLOAT_EQ(Value("view"), 3.0f);
}

TEST_F(ButtonElements, ImagesCountPositionsCountAndLoopDecideTheSteps)
{
  struct Case
  {
    const char* attributes;
    std::vector<float> values; // after each click, from 0
  };
  // Positions lie (max - min) / (count - 1) apart: 3 for two, 1 for four, 1.5 for three, where the
  // integer parameter shows 1.5 as 2. A count of -1 falls back to the number of images. The loop
  // stops for "false" in small letters; "False" leaves it on.
  const Case cases[] = {
      {"", {3.0f, 0.0f, 3.0f}}, // two positions by default
      {R"(images_count="4")", {1.0f, 2.0f, 3.0f, 0.0f}},
      {R"(images_count="4" loop="false")", {1.0f, 2.0f, 3.0f, 3.0f}},
      {R"(images_count="4" loop="False")", {1.0f, 2.0f, 3.0f, 0.0f}},
      {R"(images_count="4" positions_count="3")", {2.0f, 3.0f, 0.0f}}, // positions 0, 1.5 and 3
      {R"(images_count="4" positions_count="-1")", {1.0f, 2.0f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(
        Load(kModel, std::string(R"(<IMAGE_PARAM_BUTTON param_id="step" image="button.bmp" )") + c.attributes + "/>"));
    std::vector<float> values;
    // Clicks as often as there are expected values, and compares the whole list at the end so that
    // a failure shows the full sequence.
    for (std::size_t i = 0; i < c.values.size(); ++i)
    {
      ClickOn(0);
      values.push_back(Value("step"));
    }
    EXPECT_EQ(values, c.values);
    // The parameter is not persistent, so the next case starts from 0 again.
    m_window.Destroy();
  }
}

TEST_F(ButtonElements, MenuButtonsTakeTheValueTextAttributes)
{
  struct Case
  {
    const char* attributes;
    const char* second; // text of the second item
    int warnings;
  };
  // In these formats the digit after the point sets the decimals and a leading plus shows the
  // sign: "+0.3" turns 1 into +1.000. An unusable format gives one decimal, not the two shown when
  // no format is given.
  const Case cases[] = {
      {"", "1.00 x", 0}, // the parameter's own text and its unit
      {R"(content="{value} {unit}" value_format="0.1")", "1.0 x", 0},
      {R"(content="{value}" value_format="abc")", "1.0", 1},
      {R"(content="[{value}]" value_format="+0.3")", "[+1.000]", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    m_folder.Write("skin.xml", std::string("<SKIN width=\"300\" height=\"100\"><MODEL>") + kModel +
                                   "</MODEL><ROW><INVISIBLE_PARAM_MENU_BUTTON param_id=\"mode\" width=\"20\" "
                                   "height=\"20\" " +
                                   c.attributes + "/></ROW></SKIN>");
    // Calls the window directly, since the fixture's Load returns false for any message and the
    // "abc" case must load with a warning.
    ASSERT_TRUE(m_window.Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str()));
    ZentuTest::PumpMessages();
    const std::vector<Win32StandIn::CMessageBoxRecord> boxes = Win32StandIn::TakeMessageBoxes();
    ASSERT_EQ(static_cast<int>(boxes.size()), c.warnings);
    if (c.warnings > 0)
    {
      EXPECT_NE(boxes[0].text.find("'abc' : Invalid value format. Using default."), std::string::npos) << boxes[0].text;
    }
    ClickOn(0);
    const std::vector<Win32StandIn::CMenuRecord> menus = Win32StandIn::TakeMenuRecords();
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].items.size(), 3u);
    // The second item is the value 1, which shows decimals and sign better than the 0 of the
    // first.
    EXPECT_EQ(menus[0].items[1].text, c.second);
    m_window.Destroy();
  }
}

TEST_F(ButtonElements, AnElementWithoutParamIdIsBuiltAndTheLinkStepReportsIt)
{
  // False here can mean no more than that a box appeared; the lines below check which one.
  EXPECT_FALSE(Load(kModel, R"(<INVISIBLE_PARAM_TOGGLE_SWITCH width="20" height="20"/>)"));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(m_boxes[0].text.find("Unknown identifier"), std::string::npos) << m_boxes[0].text;
}

} // namespace

namespace {

struct CCounter : Core::ICommand
{
  void Execute() override { ++count; }
  int count = 0;
};

TEST_F(ButtonElements, ThePushedStateIsPublishedAndEachClickIsOneGestureOfTheSkin)
{
  // The link stands in the second MODEL, after the button whose property it names. Not an
  // assertion that ends the test, so the loop below still prints the text of each box.
  EXPECT_TRUE(Load(kModel, R"(<IMAGE_PARAM_BUTTON id="stepper" param_id="step" image="button.bmp" images_count="4"/>)",
                   R"(<PARAM id="watch" min="0" max="2" default="0"/>
<PARAM_LINK from="stepper.pushed" to="watch"/>)"));
  for (auto& box : m_boxes)
    ADD_FAILURE() << box.text;
  IConstCaptureParam* pushed = GetConstParam("stepper.pushed", m_window.GetSkinUI().GetModel().GetObjects());
  ASSERT_NE(pushed, nullptr);
  // The const lookup above finds the same id, so the null here is about write access and not a
  // missing object.
  EXPECT_EQ(GetParam("stepper.pushed", m_window.GetSkinUI().GetModel().GetObjects()), nullptr) << "read-only";
  // The range goes up to 2, although a press shows as 1 below.
  EXPECT_FLOAT_EQ(pushed->GetInfo().GetMax(), 2.0f);

  CCounter begins;
  CCounter ends;
  m_window.GetSkinUI().GetCaptureEvents().AddListener(begins);
  m_window.GetSkinUI().GetReleaseEvents().AddListener(ends);
  Over(0);
  Left(true);
  // Already 1 while the button is held, so the link passes the change on at once and does not wait
  // for the release.
  EXPECT_FLOAT_EQ(Value("watch"), 1.0f);
  EXPECT_EQ(begins.count, 1);
  // The gesture stays open for as long as the button is down; the release closes it exactly once.
  EXPECT_EQ(ends.count, 0);
  Left(false);
  EXPECT_FLOAT_EQ(Value("watch"), 0.0f);
  EXPECT_EQ(ends.count, 1);
  EXPECT_FLOAT_EQ(Value("step"), 1.0f);
  // The counters are locals while the window belongs to the fixture and outlives them, so they
  // must be taken off its events first.
  m_window.GetSkinUI().GetCaptureEvents().RemoveListener(&begins);
  m_window.GetSkinUI().GetReleaseEvents().RemoveListener(&ends);
}

} // namespace

namespace {

TEST_F(ButtonElements, AClickAreaWithoutASizeHasNoneOfItsOwn)
{
  ASSERT_TRUE(Load(kModel, R"(<INVISIBLE_PARAM_TOGGLE_SWITCH param_id="touch"/>
<INVISIBLE_PARAM_BUTTON param_id="cycle" width="30"/>)"));
  EXPECT_EQ(Widget(0).GetSize(), Core::C2DPoint(0, 0));
  // Width and height fall back separately: the given 30 is kept and the missing height alone
  // becomes 0.
  EXPECT_EQ(Widget(1).GetSize(), Core::C2DPoint(30, 0));
}

} // namespace
