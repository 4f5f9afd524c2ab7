/*
 * Checks edit boxes, images and action buttons by loading them into a real window and looking at
 * the widgets they became. Elements that need actions go through LoadWithActions, which puts two
 * counting commands into the model before the skin is read; the counters then show which action a
 * click ran. The other tests compare sizes, texts and published values with those of the bound
 * objects.
 */
#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"
#include "Zentu/DataModel/GUIWidgets/InvisibleActionButton.h"
#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/GUI/SimpleLightWidgets.h"

#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;
namespace Widgets = Zentu::DataModel::GUIWidgets;

namespace {

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

class EditElements : public ZentuTest::CSkinElementTest
{
protected:
  // Written before any skin is loaded, so each test can name it. Its 20 by 10 pixels are the sizes
  // expected of the image and the image button below.
  EditElements() { m_folder.Write("picture.bmp", ZentuTest::SolidBMP(20, 10, 0x3366CC)); }

  // The skin of body with two actions, "first" and "second", that count their runs.
  std::string LoadWithActions(const std::string& body)
  {
    // The order matters: unloading empties the model, so actions added before it would be lost,
    // and the skin's elements look their actions up by name while Load runs.
    Unload();
    m_window.GetSkinModel().AddAction("first", new DataModel::Objects::CAction(&m_first, false), 1);
    m_window.GetSkinModel().AddAction("second", new DataModel::Objects::CAction(&m_second, false), 1);
    return Load(body);
  }

