// The SKIN root element: window size and opacity from the skin, bounded whatever the skin says,
// and the window properties the skin's model can link to.

#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinLimits.h"

#include "Platform/Win32/User32.h"
#include "SkinEngine/SkinTestFiles.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

// Each test loads a skin into a CGUISkinWindow of its own over this host. That window is local to
// the test body, so it is gone before the fixture's destructor destroys the host.
class SkinRoot : public ::testing::Test
{
protected:
  // Message boxes recorded earlier are taken away here, so a test that expects none sees only
  // those of its own load.
  SkinRoot() : m_host(ZentuTest::CreateTestHost(0, 0, 300, 200)) { Win32StandIn::TakeMessageBoxes(); }
  ~SkinRoot() override { DestroyWindow(m_host); }

  // The skin goes through a real file because the window loads from a path. A further call would
  // overwrite the same skin.xml.
  bool Load(CGUISkinWindow& window, const char* skin)
  {
    m_folder.Write("skin.xml", skin);
    return window.Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str());
  }
  // An id that is not found gives -1, which none of the values expected here can equal, so a
  // missing parameter fails the comparison instead of crashing the test.
  float Value(CGUISkinWindow& window, const char* id)
  {
    auto* param = GetConstParam(id, window.GetSkinModel().GetObjects());
    return param != nullptr ? param->GetValue() : -1.0f;
  }

  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
};

