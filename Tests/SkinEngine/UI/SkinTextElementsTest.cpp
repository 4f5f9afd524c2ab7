/*
 * Loads skins with text, ruler, group box and tooltip elements and checks the widgets that come
 * out of them. A test hands a piece of skin to Load or Reload, which return the load's messages
 * with "" for none, and then picks the built widget by its type with Find or FindNative. The bound
 * objects come from the shared fixture: the string "label", which starts as "Hello", the parameter
 * "gain", which starts at 2.5, and the curve "ramp". Changes then go through either side, by
 * writing the object and reading the widget or by working the widget and reading the object.
 */
#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveRulers.h"
#include "Zentu/DataModel/GUIWidgets/GUIRuler.h"
#include "Zentu/DataModel/GUIWidgets/GUIStringEditableViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/ImageGroupBox.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/GUI/Tooltip.h"

#include "Platform/Win32/Tooltips.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;
namespace Widgets = Zentu::DataModel::GUIWidgets;

namespace {

using TextElements = ZentuTest::CSkinElementTest;

// Only the load is checked here, with each element reduced to a few attributes. The tests below
// look at what the elements build.
TEST_F(TextElements, EveryElementLoadsWithoutErrorOverItsBoundObject)
{
  const char* const elements[] = {
      R"(<TEXT value="Level"/>)",
      R"(<TEXT string_id="label"/>)",
      R"(<TEXT_FIELD string_id="label" width="80"/>)",
      R"(<PARAM_TEXT param_id="gain" value_format=".1" width="60"/>)",
      R"(<PARAM_TEXT_CONTROL param_id="gain" text_color_hover="#FF0000" pixel_range="100"/>)",
      R"(<RULER param_info_id="gain.info" orientation="vertical" height="80"/>)",
      R"(<CURVE_XSCALE curve_id="ramp" width="100" height="20"/>)",
      R"(<CURVE_YSCALE curve_id="ramp" width="30" height="80"/>)",
      R"(<IMAGE_GROUP_BOX width="50" height="40"/>)",
      R"(<TEXT value="tip"><TOOLTIP text="Press" tip_style="balloon" font_size="14"/></TEXT>)",
      R"(<TEXT value="tip"><TOOLTIP string_id="label"/></TEXT>)",
      R"(<TEXT value="tip"><PARAM_TOOLTIP param_id="gain" show_on_click="true"/></TEXT>)",
  };
  // Each element is a skin of its own, so a failure names the one element that caused it.
  for (const char* element : elements)
    EXPECT_EQ("", Reload(element)) << element;
}

// The report must contain the identifier itself; the rest of its wording is left open.
TEST_F(TextElements, AnUnknownIdentifierFailsTheLoadNamingIt)
{
  const std::string report = Load(R"(<PARAM_TEXT param_id="nothere"/>)");
  EXPECT_NE(std::string::npos, report.find("nothere")) << report;
}

TEST_F(TextElements, ATextOfAutomaticWidthIsOneLineAndAGivenWidthWrapsIt)
{
  const char* kText = "one two three four five six";
  // Word breaking is switched on here too, but without a width there is nothing to break against,
  // so the text stays on one line.
  ASSERT_EQ("", Reload(std::string("<TEXT value=\"") + kText + "\" word_break=\"true\"/>"));
  auto* single = Find<GUI::LightWidgets::CTextLightWidget>();
  ASSERT_NE(nullptr, single);
  // The size is copied because the second Reload replaces the skin that this widget belongs to.
  const Core::C2DPoint line = single->GetSize();
  EXPECT_EQ(line.x, single->GetDrawer().Measure(0).x); // one line, as wide as the text

  ASSERT_EQ("",
            Reload(std::string("<TEXT value=\"") + kText + "\" multiline=\"true\" word_break=\"true\" width=\"60\"/>"));
  auto* wrapped = Find<GUI::LightWidgets::CTextLightWidget>();
  ASSERT_NE(nullptr, wrapped);
  EXPECT_EQ(60, wrapped->GetSize().x);
  // More than twice the height of the single line means that the text was broken into more than
  // two lines.
  EXPECT_GT(wrapped->GetSize().y, 2 * line.y);
}

TEST_F(TextElements, TextsFollowTheirBoundObjects)
{
  // Both parameter texts show the same value with a different number of decimals: after gain is
  // set to 7.5, the format ".1" gives "7.5" and ".2" gives "7.50".
  ASSERT_EQ("",
            Load(R"(<COLUMN><TEXT string_id="label"/><PARAM_TEXT param_id="gain" value_format=".1" content="{value}"/>
                        <PARAM_TEXT_CONTROL param_id="gain" value_format=".2" content="{value}"/></COLUMN>)"));
  auto* string = Find<Widgets::CGUIStringViewer>();
  auto* text = Find<Widgets::CGUIParamTextWidget>();
  auto* control = Find<Widgets::CGUIParamTextControl>();
  ASSERT_TRUE(string != nullptr && text != nullptr && control != nullptr);
  EXPECT_STREQ("Hello", string->GetStringViewer().GetValue());
  EXPECT_STREQ("2.5", text->GetTextViewer().GetValue());
  // The objects are written directly and the texts are read back at once, so the viewers must
  // follow without another load.
  Label().SetValue("Bye");
  Gain().SetValue(7.5f);
  EXPECT_STREQ("Bye", string->GetStringViewer().GetValue());
  EXPECT_STREQ("7.5", text->GetTextViewer().GetValue());
  EXPECT_STREQ("7.50", control->GetTextViewer().GetValue());
  // The control writes to the parameter.
  control->GetControl().SetPosition(1.0f);
  // Position 1 is the end of the control's range, which for gain is 10.
  EXPECT_FLOAT_EQ(10.0f, Gain().GetValue());
}

TEST_F(TextElements, ATextFieldEditsItsStringInAWindowAndARightClickRestoresTheDefault)
{
  ASSERT_EQ("", Load(R"(<TEXT_FIELD string_id="label" width="80" height="20"/>)"));
  auto* field = Find<Widgets::CGUIStringEditableViewer>();
  ASSERT_NE(nullptr, field);
  // A click is a move, a press and a release, with the messages pumped after each, so the field
  // sees the pointer arrive before the button goes down. The point lies 5 pixels inside the
  // field's corner.
  const auto click = [&](Win32StandIn::EMouseButton button) {
    POINT point{static_cast<LONG>(field->GetPosition().x) + 5, static_cast<LONG>(field->GetPosition().y) + 5};
    // The field's position counts from the host's client area while injected input takes screen
    // points, hence the conversion.
    ClientToScreen(m_host, &point);
    Win32StandIn::InjectMouseMove(point.x, point.y);
    ZentuTest::PumpMessages();
    for (bool down : {true, false})
    {
      Win32StandIn::InjectMouseButton(button, down);
      ZentuTest::PumpMessages();
    }
  };
  // The dialog is made by the click, so the field can only be asked for it afterwards.
  click(Win32StandIn::EMouseButton::left);
  Widgets::CGUISysStringFineEditDialog* dialog = field->GetMouseEvents().GetDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->IsCreated());
  // The capture lasts from the opening of the edit to its end, and is checked again after the
  // Return key.
  EXPECT_TRUE(m_window.GetSkinUI().IsCaptured()) << "the edit is one gesture";
  Widgets::CGUISysStringEditBox& box = dialog->GetEditBox();
  box.SetText("Typed");
  // Injected keys go to the window with the focus, so the edit box needs it before Return is sent.
  SetFocus(box.GetHandle());
  Win32StandIn::InjectKey(VK_RETURN, true);
  Win32StandIn::InjectKey(VK_RETURN, false);
  ZentuTest::PumpMessages();
  EXPECT_STREQ("Typed", Label().GetValue());
  // Return writes the text and closes the window, but the dialog object stays and can still be
  // asked whether it is created.
  EXPECT_FALSE(dialog->IsCreated());
  EXPECT_FALSE(m_window.GetSkinUI().IsCaptured());

  // A right click restores the string's default, "Hello", over the "Typed" just entered.
  click(Win32StandIn::EMouseButton::right);
  EXPECT_STREQ("Hello", Label().GetValue());
}

TEST_F(TextElements, TextIsDrawnInTheInheritedTextColour)
{
  // The colour stands only on the row, so green text proves that the element took it from its
  // parent. The large letters give strokes with enough pixels of the full colour.
  ASSERT_EQ("", Load(R"(<ROW text_color="#00FF00"><TEXT value="MMMM" font_size="20"/></ROW>)"));
  const Win32StandIn::CWindowImage image = Win32StandIn::CaptureWindow(m_host);
  int green = 0;
  int white = 0;
  // The whole host window is searched, with the top byte of each pixel masked off. Only exact
  // matches count, so blended pixels at the edges of the letters are in neither sum.
  for (uint32_t pixel : image.pixels)
  {
    green += (pixel & 0xFFFFFF) == 0x00FF00 ? 1 : 0;
    white += (pixel & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
  }
  EXPECT_GT(green, 20);
  EXPECT_EQ(0, white);
}

TEST_F(TextElements, AGroupBoxTakesOnlyTheFrameImagesItIsGiven)
{
  // The image has to be in the folder before the load that names it.
  m_folder.Write("center.bmp", ZentuTest::SolidBMP(8, 8, 0x336699));
  ASSERT_EQ("", Load(R"(<IMAGE_GROUP_BOX image_center="center.bmp" width="40" height="30"/>)"));
  auto* box = Find<Widgets::CGUIImageGroupBox>();
  ASSERT_NE(nullptr, box);
  // The box has nine parts and the centre is number 8. The eight others were given no image, so
  // their width must be 0.
  for (int part = 0; part < 9; ++part)
    EXPECT_EQ(part == 8, box->GetBoxGraphics().GetPart(part).GetImageSize().x > 0) << part;
  // The box takes its size from the attributes, not from the 8 x 8 image.
  EXPECT_EQ(Core::C2DPoint(40, 30), box->GetSize());
}

TEST_F(TextElements, TooltipsAreMadeForTheWidgetTheyStandIn)
{
  ASSERT_EQ("", Load(R"(<TEXT value="over"><TOOLTIP string_id="label" tip_style="balloon"/></TEXT>
                        <TEXT value="param"><PARAM_TOOLTIP param_id="gain" value_format=".1" content="{value}"/></TEXT>)"));
  // Tooltips are native windows and are looked up with FindNative, while the windowless widgets of
  // the other tests are found with Find.
  auto* stringTip = FindNative<Widgets::CGUISysStringTooltip>();
  auto* paramTip = FindNative<Widgets::CGUISysParamTooltip>();
  ASSERT_TRUE(stringTip != nullptr && paramTip != nullptr);
  // A handle shows that the Windows control exists as soon as the load is over, without the
  // pointer having been near the text.
  EXPECT_NE(nullptr, stringTip->GetHandle());
  EXPECT_NE(nullptr, paramTip->GetHandle());
  EXPECT_STREQ("Hello", stringTip->GetTextObject().GetValue());
  EXPECT_STREQ("2.5", paramTip->GetTextObject().GetValue());
}

TEST_F(TextElements, TooltipsTakeTheirColoursAndDelaysOnceTheirControlExists)
{
  ASSERT_EQ("", Load(R"(<TEXT value="over"><TOOLTIP text="tip" background_color="#102030" text_color="#A0B0C0"
                          delay_ms="700" show_time_ms="3000"/></TEXT>)"));
  auto* tooltip = FindNative<GUI::Widgets::CTooltip>();
  ASSERT_NE(nullptr, tooltip);
  const HWND control = tooltip->GetHandle();
  ASSERT_NE(nullptr, control);
  // A COLORREF holds red in its lowest byte, so #102030 reads back as 0x302010 and #A0B0C0 as
  // 0xC0B0A0.
  EXPECT_EQ(0x302010u, static_cast<COLORREF>(SendMessageA(control, TTM_GETTIPBKCOLOR, 0, 0)));
  EXPECT_EQ(0xC0B0A0u, static_cast<COLORREF>(SendMessageA(control, TTM_GETTIPTEXTCOLOR, 0, 0)));
  // The values are read from the control itself: delay_ms is the time before the tip appears, and
  // show_time_ms the time it stays.
  EXPECT_EQ(700, SendMessageA(control, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  EXPECT_EQ(3000, SendMessageA(control, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
}

TEST_F(TextElements, RulersFollowTheirParameterAndCurve)
{
  ASSERT_EQ("", Load(R"(<ROW><RULER param_info_id="gain.info" positions_count="11" width="150" height="20"/>
                        <CURVE_YSCALE curve_id="ramp" height="80"/></ROW>)"));
  auto* ruler = Find<Widgets::CGUIRuler>();
  ASSERT_NE(nullptr, ruler);
  // The ruler takes its range from gain.info, whose maximum is gain's 10.
  EXPECT_FLOAT_EQ(10.0f, ruler->GetConfig().GetParamInfo().GetMax());
  EXPECT_EQ(11, ruler->GetConfig().GetPositionsCount());
  EXPECT_EQ(Core::C2DPoint(150, 20), ruler->GetSize());
  auto* scale = Find<Widgets::CGUIYCurveRuler>();
  ASSERT_NE(nullptr, scale);
  // The skin gives this scale no width, so only its height is checked.
  EXPECT_EQ(80, scale->GetSize().y);
}

} // namespace
