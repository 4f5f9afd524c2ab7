// Attributes shared by the skin's widget elements: text style, cursor, opacity and the common
// widget attributes with their published properties.

#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/Graphics/FontDescription.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUILimits.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;

// Lets a test state an element's attributes in place, without a skin file to parse.
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
  Containers::CNamedAttributes attributes;
  for (const auto& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

// A plain font_size replaces the height, a signed one is added to it (12 - 20 stops at 0), and
// both reset the width to 0 so that it follows the height. A percentage scales both: 150% turns 10
// and 4 into 15 and 6. font_height and font_width touch only their own measure, and there "+50%"
// means half as much again: 12 becomes 18.
TEST(SkinUIFontAttributes, SizesFollowTheirPercentAndSignRules)
{
  // The last two rows overflow: a number too large for an int, and 2000000000% of 2000. Both must
  // end at the limit and not wrap round. A value that is no number, "big", leaves the font as it
  // was.
  struct
  {
    const char* attribute;
    const char* value;
    int height, width; // before
    int expectedHeight, expectedWidth;
  } const cases[] = {
      {"font_size", "20", 12, 5, 20, 0},
      {"font_size", "+2", 12, 5, 14, 0},
      {"font_size", "-20", 12, 5, 0, 0},
      {"font_size", "150%", 10, 4, 15, 6},
      {"font_size", "+50%", 10, 4, 60, 0}, // the sign rule wins
      {"font_size", "big", 10, 4, 10, 4},
      {"font_height", "-3", 12, 5, 9, 5},
      {"font_height", "50%", 12, 5, 6, 5},
      {"font_height", "+50%", 12, 5, 18, 5},
      {"font_width", "200%", 12, 5, 12, 10},
      {"font_size", "99999999999", 12, 5, Limits::kMaxFontPixels, 0},
      {"font_height", "2000000000%", 2000, 5, Limits::kMaxFontPixels, 5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
    Graphics::CFontDescription font;
    // The rules are relative to the font as it stands, so every case starts from sizes of its own.
    font.SetHeight(c.height);
    font.SetWidth(c.width);
    ApplyFontAttributes(font, Attributes({{c.attribute, c.value}}));
    EXPECT_EQ(c.expectedHeight, font.GetHeight());
    EXPECT_EQ(c.expectedWidth, font.GetWidth());
  }
}

// Attributes are applied on top of the font passed in, which the second call uses to tell "left
// alone" from "reset".
TEST(SkinUIFontAttributes, WordsAndEscapement)
{
  Graphics::CFontDescription font;
  ApplyFontAttributes(font, Attributes({{"font_face", "Sans"},
                                        {"font_weight", "bold"},
                                        {"text_decoration", "underline"},
                                        {"font_style", "italic"},
                                        {"font_quality", "no_anti_alias"},
                                        {"font_escapement", "45.5"}}));
  EXPECT_STREQ("Sans", font.GetFaceName());
  EXPECT_EQ(700u, font.GetWeight());
  EXPECT_TRUE(font.IsUnderline());
  EXPECT_TRUE(font.IsItalic());
  EXPECT_EQ(3u, font.GetQuality());
  EXPECT_EQ(45.5f, font.GetEscapement());

  // The same font goes in again. The unknown word "heavy" keeps the weight of 700, "normal" takes
  // the italics away, and an escapement that is no number becomes 0 instead of keeping 45.5.
  ApplyFontAttributes(font,
                      Attributes({{"font_weight", "heavy"}, {"font_style", "normal"}, {"font_escapement", "nan"}}));
  EXPECT_EQ(700u, font.GetWeight());
  EXPECT_FALSE(font.IsItalic());
  EXPECT_EQ(0.0f, font.GetEscapement());
}

// The leading hash decides: the same six digits without it are not read as a colour, and the
// parent's colour is returned.
TEST(SkinUITextColor, HashGivesTheColourElseInherited)
{
  const Graphics::CRGBColor parent(1, 2, 3);
  const Graphics::CRGBColor own = ReadTextColor(Attributes({{"text_color", "#FF8010"}}), parent);
  EXPECT_EQ(0xFF, own.red);
  EXPECT_EQ(0x80, own.green);
  EXPECT_EQ(0x10, own.blue);
  const Graphics::CRGBColor inherited = ReadTextColor(Attributes({{"text_color", "FF8010"}}), parent);
  EXPECT_EQ(1, inherited.red);
  EXPECT_EQ(3, inherited.blue);
}

// Numbers are held between 0 and 1, so "2" gives 1 and "-1" gives 0. Text that cannot be read
// means fully opaque, with or without a percent sign, whereas "nan" ends at 0.
TEST(SkinUIOpacity, PercentRealsAndBounds)
{
  struct
  {
    const char* text;
    float expected;
  } const cases[] = {{"50%", 0.5f}, {"0.25", 0.25f}, {"2", 1.0f},  {"-1", 0.0f},
                     {"x%", 1.0f},  {"x", 1.0f},     {"nan", 0.0f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    // The start value of -5 lies outside the range, so a reader that returned true without writing
    // would be noticed.
    float opacity = -5.0f;
    EXPECT_TRUE(ReadOpacityAttribute(Attributes({{"opacity", c.text}}), opacity));
    EXPECT_EQ(c.expected, opacity);
  }
  // An empty attribute counts as a missing one: the reader returns false and leaves the caller's
  // value alone.
  float untouched = 0.3f;
  EXPECT_FALSE(ReadOpacityAttribute(Attributes({{"opacity", ""}}), untouched));
  EXPECT_FALSE(ReadOpacityAttribute(Attributes({}), untouched));
  EXPECT_EQ(0.3f, untouched);
}

// Holds what the readers need: a log to collect messages, a parser, a widget to act on and a model
// to publish to. The log is declared first, so it exists before the parser and the model receive
// its address and outlives them both.
class CSkinUIReadersTest : public ::testing::Test
{
protected:
  CSkinUIReadersTest() : parser(&log), model(nullptr, nullptr, &log) {}
  // Clearing comes before any member is destroyed, so the model lets go of the widget's properties
  // while the widget still exists.
  ~CSkinUIReadersTest() override { model.Clear(); }

  CoreUtilities::CMemMessageLog log;
  CSkinParser parser;
  GUI::LightWidgets::CTextLightWidget widget{true};
  CSkinModel model;
};

TEST_F(CSkinUIReadersTest, SystemCursorsByNameAndWarningsForUnknownOnes)
{
  // The caller owns the returned cursor, hence the unique_ptr. The name may have a folder in front
  // of "system::", and the system cursor is still found.
  std::unique_ptr<GUI::ICursor> hand(ApplyCursorAttribute(parser, Attributes({{"cursor", "skins/system::hand"}})));
  ASSERT_NE(nullptr, hand);
  EXPECT_NE(nullptr, hand->GetHandle());
  EXPECT_EQ(0, log.GetCount());

  // Both calls return null, which stands for the default cursor, but together they log just one
  // warning.
  EXPECT_EQ(nullptr, ApplyCursorAttribute(parser, Attributes({{"cursor", "system::"}})));
  EXPECT_EQ(nullptr, ApplyCursorAttribute(parser, Attributes({{"cursor", ""}})));
  ASSERT_EQ(1, log.GetCount(Core::IMessageLog::kWarning));
  EXPECT_STREQ("'': unknown system cursor. Using default cursor instead.", log.GetMessage(0).text.GetString());
}

TEST_F(CSkinUIReadersTest, CommonAttributesOfAWindowlessWidget)
{
  // The "*" makes every id count as used. Without it the properties of "w" would not be published,
  // as the next test shows.
  model.GetExposure().AddUsedId("*");
  ASSERT_TRUE(ApplyWidgetCommonAttributes(model, parser, widget,
                                          Attributes({{"id", "w"},
                                                      {"visible", "false"},
                                                      {"auto_focus", "yes"},
                                                      {"enabled", "false"},
                                                      {"opacity", "50%"},
                                                      {"buffered", "false"},
                                                      {"anti_flicker", "true"}})));
  EXPECT_FALSE(widget.IsVisible());
  EXPECT_TRUE(widget.IsAutoFocus());
  EXPECT_FALSE(widget.IsEnabled());
  EXPECT_EQ(0.5f, widget.GetOpacity());
  EXPECT_FALSE(widget.IsBuffered()); // buffered is present: anti_flicker is not looked at

  // The pointer's state is looked up as a read-only parameter, while focus, enabled and opacity
  // must be found as writable ones.
  ASSERT_NE(nullptr, GetConstParam("w.mouse_over", model.GetObjects()));
  ASSERT_NE(nullptr, GetParam("w.focus", model.GetObjects()));
  ICaptureParam* enabled = GetParam("w.enabled", model.GetObjects());
  ASSERT_NE(nullptr, enabled);
  // The widget was switched off by its attribute; writing the published parameter has to act on
  // the widget itself.
  enabled->SetValue(1.0f);
  EXPECT_TRUE(widget.IsEnabled());
  ICaptureParam* opacity = GetParam("w.opacity", model.GetObjects());
  ASSERT_NE(nullptr, opacity);
  // The opacity from the skin becomes the default of the published parameter, so going back to the
  // default gives the skin's value.
  EXPECT_EQ(0.5f, opacity->GetInfo().GetDefault());

  // A second widget with the same id cannot publish its properties.
  GUI::LightWidgets::CTextLightWidget twin(true);
  // The call fails because the names under "w" are taken, but the other attributes are still
  // applied: with no buffered attribute present, anti_flicker switches buffering on.
  EXPECT_FALSE(ApplyWidgetCommonAttributes(model, parser, twin, Attributes({{"id", "w"}, {"anti_flicker", "true"}})));
  EXPECT_TRUE(twin.IsBuffered());
  // The twin is local and dies at the end of this body, before the fixture's destructor clears the
  // model, so the connections are cut while it is still there.
  model.DisconnectAll();
}

TEST_F(CSkinUIReadersTest, WidgetWithoutIdOrUnusedIdPublishesNothing)
{
  // An id that nothing refers to is no error: the call succeeds and just publishes nothing. A
  // widget without attributes stays enabled and visible.
  EXPECT_TRUE(ApplyWidgetCommonAttributes(model, parser, widget, Attributes({{"id", "w"}})));
  EXPECT_TRUE(ApplyWidgetCommonAttributes(model, parser, widget, Attributes({})));
  EXPECT_EQ(nullptr, GetParam("w.opacity", model.GetObjects()));
  EXPECT_TRUE(widget.IsEnabled());
  EXPECT_TRUE(widget.IsVisible());
}

} // namespace