  CCounter m_first;
  CCounter m_second;
};

TEST_F(EditElements, EveryElementLoadsWithoutErrorOverItsBoundObject)
{
  const char* const elements[] = {
      R"(<TEXT_EDIT_BOX string_id="label" background_color="#102030" change_on_type="true"/>)",
      R"(<PARAM_TEXT_EDIT_BOX param_id="gain" value_format=".1" show_edges="false"/>)",
      R"(<IMAGE image="picture.bmp"/>)",
      R"(<IMAGE_ACTION_BUTTON id="go" action="first" image="picture.bmp"/>)",
      R"(<INVISIBLE_ACTION_BUTTON action_id="second" width="20" height="20"/>)",
  };
  for (const char* element : elements)
    EXPECT_EQ("", LoadWithActions(element)) << element;
}

TEST_F(EditElements, AMissingBindingIsReportedAtTheLinkStep)
{
  // The first two elements name no object and the third names an action that the model does not
  // hold. Each must produce a report.
  for (const char* element :
       {"<TEXT_EDIT_BOX/>", "<INVISIBLE_ACTION_BUTTON/>", "<IMAGE_ACTION_BUTTON action=\"none\"/>"})
    EXPECT_NE("", LoadWithActions(element)) << element;
}

TEST_F(EditElements, EditBoxesAreNativeWindowsOfTheirOwnSizeShowingTheirObjects)
{
  ASSERT_EQ("", Load(R"(<COLUMN><TEXT_EDIT_BOX string_id="label"/>
                        <PARAM_TEXT_EDIT_BOX param_id="gain" value_format=".1" content="{value}" width="60"/></COLUMN>)"));
  auto* text = FindNative<Widgets::CGUISysStringEditBox>();
  auto* param = FindNative<Widgets::CGUISysParamTextEditBox>();
  ASSERT_TRUE(text != nullptr && param != nullptr);
  ASSERT_NE(nullptr, text->GetHandle());
  // 100 by 20 is the size without attributes. Giving only a width, as the second box does, changes
  // the width to 60 and keeps the height of 20.
  EXPECT_EQ(Core::C2DPoint(100, 20), text->GetSize());
  EXPECT_EQ(Core::C2DPoint(60, 20), param->GetSize());
  EXPECT_STREQ("Hello", text->GetText());
  // The ".1" format shows one decimal, so 2.5 reads "2.5" and 4 later reads "4.0", not "4".
  EXPECT_STREQ("2.5", param->GetText());
  Label().SetValue("Bye");
  Gain().SetValue(4.0f);
  EXPECT_STREQ("Bye", text->GetText());
  EXPECT_STREQ("4.0", param->GetText());
  // Typed text reaches the string.
  text->GetTextObject().SetValue("Typed");
  EXPECT_STREQ("Typed", Label().GetValue());
}

TEST_F(EditElements, AnActionButtonRunsTheActionNamedByActionBeforeActionId)
{
  ASSERT_EQ("",
            LoadWithActions(R"(<INVISIBLE_ACTION_BUTTON action="first" action_id="second" width="40" height="30"/>)"));
  auto* button = Find<Widgets::CGUIInvisibleActionButton>();
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(Core::C2DPoint(40, 30), button->GetSize());
  // The root centres the button.
  POINT corner{static_cast<LONG>(button->GetPosition().x), static_cast<LONG>(button->GetPosition().y)};
  // Injected mouse positions are in screen coordinates, while the button's position is relative to
  // the host's client area. Adding 10 to each then lands inside the 40 by 30 button.
  ClientToScreen(m_host, &corner);
  Win32StandIn::InjectMouseMove(corner.x + 10, corner.y + 10);
  ZentuTest::PumpMessages();
  // Messages are pumped after the press and again after the release, so the button handles them as
  // two separate steps of one click.
  for (bool down : {true, false})
  {
    Win32StandIn::InjectMouseButton(Win32StandIn::EMouseButton::left, down);
    ZentuTest::PumpMessages();
  }
  EXPECT_EQ(1, m_first.count);
  EXPECT_EQ(0, m_second.count);
}

TEST_F(EditElements, AnImageActionButtonTakesTheSizeOfItsImagesAndPublishesItsPushedState)
{
  // The link from "go.pushed" is what makes the skin use that identifier. Its sink has the same 0
  // to 2 range as the published state, so the two values can be compared directly.
  ASSERT_EQ("", LoadWithActions(R"(<IMAGE_ACTION_BUTTON id="go" action="first" image="picture.bmp"/>
    <MODEL><PARAM id="seen" min="0" max="2"/><PARAM_LINK from="go.pushed" to="seen"/></MODEL>)"));
  auto* button = Find<Widgets::CGUIImageActionButton>();
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(Core::C2DPoint(20, 10), button->GetSize());
  const IConstCaptureParam* pushed = GetConstParam("go.pushed", Objects());
  ASSERT_NE(nullptr, pushed);
  EXPECT_EQ(2.0f, pushed->GetInfo().GetMax());
  EXPECT_FLOAT_EQ(pushed->GetValue(), GetParam("seen", Objects())->GetValue());
}

TEST_F(EditElements, AnImageIsSizedByItsPictureUnlessTiledOrGivenASize)
{
  struct Case
  {
    const char* attributes;
    int mode;
    // A negative width means that the width is not checked, as for the tiled picture, where the
    // layout decides it.
    Core::C2DPoint size;
  };
  // When stretch and repeat are both set, stretch wins. A single given dimension replaces just
  // that one: width 10 on the 20 by 10 picture gives 10 by 10.
  const Case cases[] = {
      {R"(image="picture.bmp")", Graphics::CImageGraphics::kNormal, {20, 10}},
      {R"(image="picture.bmp" width="10")", Graphics::CImageGraphics::kNormal, {10, 10}},
      {R"(image="picture.bmp" stretch="true")", Graphics::CImageGraphics::kStretch, {20, 10}},
      {R"(image="picture.bmp" stretch="true" repeat="true" width="50" height="30")",
       Graphics::CImageGraphics::kStretch,
       {50, 30}},
      // A tiled picture leaves its size to the layout.
      {R"(image="picture.bmp" repeat="true" height="10")", Graphics::CImageGraphics::kRepeat, {-1, 10}},
      // A missing file leaves an empty picture sized by the element alone.
      {R"(image="absent.bmp" width="7" height="8")", Graphics::CImageGraphics::kNormal, {7, 8}},
  };
  for (const Case& c : cases)
  {
    ASSERT_EQ("", Reload(std::string("<IMAGE ") + c.attributes + "/>")) << c.attributes;
    auto* image = Find<GUI::LightWidgets::CBitmapLightWidget>();
    ASSERT_NE(nullptr, image) << c.attributes;
    EXPECT_EQ(c.mode, image->GetDrawer().GetMode()) << c.attributes;
    if (c.size.x >= 0)
    {
      EXPECT_EQ(c.size.x, image->GetSize().x) << c.attributes;
    }
    EXPECT_EQ(c.size.y, image->GetSize().y) << c.attributes;
  }
}

} // namespace