TEST_F(SkinRoot, WindowPropertiesReadAndWrittenThroughFormulas)
{
  CGUISkinWindow window;
  ASSERT_TRUE(Load(window, R"(<SKIN width="120" height="80" window.opacity="50%">
  <MODEL>
    <FORMULA_PARAM id="seen" formula="window.opacity*2" exposed="true"/>
    <FORMULA_PARAM id="ready" formula="window.loaded" exposed="true"/>
  </MODEL>
</SKIN>)"));
  EXPECT_EQ(120, window.GetClientSize().x);
  EXPECT_EQ(80, window.GetClientSize().y);
  // A host's window is never made transparent: the window reports the opacity it shows.
  EXPECT_FLOAT_EQ(2.0f * window.GetSkinOpacity(), Value(window, "seen"));
  // The flag already reads 1 when Load has returned, and the formula that depends on it has been
  // brought up to date.
  EXPECT_EQ(1.0f, Value(window, "ready"));

  ICaptureParam* opacity = GetParam("window.opacity", window.GetSkinModel().GetObjects());
  ASSERT_NE(nullptr, opacity);
  // The skin's 50% is kept as the parameter's default even though the host may show another
  // opacity. That is why the default is compared with 0.5 but the current value with
  // GetSkinOpacity.
  EXPECT_EQ(0.5f, opacity->GetInfo().GetDefault());
  EXPECT_EQ(nullptr, GetParam("window.loaded", window.GetSkinModel().GetObjects())); // read-only
  // Writing the parameter must bring the formula along. The result is compared with what the
  // window reports and not with 2 * 0.25, since the host need not take the opacity.
  opacity->SetValue(0.25f);
  EXPECT_FLOAT_EQ(2.0f * window.GetSkinOpacity(), Value(window, "seen"));
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
}

TEST_F(SkinRoot, TheLargestWindowLoadsAndAHostileOpacityIsBounded)
{
  CGUISkinWindow window;
  ASSERT_TRUE(Load(window, R"(<SKIN width="4096" height="50" window.opacity="1e30">
  <MODEL><FORMULA_PARAM id="seen" formula="window.opacity" exposed="true"/></MODEL>
</SKIN>)"));
  // A width of 4096 is expected to come out as exactly the limit, while the height passes through
  // unchanged.
  EXPECT_EQ(Limits::kMaxWindowExtent, window.GetClientSize().x);
  EXPECT_EQ(50, window.GetClientSize().y);
  // The skin's 1e30 is cut to 1, the top of the opacity range, before it becomes the parameter's
  // default.
  EXPECT_EQ(1.0f, GetParam("window.opacity", window.GetSkinModel().GetObjects())->GetInfo().GetDefault());
}

// Position and size of each of the skin's windowless widgets, in order.
std::vector<std::vector<int>> Rectangles(CGUISkinWindow& window)
{
  std::vector<std::vector<int>> result;
  // The iterator is created for the caller, and the unique_ptr releases it. First has to be called
  // before IsDone or Get means anything.
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(window.GetLightRoot().CreateChildIterator());
  for (it->First(); !it->IsDone(); it->Next())
  {
    GUI::ILightWidget* widget = it->Get();
    // A brace list of int allows no narrowing conversion, so the coordinates are cast first.
    result.push_back({static_cast<int>(widget->GetPosition().x), static_cast<int>(widget->GetPosition().y),
                      static_cast<int>(widget->GetSize().x), static_cast<int>(widget->GetSize().y)});
  }
  return result;
}

TEST_F(SkinRoot, LayoutElementsPlaceTheWidgetsExactly)
{
  CGUISkinWindow window;
  // The row's tallest graph is 40 high, so its inner area runs from y 5 to 45 and the row ends at
  // 50 with the margin. The first graph stands at 5 + (40 - 20) / 2 = 15, the second at x 5 + 50 +
  // 10 = 65. The stack starts at x 200 - 60 = 140, and its graph at 200 - 10 = 190 and 50 + 30 -
  // 10 = 70.
  ASSERT_TRUE(Load(window, R"(<SKIN width="200" height="100" internal_v_align="top">
  <MODEL><FORMULA_CURVE id="ramp" formula="x"/></MODEL>
  <ROW margin="5" spacing="10" h_align="left">
    <CURVE_GRAPH curve_id="ramp" width="50" height="20"/>
    <CURVE_GRAPH curve_id="ramp" width="30" height="40" v_align="bottom"/>
  </ROW>
  <LAYER_STACK width="60" height="30" h_align="right">
    <CURVE_GRAPH curve_id="ramp" width="10" height="10" h_align="right" v_align="bottom"/>
  </LAYER_STACK>
</SKIN>)"));
  const std::vector<std::vector<int>> expected = {
      {5, 15, 50, 20},  // row at the left edge; centred in the row's inner height of 40
      {65, 5, 30, 40},  // after the spacing, filling that height
      {190, 70, 10, 10} // the stack (140..200, 50..80) at the right, under the row; its corner
  };
  // Comparing whole lists also checks the number and order of the widgets: the row and the stack
  // place their children but do not appear as widgets themselves.
  EXPECT_EQ(expected, Rectangles(window));
}

TEST_F(SkinRoot, AWidgetsCellShowsOrHidesItThroughItsPublishedProperty)
{
  CGUISkinWindow window;
  ASSERT_TRUE(Load(window, R"(<SKIN width="100" height="50">
  <MODEL><FORMULA_CURVE id="ramp" formula="x"/></MODEL>
  <CURVE_GRAPH id="graph" curve_id="ramp" width="10" height="10"/>
  <MODEL>
    <PARAM id="show" min="0" max="1" default="1" exposed="true"/>
    <PARAM_LINK from="show" to="graph.visible"/>
  </MODEL>
</SKIN>)"))
      << [] {
           // The streamed lambda runs only when the assertion fails, and then shows the text of
           // the first message box, or nothing when there was none.
           auto boxes = Win32StandIn::TakeMessageBoxes();
           return boxes.empty() ? std::string() : boxes.front().text;
         }();
  ICaptureParam* visible = GetParam("graph.visible", window.GetSkinModel().GetObjects());
  ASSERT_NE(nullptr, visible);
  EXPECT_STREQ("graph.visible", visible->GetInfo().GetName());
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(window.GetLightRoot().CreateChildIterator());
  it->First();
  ASSERT_FALSE(it->IsDone());
  GUI::ILightWidget& graph = *it->Get();
  EXPECT_TRUE(graph.IsVisible());
  // One write has to pass through the whole chain: from "show" over the link to graph.visible, and
  // from there to the widget. Both ends are checked, as the parameter could change without the
  // widget following.
  GetParam("show", window.GetSkinModel().GetObjects())->SetValue(0.0f);
  EXPECT_EQ(0.0f, visible->GetValue());
  EXPECT_FALSE(graph.IsVisible());
}

} // namespace
