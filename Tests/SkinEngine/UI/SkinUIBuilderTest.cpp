// The skin UI builder end to end: where layout elements and tables put the widgets, how light
// and native hosting follow light_mode and system_widget, the text style children inherit, the
// SKIN background and size, the order in which native windows open, and skins that try to break
// the builder's nesting or read outside their folder.

#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/SkinEngine/SkinModelState.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUILimits.h"

#include "Platform/Win32/User32.h"
#include "SkinEngine/SkinTestFiles.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

using CRectangles = std::vector<std::vector<int>>;

// Gives x, y, width and height in that order, cut down to whole pixels, so a rectangle can be
// compared with a plain list of ints.
std::vector<int> RectangleOf(const GUI::IObject& widget)
{
  return {static_cast<int>(widget.GetPosition().x), static_cast<int>(widget.GetPosition().y),
          static_cast<int>(widget.GetSize().x), static_cast<int>(widget.GetSize().y)};
}

// Position and size of each child of a light widget, bottom first.
CRectangles ChildRectangles(GUI::ILightWidget& parent)
{
  CRectangles result;
  // The caller owns the iterator that CreateChildIterator returns, hence the unique_ptr. Only
  // direct children are visited, so a widget nested in another widget needs a call of its own.
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent.CreateChildIterator());
  for (it->First(); !it->IsDone(); it->Next())
    result.push_back(RectangleOf(*it->Get()));
  return result;
}

// What a probe element saw of the builder when it began.
struct SProbe
{
  int fontHeight;
  bool bold;
  unsigned color;
  // Points into the window that was being built when the probe ran. Use it only before the next
  // Load, which may replace that window.
  GUI::ILightWidget* lightParent;
  bool inSkinRoot; // the light parent is the skin's root widget
};
// Global because element handlers are plain functions with no pointer to the test. Entries pile up
// over several loads in document order; the fixture empties the list before each test, and a test
// that loads twice and counts probes has to clear it in between.
std::vector<SProbe> g_probes;

// Copies the builder's current style and parent at the moment the element begins. Returning true
// lets the load succeed, so a probe can stand anywhere in a skin without changing its result.
bool OnBeginProbe(CSkinUIElementsHandler& builder, const Containers::IConstNamedAttributes&)
{
  const Graphics::CRGBColor color = builder.GetCurrentTextColor();
  // Weight 700 counts as bold. The three colour channels are packed as 0xRRGGBB, so
  // text_color="#102030" is compared with 0x102030.
  g_probes.push_back({builder.GetCurrentFont().GetHeight(), builder.GetCurrentFont().GetWeight() == 700,
                      static_cast<unsigned>(color.red << 16 | color.green << 8 | color.blue),
                      builder.GetCurrentLightParent(),
                      builder.GetCurrentLightParent() == &builder.GetWindow().GetLightRoot()});
  return true;
}

// A widget element that fails before it places anything.
bool OnBeginBroken(CSkinUIElementsHandler&, const Containers::IConstNamedAttributes&)
{
  return false;
}

std::string Picture(int width, int height)
{
  return ZentuTest::SolidBMP(width, height, 0x336699);
}

class SkinBuilder : public ::testing::Test
{
protected:
  SkinBuilder() : m_host(ZentuTest::CreateTestHost(0, 0, 400, 300))
  {
    Win32StandIn::TakeMessageBoxes();
    g_probes.clear();
  }
  ~SkinBuilder() override { DestroyWindow(m_host); }

  // Into a fresh window unless one was made for the test.
  bool Load(const std::string& content)
  {
    // A window that exists but is not yet created is kept, which lets a test set its size before
    // the load. A window that has been created is replaced, so a second Load in one test does not
    // build on the first. The report is switched off only for windows made here; a test that makes
    // its own window keeps the report and can read the message box.
    if (m_window == nullptr || m_window->IsCreated())
    {
      m_window = std::make_unique<CGUISkinWindow>();
      m_window->SetShowReport(false);
    }
    CSkinUIElementsHandler& builder = m_window->GetFactory().GetBuilder();
    // Both test elements are registered on this window's own builder, so this has to be done for
    // each window and before its Load.
    builder.AddElement({"PROBE", &OnBeginProbe, EElementEnd::kGroup, nullptr});
    builder.AddElement({"BROKEN", &OnBeginBroken, EElementEnd::kWidget, nullptr});
    m_folder.Write("skin/skin.xml", content);
    return m_window->Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin/skin.xml").c_str());
  }
  // Gives -1 when no parameter has this id. No test expects -1, so a property that was not
  // published fails the comparison instead of crashing the test.
  float Value(const char* id)
  {
    auto* param = GetConstParam(id, m_window->GetSkinModel().GetObjects());
    return param != nullptr ? param->GetValue() : -1.0f;
  }
  // The cast is to a reference, so it throws std::bad_cast if the window's skin UI is of another
  // type.
  CGUISkinData& Data() { return dynamic_cast<CGUISkinData&>(m_window->GetSkinUI()); }

