// Properties of widgets, layout cells and the skin window published in the skin model: their
// infos, the values links write into their owners, and what is (not) published.

#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/Layout/GroupLayoutCell.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUILimits.h"

#include "Support/EventCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using CCounter = ZentuTest::CEventCounter;

// ToText hands back a new[] buffer through its second argument and the caller has to free it,
// hence the delete[] once the text is copied. The null start lets a converter that writes nothing
// come out as an empty string.
std::string TextOf(const DataModel::Objects::IConstParamInfo& info, float value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(value, text);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// Each test publishes properties of an owner into the model, then looks them up by id and checks
// both directions: writes that reach the owner and owner changes seen through the parameter. The
// "*" entry marks all ids as used, so a lookup that finds nothing is not due to an unused id.
class CPublishedUITest : public ::testing::Test
{
protected:
  CPublishedUITest() : model(nullptr, nullptr, &log) { model.GetExposure().AddUsedId("*"); }
  ~CPublishedUITest() override { model.Clear(); }
  ICaptureParam* Param(const char* id) { return GetParam(id, model.GetObjects()); }
  IConstCaptureParam* ConstParam(const char* id) { return GetConstParam(id, model.GetObjects()); }

  // Declared before the model, which takes its address, so it is still there while the model is
  // destroyed.
  CoreUtilities::CMemMessageLog log;
  // Owners outlive the model's wrappers: the model is cleared first.
  Layout::CGroupLayoutCell group{0, 0, 3, 4, 5, Layout::kVertical};
  Layout::CLayoutOptions options;
  CSkinModel model;
};

TEST_F(CPublishedUITest, LayoutPropertiesCarryTheirLabelsRangesAndTexts)
{
  // The owners are set up before publishing, because the value found at that moment becomes the
  // default: 2 for g.h_align, 3 for g.flex. The group's constructor gives the other defaults the
  // same way, with margins 3 and 4 and spacing 5.
  options.SetHAlign(2);
  options.SetFlex(3.0f);
  group.SetInternalAlignment(2, 1);
  // Only the spacing range is set, and it shows up as 0 to 40 in the last row. The margin rows
  // expect the -100 to 100 that the ranges hold untouched.
  CLayoutPropertyRanges ranges;
  ranges.minSpacing = 0;
  ranges.maxSpacing = 40;
  ASSERT_TRUE(PublishAlignmentProperties(model, "g", options));
  ASSERT_TRUE(PublishGroupProperties(model, "g", group, ranges));
  ASSERT_TRUE(PublishLayoutTypeProperties(model, "g", group, ranges));

  struct
  {
    const char* id;
    const char* label;
    int type;
    float min, max, defaultValue;
    float sample;
    // The sample goes through the text conversion only and is never written to the parameter, so
    // 42.4 can be shown as "42" while the flex value stays 3.
    const char* sampleText;
  } const cases[] = {
      {"g.h_align", "H Align", 1, 0, 2, 2, 1, "center"},
      {"g.v_align", "V Align", 1, 0, 2, 1, 2, "bottom"},
      {"g.flex", "Flex", 2, 0, 100, 3, 42.4f, "42"},
      {"g.h_margin", "H Margin", 1, -100, 100, 3, 7, "7"},
      {"g.v_margin", "V Margin", 1, -100, 100, 4, 7, "7"},
      {"g.internal_h_align", "Internal H-Align", 1, 0, 2, 2, 0, "left"},
      {"g.internal_v_align", "Internal V-Align", 1, 0, 2, 1, 2, "bottom"},
      {"g.display", "Display", 0, 0, 1, 1, 0, "false"},
      {"g.layout_type", "Layout", 1, 0, 2, 1, 2, "stack"},
      {"g.spacing", "Spacing", 1, 0, 40, 5, 12, "12"},
  };
  for (const auto& c : cases)
  {
    // Names the row in a failure message, as all rows share the same checks.
    SCOPED_TRACE(c.id);
    ICaptureParam* param = Param(c.id);
    ASSERT_NE(nullptr, param);
    const auto& info = param->GetInfo();
    EXPECT_STREQ(c.label, info.GetName());
    EXPECT_EQ(c.type, info.GetType());
    EXPECT_EQ(c.min, info.GetMin());
    EXPECT_EQ(c.max, info.GetMax());
    EXPECT_EQ(c.defaultValue, info.GetDefault());
    EXPECT_EQ(c.defaultValue, param->GetValue());
    EXPECT_EQ(c.sampleText, TextOf(info, c.sample));
  }
}

TEST_F(CPublishedUITest, WritesReachTheLayoutTruncatedAndBounded)
{
  ASSERT_TRUE(PublishAlignmentProperties(model, "g", options));
  ASSERT_TRUE(PublishGroupProperties(model, "g", group, {}));
  ASSERT_TRUE(PublishLayoutTypeProperties(model, "g", group, {}));

  // Truncated, not rounded: 2.7 becomes 2, where rounding would give 3.
  Param("g.h_align")->SetValue(2.7f);
  EXPECT_EQ(2, options.GetHAlign());
  // Truncation goes towards zero, so -0.5 becomes 0 and not -1.
  Param("g.internal_v_align")->SetValue(-0.5f);
  EXPECT_EQ(0, group.GetInternalVAlign());
  // A switch is not truncated: 0.2 is not zero, so it shows the group. Only the 0 written next
  // hides it.
  Param("g.display")->SetValue(0.2f);
  EXPECT_TRUE(group.IsVisible());
  Param("g.display")->SetValue(0.0f);
  EXPECT_FALSE(group.IsVisible());
  // 1.9 truncates to 1, the code for vertical. Rounded, it would be 2, which is stack.
  Param("g.layout_type")->SetValue(1.9f);
  EXPECT_EQ(Layout::kVertical, group.GetLayoutType());
  Param("g.flex")->SetValue(250.0f); // outside the range, passed on
  EXPECT_EQ(250.0f, options.GetFlex());

  // A code or a size no layout can take is kept to the nearest one it can.
  Param("g.layout_type")->SetValue(7.0f);
  EXPECT_EQ(Layout::kStack, group.GetLayoutType());
  // The layout is stack at this point, so ending up vertical proves that NaN is replaced by the
  // default and not merely ignored.
  Param("g.layout_type")->SetValue(NAN);
  EXPECT_EQ(Layout::kVertical, group.GetLayoutType()); // the default, vertical
  // 1e12 is beyond a 32-bit int, and converting such a float is undefined in C++, so the bound has
  // to be applied before the conversion.
  Param("g.spacing")->SetValue(1e12f);
  EXPECT_EQ(Limits::kMaxPixelExtent, group.GetSpacing());
  Param("g.h_margin")->SetValue(-1e12f);
  EXPECT_EQ(-Limits::kMaxPixelExtent, group.GetHMargin());
}

TEST_F(CPublishedUITest, LayoutPropertiesNotifyOnlyTheirOwnWrites)
{
  ASSERT_TRUE(PublishAlignmentProperties(model, "g", options));
  ICaptureParam* flex = Param("g.flex");
  CCounter changes(flex->GetValueChangedEvents());
  flex->SetValue(0.0f); // unchanged, still told
  EXPECT_EQ(1, changes.count);
  // A change made directly on the options raises no event, but the parameter reads its owner each
  // time and so returns the new 4.
  options.SetFlex(4.0f);
  EXPECT_EQ(1, changes.count);
  EXPECT_EQ(4.0f, flex->GetValue());
}

TEST_F(CPublishedUITest, NothingIsPublishedWithoutIdOrUse)
{
  CSkinModel unused(nullptr, nullptr, &log);
  // Only g.flex is used here, so g.h_align is left out. Publishing still returns true, since an
  // unused property is not an error.
  unused.GetExposure().AddUsedId("g.flex");
  EXPECT_TRUE(PublishAlignmentProperties(unused, "g", options));
  EXPECT_NE(nullptr, GetParam("g.flex", unused.GetObjects()));
  EXPECT_EQ(nullptr, GetParam("g.h_align", unused.GetObjects()));
  unused.Clear();

  EXPECT_TRUE(PublishAlignmentProperties(model, "", options));
  EXPECT_TRUE(PublishGroupProperties(model, nullptr, group, {}));
  // The id that an empty element id joined to the property name would give. This model has all ids
  // in use, so only the missing element id can keep it out.
  EXPECT_EQ(nullptr, Param(".h_align"));
  EXPECT_EQ(nullptr, Param(".h_margin"));
}

TEST_F(CPublishedUITest, SecondElementWithTheSameIdFails)
{
  Layout::CLayoutOptions other;
  ASSERT_TRUE(PublishAlignmentProperties(model, "g", options));
  EXPECT_FALSE(PublishAlignmentProperties(model, "g", other));
  // The second element repeats other ids as well, yet one message is expected, and it names the
  // first clash.
  ASSERT_EQ(1, log.GetCount(0));
  EXPECT_NE(std::string::npos, std::string(log.GetMessage(0).text.GetString()).find("g.h_align"));
  Param("g.h_align")->SetValue(0.0f);
  EXPECT_EQ(0, options.GetHAlign()); // the first element keeps it
}

TEST_F(CPublishedUITest, WidgetPropertiesFollowTheWidget)
{
  GUI::LightWidgets::CTextLightWidget widget(true);
  ASSERT_TRUE(PublishMouseOver(model, "w", widget));
  ASSERT_TRUE(PublishFocus(model, "w", widget));
  widget.SetOpacity(0.25f);
  ASSERT_TRUE(PublishOpacity(model, "w", widget));

  EXPECT_EQ(nullptr, Param("w.mouse_over")); // read-only
  IConstCaptureParam* mouseOver = ConstParam("w.mouse_over");
  ASSERT_NE(nullptr, mouseOver);
  EXPECT_STREQ("w.mouse_over", mouseOver->GetInfo().GetName());
  EXPECT_EQ(0.0f, mouseOver->GetValue());

  ICaptureParam* opacity = Param("w.opacity");
  ASSERT_NE(nullptr, opacity);
  EXPECT_EQ(0.25f, opacity->GetInfo().GetDefault());
  CCounter changes(opacity->GetValueChangedEvents());
  // Unlike the layout options, the widget has an event of its own, so a change made directly on it
  // is counted too.
  widget.SetOpacity(0.5f);
  EXPECT_EQ(0.5f, opacity->GetValue());
  opacity->SetValue(0.75f);
  EXPECT_EQ(0.75f, widget.GetOpacity());
  EXPECT_EQ(2, changes.count); // both through the widget's event

  // Moves the widget away from 0.25, so that the value read after disconnecting can only be the
  // default.
  widget.SetOpacity(1.0f);
  // The widget is local and dies before the fixture clears the model, so the links to it must be
  // cut here.
  model.DisconnectAll();
  EXPECT_EQ(0.25f, opacity->GetValue()); // the info's default once the widget may go
}

TEST_F(CPublishedUITest, WindowOpacityAndLoadedState)
{
  CGUISkinWindow window;
  // The last argument becomes the default of window.opacity.
  ASSERT_TRUE(PublishWindowProperties(model, window, 0.5f));

  ICaptureParam* opacity = Param("window.opacity");
  ASSERT_NE(nullptr, opacity);
  EXPECT_STREQ("Window Opacity", opacity->GetInfo().GetName());
  EXPECT_EQ(0.5f, opacity->GetInfo().GetDefault());
  EXPECT_EQ("0.50", TextOf(opacity->GetInfo(), 0.5f));
  opacity->SetValue(0.8f);
  EXPECT_EQ(0.8f, window.GetSkinOpacity());

  EXPECT_EQ(nullptr, Param("window.loaded"));
  IConstCaptureParam* loaded = ConstParam("window.loaded");
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(0.0f, loaded->GetValue());
  // The conversion works on the number it is given: the parameter itself still reads 0.
  EXPECT_EQ("Loaded", TextOf(loaded->GetInfo(), 1.0f));
  // The window is local as well and goes before the model is cleared.
  model.DisconnectAll();
}

} // namespace