  // Members are destroyed in reverse order: the window goes first and the folder with the skin's
  // files last.
  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
  std::unique_ptr<CGUISkinWindow> m_window;
};

// Put into each skin by Skin(), ahead of the body, so that any CURVE_GRAPH in a test can name the
// curve "c".
constexpr const char* kCurve = R"(<MODEL><FORMULA_CURVE id="c" formula="x"/></MODEL>)";

std::string Skin(const std::string& attributes, const std::string& body)
{
  return "<SKIN " + attributes + ">" + kCurve + body + "</SKIN>";
}

TEST_F(SkinBuilder, TablesPlaceTheirCellsInRowsAndColumns)
{
  // A v_spacing of -1 means that spacing is used for the gap between rows too. The second row
  // therefore starts at margin 2 + row height 20 + gap 4 = 26; with -1 taken as a distance it
  // would be 21. In the first row the 10 high cell is centred in 20, at 2 + 5 = 7, and the second
  // column starts at 2 + 30 + 4 = 36.
  ASSERT_TRUE(Load(Skin(R"(width="200" height="100" internal_h_align="left" internal_v_align="top")", R"(
  <TABLE margin="2" spacing="4" v_spacing="-1" h_align="left" v_align="top">
    <TABLE_ROW>
      <CURVE_GRAPH curve_id="c" width="30" height="10"/>
      <CURVE_GRAPH curve_id="c" width="20" height="20"/>
    </TABLE_ROW>
    <TABLE_ROW height="12">
      <CURVE_GRAPH curve_id="c" width="10" height="6" h_align="left" v_align="top"/>
    </TABLE_ROW>
  </TABLE>)")));
  // Columns as wide as their widest cell, rows as high as their highest cell or their height;
  // cells are centred in their slot unless aligned; the spacing applies both ways.
  EXPECT_EQ((CRectangles{{2, 7, 30, 10}, {36, 2, 20, 20}, {2, 26, 10, 6}}), ChildRectangles(m_window->GetLightRoot()));
  EXPECT_EQ((std::vector<int>{0, 0, 200, 100}), RectangleOf(*m_window));
}

TEST_F(SkinBuilder, NestedGroupsStacksAndWidgetChildren)
{
  // ROW, COLUMN and LAYER_STACK only place things and make no widgets, so the root gets four
  // children in one flat list. The row is 40 + 3 + 20 = 63 wide and 30 high. The stack starts at x
  // 43, and its small graph, aligned right and bottom, lands at 43 + 20 - 10 = 53 and 30 - 10 =
  // 20. The last graph lies at y 30 + 5 = 35 and x (63 - 60) / 2, cut down to 1.
  ASSERT_TRUE(Load(Skin(R"(width="200" height="120" internal_h_align="left" internal_v_align="top")", R"(
  <COLUMN spacing="5" h_align="left" v_align="top">
    <ROW spacing="3">
      <CURVE_GRAPH curve_id="c" width="40" height="10"/>
      <LAYER_STACK>
        <CURVE_GRAPH curve_id="c" width="20" height="30"/>
        <CURVE_GRAPH curve_id="c" width="10" height="10" h_align="right" v_align="bottom"/>
      </LAYER_STACK>
    </ROW>
    <CURVE_GRAPH curve_id="c" width="60" height="40" margin="4" layout_type="row" internal_h_align="left">
      <CURVE_GRAPH curve_id="c" width="8" height="8"/>
    </CURVE_GRAPH>
  </COLUMN>)")));
  GUI::ILightWidget& root = m_window->GetLightRoot();
  EXPECT_EQ((CRectangles{{0, 10, 40, 10}, {43, 0, 20, 30}, {53, 20, 10, 10}, {1, 35, 60, 40}}), ChildRectangles(root));
  // A widget's children are placed inside it, in its own coordinates; the column centres the
  // widget under the wider row.
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(root.CreateChildIterator());
  it->First();
  // Three steps from the first child lead to the fourth, the 60 x 40 graph. Its child is 4 from
  // the left by the margin, and centred vertically in the 32 pixels between the margins: 4 + (32 -
  // 8) / 2 = 16.
  for (int i = 0; i < 3; ++i)
    it->Next();
  EXPECT_EQ((CRectangles{{4, 16, 8, 8}}), ChildRectangles(*it->Get()));
}

TEST_F(SkinBuilder, TableRowsAndCellsOutsideTheirTableAreErrors)
{
  // A row needs an open table, and a table's cell needs an open row. Either mistake fails the
  // whole load.
  EXPECT_FALSE(Load(Skin("", R"(<TABLE_ROW/>)")));
  EXPECT_FALSE(Load(Skin("", R"(<TABLE><CURVE_GRAPH curve_id="c"/></TABLE>)")));
}

TEST_F(SkinBuilder, ChildrenInheritTheTextStyleAndSiblingsDoNot)
{
  // An element's own style is in force before its begin handler runs, so the second probe already
  // sees its own red. Relative sizes build on the parent's: 20, then 20 + 4 = 24 in the row, then
  // 50% of 24 = 12 in the table row. Each end tag brings back the style before it, and a colour
  // that can't be read leaves the inherited one.
  ASSERT_TRUE(Load(Skin(R"(font_size="20" text_color="#102030")", R"(
  <PROBE/>
  <ROW font_size="+4" font_weight="bold">
    <PROBE text_color="#FF0000"/>
    <TABLE><TABLE_ROW font_size="50%"><PROBE/></TABLE_ROW></TABLE>
    <PROBE/>
  </ROW>
  <PROBE text_color="no colour"/>)")));
  // An assertion rather than an expectation, because the loop below indexes g_probes up to 4.
  ASSERT_EQ(5u, g_probes.size());
  const int heights[] = {20, 24, 12, 24, 20};
  const bool bold[] = {false, true, true, true, false};
  const unsigned colors[] = {0x102030, 0xFF0000, 0x102030, 0x102030, 0x102030};
  for (int i = 0; i < 5; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(heights[i], g_probes[i].fontHeight);
    EXPECT_EQ(bold[i], g_probes[i].bold);
    EXPECT_EQ(colors[i], g_probes[i].color);
  }
}

TEST_F(SkinBuilder, AFailedElementLeavesItsParentsOpen)
{
  // The load fails as a whole, yet parsing goes on after BROKEN, which is why the probe behind it
  // still runs. If the end of the failed element closed a level that it never opened, the probe
  // would see the style from outside the ROW instead of font size 30.
  ASSERT_FALSE(Load(Skin(R"(width="100" height="50" internal_h_align="left" internal_v_align="top")", R"(
  <ROW spacing="10" h_align="left" v_align="top" font_size="30">
    <CURVE_GRAPH curve_id="c" width="20" height="10"/>
    <BROKEN/>
    <CURVE_GRAPH curve_id="c" width="20" height="10"/>
    <PROBE/>
  </ROW>)")));
  ASSERT_EQ(1u, g_probes.size());
  EXPECT_EQ(30, g_probes[0].fontHeight);
  EXPECT_TRUE(g_probes[0].inSkinRoot);
}

TEST_F(SkinBuilder, LightModeAndSystemWidgetsChooseTheHosting)
{
  // Light mode: one adapter for the skin, the widgets are light children of its root.
  ASSERT_TRUE(Load(Skin(R"(width="100" height="50")", R"(
  <CURVE_GRAPH curve_id="c" width="20" height="10"/>
  <CURVE_GRAPH curve_id="c" width="20" height="10" system_widget="true"><PROBE/></CURVE_GRAPH>)")));
  // One adapter for the skin and one for the system widget. The graph without system_widget adds
  // no native widget and is the single child of the light root.
  EXPECT_EQ(2u, Data().GetNativeWidgets().size());
  EXPECT_EQ(1u, ChildRectangles(m_window->GetLightRoot()).size());
  // The system widget's children are light children of its own adapter.
  ASSERT_EQ(1u, g_probes.size());
  GUI::IWidget* adapter = Data().GetNativeWidgets()[1];
  EXPECT_TRUE(adapter->IsCreated());
  EXPECT_EQ(adapter, g_probes[0].lightParent->GetHostWidget());

  // Without light mode every widget gets a window, whatever system_widget says.
  g_probes.clear();
  // The first window has been created, so this Load makes a new one; Data() and the light root
  // below belong to that new window.
  ASSERT_TRUE(Load(Skin(R"(width="100" height="50" light_mode="false")", R"(
  <CURVE_GRAPH curve_id="c" width="20" height="10" system_widget="false"/>
  <CURVE_GRAPH curve_id="c" width="20" height="10"/>)")));
  EXPECT_EQ(2u, Data().GetNativeWidgets().size());
  EXPECT_TRUE(ChildRectangles(m_window->GetLightRoot()).empty());
  for (GUI::IWidget* widget : Data().GetNativeWidgets())
  {
    EXPECT_TRUE(widget->IsCreated());
    EXPECT_EQ(m_window.get(), widget->GetParentWidget());
  }
}

TEST_F(SkinBuilder, NativeSiblingsOpenInDocumentOrderEachAboveTheLast)
{
  ASSERT_TRUE(Load(Skin(R"(width="100" height="50" light_mode="false")", R"(
  <CURVE_GRAPH curve_id="c" width="10" height="10"/>
  <CURVE_GRAPH curve_id="c" width="10" height="10"/>
  <CURVE_GRAPH curve_id="c" width="10" height="10"/>)")));
  std::vector<GUI::IWidget*> topFirst;
  // Native children are listed from the top down, whereas ChildRectangles lists light children
  // from the bottom up. GetNativeWidgets keeps the order of building, so the expected list is its
  // reverse: the last one built is on top.
  std::unique_ptr<Containers::IIterator<GUI::IWidget>> it(m_window->CreateChildIterator());
  for (it->First(); !it->IsDone(); it->Next())
    topFirst.push_back(it->Get());
  const std::vector<GUI::IWidget*>& built = Data().GetNativeWidgets();
  EXPECT_EQ((std::vector<GUI::IWidget*>{built[2], built[1], built[0]}), topFirst);
}

TEST_F(SkinBuilder, TheBackgroundImageSizesTheWindowUnlessTiled)
{
  m_folder.Write("skin/back.bmp", Picture(30, 20));
  struct CCase
  {
    const char* attributes;
    int width;
    int height;
  } const cases[] = {
      {R"(background_image="back.bmp")", 30, 20},
      {R"(background_image="back.bmp" light_mode="false")", 30, 20},
      {R"(background_image="back.bmp" width="45")", 45, 33}, // the window's height before the load
      // Tiled, the image has no size: the content gives it.
      {R"(background_image="back.bmp" repeat="true")", 50, 8},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    m_window = std::make_unique<CGUISkinWindow>();
    // Load keeps this window because it is not created yet, so the size set here survives until
    // the skin is applied. The third case shows it: the width comes from the attribute, and the
    // height stays 33 instead of the image's 20.
    m_window->SetSize(Core::C2DPoint(70, 33));
    ASSERT_TRUE(Load(Skin(c.attributes, R"(<CURVE_GRAPH curve_id="c" width="50" height="8"/>)")));
    EXPECT_EQ(c.width, m_window->GetClientSize().x);
    EXPECT_EQ(c.height, m_window->GetClientSize().y);
  }
}

TEST_F(SkinBuilder, LayoutPropertiesFollowLinksAndFormulas)
{
  ASSERT_TRUE(Load(Skin(R"(width="200" height="50" internal_h_align="left" internal_v_align="top")", R"(
  <ROW id="row" h_align="left" v_align="top">
    <CURVE_GRAPH curve_id="c" width="20" height="10"/>
    <CURVE_GRAPH id="second" curve_id="c" width="20" height="10"/>
  </ROW>
  <MODEL>
    <PARAM id="gap" min="0" max="50" default="0" exposed="true"/>
    <PARAM_LINK from="gap" to="row.spacing"/>
    <FORMULA_PARAM id="shown" formula="second.visible*10" exposed="true"/>
  </MODEL>)")));
  EXPECT_EQ(20, ChildRectangles(m_window->GetLightRoot())[1][0]);
  // Setting the parameter moves the second graph from 20 + 0 to 20 + 15 = 35 with no new load and
  // no layout call from the test.
  GetParam("gap", m_window->GetSkinModel().GetObjects())->SetValue(15.0f);
  EXPECT_EQ(35, ChildRectangles(m_window->GetLightRoot())[1][0]);
  // The visible property reads as 1 while the graph is shown, so the formula gives 10, and 0 once
  // the graph is hidden.
  EXPECT_EQ(10.0f, Value("shown"));
  GetParam("second.visible", m_window->GetSkinModel().GetObjects())->SetValue(0.0f);
  EXPECT_EQ(0.0f, Value("shown"));
}

TEST_F(SkinBuilder, RestoredPublishedValuesStayInTheirRange)
{
  ASSERT_TRUE(Load(Skin("", R"(
  <ROW id="row"/>
  <MODEL><PERSISTENT_PARAMS param_ids="row.flex;row.h_align"/></MODEL>)")));
  CSkinModel::CState state;
  // A number beyond the range is pulled to the nearest limit, here 100. NaN has no nearest limit,
  // since it compares false with both, and gives the default.
  state.AddParam("row.flex", 1e30f);
  state.AddParam("row.h_align", std::nanf(""));
  m_window->GetSkinModel().SetState(state);
  EXPECT_EQ(100.0f, Value("row.flex"));
  EXPECT_EQ(1.0f, Value("row.h_align")); // the default, centred
}

TEST_F(SkinBuilder, HostileValuesAreBoundedAndSizesAndEscapingPathsRefused)
{
  // A width of exactly 4096 is still accepted, while the cases below refuse 4097. Margins and
  // spacings that are far too large are bounded without failing the load, unlike sizes.
  ASSERT_TRUE(Load(Skin(R"(width="4096" height="50")", R"(
  <ROW margin="999999999" spacing="-999999999">
    <CURVE_GRAPH curve_id="c" width="1e40" height="4096"/>
  </ROW>)")));
  EXPECT_EQ(Limits::kMaxWindowExtent, m_window->GetClientSize().x);
  const CRectangles rectangles = ChildRectangles(m_window->GetLightRoot());
  ASSERT_EQ(1u, rectangles.size());
  // Only the range is checked here, not the exact place, and for both signs.
  for (int value : rectangles[0])
  {
    EXPECT_LE(value, 3 * Limits::kMaxPixelExtent);
    EXPECT_GE(value, -3 * Limits::kMaxPixelExtent);
  }

  // This file really exists, one level above the skin's folder, so its refusal is due to the path
  // and not to a missing file.
  m_folder.Write("outside.bmp", Picture(4, 4));
  m_folder.Write("skin/wide.bmp", Picture(5000, 2));
  // The size and font limits look at the magnitude, so -5000 and -2000 are refused like their
  // positive counterparts, and the message repeats the value as it was written.
  struct CCase
  {
    const char* attributes;
    const char* body;
    const char* error;
  } const cases[] = {
      {R"(background_image="../outside.bmp")", "",
       "- error: '../outside.bmp': the path leads outside the skin's folder"},
      {R"(background_image="/dev/zero")", "", "- error: '/dev/zero': the path leads outside the skin's folder"},
      {R"(cursor="../outside.cur" light_mode="false")", "",
       "- error: '../outside.cur': the path leads outside the skin's folder"},
      {R"(width="99999999999" height="50")", "",
       "- error: SKIN: width 99999999999 is more than the 4096 pixels a skin window may have"},
      {R"(background_image="wide.bmp")", "",
       "- error: SKIN: the background image's size 5000 x 2 is more than the 4096 pixels a skin window may have"},
      {R"(width="50" height="4097")", "",
       "- error: SKIN: height 4097 is more than the 4096 pixels a skin window may have"},
      {"", R"(<ROW><CURVE_GRAPH curve_id="c" width="10" height="-5000"/></ROW>)",
       "- error: CURVE_GRAPH: height -5000 is more than the 4096 pixels a widget may have"},
      {"", R"(<TEXT value="x" font_size="100000"/>)",
       "- error: TEXT: font_size 100000 is more than the 1024 pixels a font may have"},
      {"", R"(<ROW font_height="-2000"/>)",
       "- error: ROW: font_height -2000 is more than the 1024 pixels a font may have"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    SCOPED_TRACE(c.body);
    // Made here so that Load does not switch the report off; the error text is read from the
    // message box.
    m_window = std::make_unique<CGUISkinWindow>();
    EXPECT_FALSE(Load(Skin(c.attributes, c.body)));
    // Taking the boxes also empties the list, so each case sees exactly its own.
    const auto boxes = Win32StandIn::TakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].text.find(c.error)) << boxes[0].text;
  }
}

} // namespace
