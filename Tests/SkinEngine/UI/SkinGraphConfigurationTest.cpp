// How skins set up the axes of graph widgets and what those widgets publish: the prefixed
// viewer-configuration attributes, orientation, styles, extra pixels and the grid's warning;
// and the control, meter and pushed-state readers that other widget elements share.

#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUIColorScaleViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUIGrid.h"
#include "Zentu/DataModel/GUIWidgets/GUIXYCurvesViewer.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Paint.h"
#include "SkinEngine/SkinTestFiles.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;
using DataModel::Controls::IParamViewerConfig;
using DataModel::GUIWidgets::CGUICurveViewer;
using DataModel::GUIWidgets::CXYCurvesViewer;

namespace {

// The argument starts at 1 so that a logarithmic scale is possible, and it spans two decades so
// that linear and logarithmic positions differ clearly.
const char* const kCurve =
    R"(<MODEL><FORMULA_CURVE id="c" formula="x" x_min="1" x_max="100" y_min="0" y_max="1"/></MODEL>)";

// Loads a skin body into a 100 by 50 root without any default model, so each test supplies the
// objects it binds. Load reports success as a bool and leaves message boxes waiting, because some
// tests need to tell a warning from a failure.
class GraphConfiguration : public ::testing::Test
{
protected:
  GraphConfiguration() : m_host(ZentuTest::CreateTestHost(0, 0, 200, 200)) { Win32StandIn::TakeMessageBoxes(); }
  ~GraphConfiguration() override { DestroyWindow(m_host); }

  bool Load(const std::string& body)
  {
    // Each load starts from an emptied window, so widget references and parameter pointers taken
    // from the previous skin must not be used after it.
    m_window.Destroy();
    // Clears boxes left from before, so a later TakeMessageBoxes returns those of this load alone.
    Win32StandIn::TakeMessageBoxes();
    m_folder.Write("skin.xml", "<SKIN width=\"100\" height=\"50\">" + body + "</SKIN>");
    return m_window.Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str());
  }

  template <class T>
  T& Widget()
  {
    for (GUI::ILightWidget* widget : dynamic_cast<CGUISkinData&>(m_window.GetSkinUI()).GetLightWidgets())
      if (auto* found = dynamic_cast<T*>(widget))
        return *found;
    // The function returns a reference and has no null to give back, so a missing widget ends the
    // test with an exception.
    throw std::runtime_error("no such widget");
  }
  ICaptureParam* Param(const char* id) { return GetParam(id, m_window.GetSkinModel().GetObjects()); }
  IConstCaptureParam* ConstParam(const char* id) { return GetConstParam(id, m_window.GetSkinModel().GetObjects()); }

  // Links that make the skin use the published identifiers.
  static std::string Using(const std::vector<const char*>& ids)
  {
    std::string model = "<MODEL>";
    int n = 0;
    for (const char* id : ids)
    {
      // The running number keeps the sinks' identifiers distinct within one model.
      const std::string sink = "sink" + std::to_string(n++);
      model += "<PARAM id=\"" + sink + "\" min=\"-1000\" max=\"1000\"/><PARAM_LINK from=\"" + id + "\" to=\"" + sink +
               "\"/>";
    }
    return model + "</MODEL>";
  }

  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
  CGUISkinWindow m_window;
};

TEST_F(GraphConfiguration, PrefixedAttributesSetEachAxisOfACurveGraph)
{
  // One row holds the attributes of a graph and the five settings expected on its x axis. The y
  // axis is checked once, after the loop.
  struct Case
  {
    const char* attributes;
    int positions;
    float zoom;
    float offset;
    bool zoomPositions;
    bool reversed;
  };
  // The first row gives the defaults that the later rows fall back on: count -1, zoom 1, offset 0,
  // zoomed positions on and not reversed.
  const Case cases[] = {
      {"", -1, 1.0f, 0.0f, true, false},
      {R"(x_positions_count="5" x_zoom="3" x_offset="0.25" x_zoom_positions="false" x_reverse="true")", 5, 3.0f, 0.25f,
       false, true},
      // -1 keeps the axis's own count, 0 is one position; only the exact words count.
      {R"(x_positions_count="-1" x_zoom_positions="False" x_reverse="TRUE")", -1, 1.0f, 0.0f, true, false},
      {R"(x_positions_count="0")", 1, 1.0f, 0.0f, true, false},
      // Numbers that are not numbers, or not finite, leave the defaults.
      {R"(x_positions_count="many" x_zoom="nan" x_offset="inf")", -1, 1.0f, 0.0f, true, false},
      // The other axis's attributes leave this one alone.
      {R"(y_positions_count="3" y_zoom="2")", -1, 1.0f, 0.0f, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Load(std::string(kCurve) + R"(<CURVE_GRAPH curve_id="c" )" + c.attributes + "/>"));
    // Taken anew on each pass, since the Load above replaced the graph that the previous reference
    // pointed into.
    const IParamViewerConfig& x = Widget<CGUICurveViewer>().GetCurveViewer().GetXConfig();
    EXPECT_EQ(x.GetPositionsCount(), c.positions);
    EXPECT_FLOAT_EQ(x.GetZoom(), c.zoom);
    EXPECT_FLOAT_EQ(x.GetOffset(), c.offset);
    EXPECT_EQ(x.GetZoomPositions(), c.zoomPositions);
    EXPECT_EQ(x.IsReversed(), c.reversed);
  }
  // The window still holds the skin of the last case, so this is the axis set by
  // y_positions_count="3" and y_zoom="2".
  const IParamViewerConfig& y = Widget<CGUICurveViewer>().GetCurveViewer().GetYConfig();
  EXPECT_EQ(y.GetPositionsCount(), 3);
  EXPECT_FLOAT_EQ(y.GetZoom(), 2.0f);
}

TEST_F(GraphConfiguration, ScaleAndResponseCurveWordsChangeTheMapping)
{
  struct Case
  {
    const char* attributes;
    // On the linear scale 10 lies at (10 - 1) / (100 - 1) = 9/99, about 0.09. On the logarithmic
    // one it lies at (1 - 0) / (2 - 0) = 0.5, taking base 10 logarithms of 1, 10 and 100. "Log"
    // with a capital gives the linear result.
    float positionOf10;
  };
  // The curve's argument runs from 1 to 100: 10 lies half way on a log scale.
  const Case cases[] = {{"", 9.0f / 99.0f}, {R"(x_scale="log")", 0.5f}, {R"(x_scale="Log")", 9.0f / 99.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Load(std::string(kCurve) + R"(<CURVE_GRAPH curve_id="c" )" + c.attributes + "/>"));
    EXPECT_NEAR(Widget<CGUICurveViewer>().GetCurveViewer().GetXConfig().ValueToPosition(10.0f, false), c.positionOf10,
                1e-5f);
  }
  // The value axis runs from 0 to 1, so without a response curve 0.5 maps to itself. "square" must
  // move it, while the unknown word "squared" leaves it where it was.
  ASSERT_TRUE(Load(std::string(kCurve) + R"(<CURVE_GRAPH curve_id="c" y_response_curve="square"/>)"));
  EXPECT_NE(Widget<CGUICurveViewer>().GetCurveViewer().GetYConfig().ValueToPosition(0.5f, false), 0.5f);
  ASSERT_TRUE(Load(std::string(kCurve) + R"(<CURVE_GRAPH curve_id="c" y_response_curve="squared"/>)"));
  EXPECT_FLOAT_EQ(Widget<CGUICurveViewer>().GetCurveViewer().GetYConfig().ValueToPosition(0.5f, false), 0.5f);
}

TEST_F(GraphConfiguration, ACurveGraphPublishesItsAxesOrientationSmoothingAndOverflow)
{
  // The expected numbers follow from these attributes: a 100 by 50 graph, x zoomed 3 times with a
  // maximum of 20, and nothing set for y. The sinks from Using make the skin publish the listed
  // identifiers.
  ASSERT_TRUE(Load(std::string(kCurve) +
                   R"(<CURVE_GRAPH id="g" curve_id="c" width="100" height="50" x_zoom="3" x_max_zoom="20"
                                   x_positions_count="4" anti_alias="false"/>)" +
                   Using({"g.x_zoom", "g.y_zoom", "g.x_offset", "g.x_positions_count", "g.x_reverse", "g.orientation",
                          "g.anti_alias", "g.x_extra_pixels", "g.y_extra_pixels"})))
      << Win32StandIn::TakeMessageBoxes().size();
  CGUICurveViewer& graph = Widget<CGUICurveViewer>();
  IParamViewerConfig& x = graph.GetCurveViewer().GetXConfig();

  ICaptureParam* zoom = Param("g.x_zoom");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->GetInfo().GetType(), 2);
  EXPECT_FLOAT_EQ(zoom->GetInfo().GetMin(), 1.0f);
  // The range's upper end comes from x_max_zoom. The y axis has no such attribute and gets 10.
  EXPECT_FLOAT_EQ(zoom->GetInfo().GetMax(), 20.0f);
  EXPECT_FLOAT_EQ(zoom->GetValue(), 3.0f);
  EXPECT_FLOAT_EQ(Param("g.y_zoom")->GetInfo().GetMax(), 10.0f);

  // Both ways: the model drives the configuration, and a zoom set elsewhere reaches the model.
  zoom->SetValue(4.0f);
  EXPECT_FLOAT_EQ(x.GetZoom(), 4.0f);
  Param("g.x_offset")->SetValue(0.5f);
  EXPECT_FLOAT_EQ(x.GetOffset(), 0.5f);

  IConstCaptureParam* extra = ConstParam("g.x_extra_pixels");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->GetInfo().GetType(), 1);
  // The overflow is the size times the zoom beyond 1. The model has by now set the zoom to 4, so
  // 100 * (4 - 1) = 300; at 2.5 it is 100 * 1.5 = 150, and the unzoomed y axis has 50 * 0 = 0.
  EXPECT_FLOAT_EQ(extra->GetValue(), 300.0f);
  // Set on the axis itself, not through the model, so the published zoom and the overflow have to
  // be told about the change.
  x.SetZoom(2.5f);
  EXPECT_FLOAT_EQ(zoom->GetValue(), 2.5f);
  EXPECT_FLOAT_EQ(extra->GetValue(), 150.0f);
  EXPECT_FLOAT_EQ(ConstParam("g.y_extra_pixels")->GetValue(), 0.0f);

  // A list over 0..1 whose writes reach the axis truncated, not clamped.
  ICaptureParam* positions = Param("g.x_positions_count");
  // The published range does not bound the value: 4 is read back although the maximum is 1, and
  // writing 100.7 gives the axis 100 positions.
  EXPECT_FLOAT_EQ(positions->GetInfo().GetMax(), 1.0f);
  EXPECT_FLOAT_EQ(positions->GetValue(), 4.0f);
  positions->SetValue(100.7f);
  EXPECT_EQ(x.GetPositionsCount(), 100);

  // Switches are published as numbers, where 1 stands for reversed, vertical or smoothed.
  Param("g.x_reverse")->SetValue(1.0f);
  EXPECT_TRUE(x.IsReversed());
  Param("g.orientation")->SetValue(1.0f);
  EXPECT_TRUE(graph.GetCurveViewer().IsVertical());
  ICaptureParam* smooth = Param("g.anti_alias");
  EXPECT_FLOAT_EQ(smooth->GetValue(), 0.0f);
  smooth->SetValue(1.0f);
  EXPECT_TRUE(graph.GetCurveGraphics().IsAntiAlias());
}

// Only a graph given a wheel parameter takes the mouse: the others stay transparent to clicks.
// Its control steps the parameter a position at a time and joins the skin's gestures.
TEST_F(GraphConfiguration, AWheelParameterMakesTheGraphTakeTheWheel)
{
  ASSERT_TRUE(Load(R"(<MODEL><FORMULA_CURVE id="c" formula="x" x_min="1" x_max="100" y_min="0" y_max="1"/>
    <PARAM id="span" type="integer" min="0" max="4"/></MODEL>
    <LAYER_STACK><CURVE_GRAPH id="plain" curve_id="c" width="100" height="40"/>
    <CURVE_GRAPH id="zoomed" curve_id="c" width="100" height="40" wheel_param_id="span"/></LAYER_STACK>)"));
  // Widget would return just the first graph, so both are collected here. The indexes rely on the
  // widgets being listed in the order the skin names them.
  std::vector<CGUICurveViewer*> graphs;
  for (GUI::ILightWidget* widget : dynamic_cast<CGUISkinData&>(m_window.GetSkinUI()).GetLightWidgets())
    if (auto* graph = dynamic_cast<CGUICurveViewer*>(widget))
      graphs.push_back(graph);
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_FALSE(graphs[0]->IsMouseSensitive());
  EXPECT_FALSE(graphs[0]->IsHoverWheel());
  EXPECT_TRUE(graphs[1]->IsMouseSensitive());
  EXPECT_TRUE(graphs[1]->IsHoverWheel());
  // Compares addresses, since the control must work on the model's own parameter object and not on
  // one with equal settings.
  EXPECT_EQ(&graphs[1]->GetWheelControl().GetParam(), Param("span"));
  // An integer range of 0 to 4 has four steps, so one step is 1/4 of the normalised range.
  EXPECT_FLOAT_EQ(DataModel::GUIWidgets::KnobUnitStep(graphs[1]->GetWheelControl(), 0.0f), 0.25f);
}

TEST_F(GraphConfiguration, WithoutAnIdOrAUseNothingIsPublished)
{
  // The first graph has no id. The second has one, but the model uses only its x_zoom, so the
  // remaining identifiers of that graph must not exist either.
  ASSERT_TRUE(Load(std::string(kCurve) + R"(<CURVE_GRAPH curve_id="c" x_zoom="2"/><CURVE_GRAPH id="h" curve_id="c"/>)" +
                   Using({"h.x_zoom"})));
  EXPECT_EQ(Param("h.x_zoom") != nullptr, true);
  EXPECT_EQ(Param("h.y_zoom"), nullptr);
  EXPECT_EQ(ConstParam("h.x_extra_pixels"), nullptr);
  // An empty id joined to the suffix would give this name, so finding it would mean that the graph
  // without an id had published its axes.
  EXPECT_EQ(Param(".x_zoom"), nullptr);
}

TEST_F(GraphConfiguration, AnXYGraphReadsEachCurvesAxesUnderItsOwnPrefixAndOneOrientation)
{
  // The orientation is given once without a prefix and must reach both curves, whereas each zoom
  // and position count reaches only the curve whose prefix it carries.
  ASSERT_TRUE(Load(std::string(kCurve) +
                   R"(<XY_CURVES_GRAPH id="xy" x_curve_id="c" y_curve_id="c" width="100" height="50"
                        orientation="vertical" x_curve.y_zoom="2" y_curve.y_zoom="3" y_curve.x_positions_count="7"/>)" +
                   Using({"xy.x_curve.orientation", "xy.y_curve.y_zoom", "xy.x_extra_pixels", "xy.y_extra_pixels",
                          "xy.graph_style", "xy.positions_count"})));
  CXYCurvesViewer& graph = Widget<CXYCurvesViewer>();
  EXPECT_TRUE(graph.GetXViewer().IsVertical());
  EXPECT_TRUE(graph.GetYViewer().IsVertical());
  EXPECT_FLOAT_EQ(graph.GetXViewer().GetYConfig().GetZoom(), 2.0f);
  EXPECT_FLOAT_EQ(graph.GetYViewer().GetYConfig().GetZoom(), 3.0f);
  EXPECT_EQ(graph.GetYViewer().GetXConfig().GetPositionsCount(), 7);
  EXPECT_FLOAT_EQ(Param("xy.y_curve.y_zoom")->GetValue(), 3.0f);
  ASSERT_NE(Param("xy.x_curve.orientation"), nullptr);
  // The overflow follows each curve's value axis: the x curve's across, the y curve's down.
  EXPECT_FLOAT_EQ(ConstParam("xy.x_extra_pixels")->GetValue(), 100.0f);
  // Both overflows are 100, but from different sums: 100 * (2 - 1) across for the x curve and 50 *
  // (3 - 1) down for the y curve.
  EXPECT_FLOAT_EQ(ConstParam("xy.y_extra_pixels")->GetValue(), 100.0f);

  ICaptureParam* style = Param("xy.graph_style");
  EXPECT_FLOAT_EQ(style->GetValue(), 0.0f); // dots
  style->SetValue(1.0f);
  EXPECT_EQ(graph.GetXYCurvesGraphics().GetGraphStyle(), 1);
  // Checks that a write to the published count reaches the graphics, as the style did above.
  Param("xy.positions_count")->SetValue(50.0f);
  EXPECT_EQ(graph.GetXYCurvesGraphics().GetPositionsCount(), 50);
}

TEST_F(GraphConfiguration, AGridWithoutAnyParameterWarnsAndOneWithOnlyYDoesNot)
{
  const std::string model = R"(<MODEL><PARAM id="p" min="-1" max="1" exposed="true"/></MODEL>)";
  // One bound axis is enough to keep the grid quiet, so no message box may be waiting after this
  // load.
  ASSERT_TRUE(Load(model + R"(<GRID y_param_info_id="p.info" y_positions_count="3"/>)"));
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
  // The load still succeeds without any parameter: the box is a warning and does not stop the
  // skin.
  ASSERT_TRUE(Load(model + R"(<GRID/>)"));
  const auto boxes = Win32StandIn::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("GRID, not connected to any parameter information (x or y)"), std::string::npos);
}

TEST_F(GraphConfiguration, GridAndColourScaleAxesFollowTheirParameterInfoUntilTheSkinIsReleased)
{
  ASSERT_TRUE(Load(R"(<MODEL><PARAM id="p" min="-1" max="1" exposed="true"/>
                      <PARAM id="q" min="0" max="10" exposed="true"/></MODEL>
                      <LAYER_STACK><GRID x_param_info_id="p.info" y_param_info_id="q.info"/>
                                   <COLOR_SCALE param_info_id="q.info"/></LAYER_STACK>)"));
  ISkinDynamicObjectsDictionary& objects = m_window.GetSkinModel().GetObjects();
  const DataModel::Objects::IConstParamInfo* p = GetParamInfo("p.info", objects);
  const DataModel::Objects::IConstParamInfo* q = GetParamInfo("q.info", objects);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  DataModel::GUIWidgets::CGUIGrid& grid = Widget<DataModel::GUIWidgets::CGUIGrid>();
  DataModel::GUIWidgets::CGUIColorScaleViewer& scale = Widget<DataModel::GUIWidgets::CGUIColorScaleViewer>();
  // Addresses are compared here and below, because the axes must refer to the model's own
  // information objects in order to follow them.
  EXPECT_EQ(p, &grid.GetXConfig().GetParamInfo());
  EXPECT_EQ(q, &grid.GetYConfig().GetParamInfo());
  EXPECT_EQ(q, &scale.GetConfig().GetParamInfo());

  // Releases the skin's bindings but keeps its widgets, so the references taken above are still
  // usable. Every axis must now point at the model's placeholder, and no longer at the information
  // of p or q.
  m_window.GetSkinUI().Disconnect();
  const DataModel::Objects::IConstParamInfo* missing = &m_window.GetSkinModel().GetMissingParam().GetInfo();
  EXPECT_EQ(missing, &grid.GetXConfig().GetParamInfo());
  EXPECT_EQ(missing, &grid.GetYConfig().GetParamInfo());
  EXPECT_EQ(missing, &scale.GetConfig().GetParamInfo());
}

TEST_F(GraphConfiguration, GridLinesTakeTheirColoursFromTheLinesColourOrTheTextColour)
{
  const std::string model = R"(<MODEL><PARAM id="p" min="-1" max="1" exposed="true"/></MODEL>)";
  struct Case
  {
    // The colours must be listed in ascending order, because the ones found are sorted before the
    // comparison. Black is in each list as the background.
    const char* skin;
    std::vector<uint32_t> colours;
  };
  const Case cases[] = {
      // Subdivisions follow the major lines' colour when they have none of their own.
      {R"(<GRID x_param_info_id="p.info" x_positions_count="5" x_subdiv_count="1" color="#FF0000" origin_color="#0000FF"
                width="100" height="50"/>)",
       {0x000000, 0x0000FF, 0xFF0000}},
      // Without colours every line is in the text colour the element inherits.
      {R"(<ROW text_color="#00FF00"><GRID x_param_info_id="p.info" x_positions_count="5" x_subdiv_count="1" width="100"
                height="50"/></ROW>)",
       {0x000000, 0x00FF00}},
      {R"(<GRID x_param_info_id="p.info" x_positions_count="5" color="FF0000" origin_color="x#0000FF" width="100"
                height="50"/>)",
       {0x000000}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.skin);
    ASSERT_TRUE(Load(model + c.skin));
    // The grid has to be painted before the capture reads the window, so the pending paint is
    // forced and the queue emptied.
    UpdateWindow(m_host);
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    const Win32StandIn::CWindowImage image = Win32StandIn::CaptureWindow(m_host);
    // Collects each distinct colour once over the skin's 100 by 50 pixels and leaves out the rest
    // of the 200 by 200 host. The exact comparison also fails on blended shades, so the lines have
    // to be drawn in pure colours.
    std::vector<uint32_t> seen;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x)
        if (std::find(seen.begin(), seen.end(), image.At(x, y)) == seen.end())
          seen.push_back(image.At(x, y));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.colours);
  }
}

TEST_F(GraphConfiguration, NumbersBeyondAnyDisplayAreKeptToBoundsAndStillDraw)
{
  const std::string model = std::string(kCurve) + R"(<MODEL><PARAM id="p" min="-1" max="1" exposed="true"/></MODEL>)";
  // Each number parses but is far too large to draw with. The window is then painted, so a loop
  // that ran over two thousand million lines or samples would hang the test here.
  ASSERT_TRUE(Load(model + R"(<LAYER_STACK>
      <GRID x_param_info_id="p.info" y_param_info_id="p.info" x_positions_count="2000000000" y_subdiv_count="2000000000"
            x_zoom="1e30" width="100" height="50"/>
      <CURVE_GRAPH curve_id="c" sample_rate="1e30" x_positions_count="-2000000000" y_zoom="1e38" width="100"
                   height="50"/></LAYER_STACK>)"));
  UpdateWindow(m_host);
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  CGUICurveViewer& graph = Widget<CGUICurveViewer>();
  // A large negative count ends up as -1, the value that keeps the axis's own count.
  EXPECT_EQ(graph.GetCurveViewer().GetXConfig().GetPositionsCount(), -1);
  EXPECT_LE(graph.GetCurveViewer().GetYConfig().GetZoom(), 1.0e6f);
  // The overflow is computed from the zoom, so a zoom left at 1e38 could push it out of the range
  // of a float.
  EXPECT_TRUE(std::isfinite(graph.GetCurveGraphics().GetYExtraPixels()));
  ASSERT_TRUE(Load(std::string(kCurve) + R"(<CURVE_GRAPH curve_id="c" x_positions_count="2000000000"/>)"));
  // The upper bound allows 1 << 20 = 1048576 positions.
  EXPECT_LE(Widget<CGUICurveViewer>().GetCurveViewer().GetXConfig().GetPositionsCount(), 1 << 20);
}

// The readers that other widget elements call, on a builder of their own.
class SharedReaders : public ::testing::Test
{
protected:
  // The builder works on a window that has loaded no skin, so the model holds just what a test
  // publishes or binds through the readers.
  SharedReaders() : m_builder(m_window, m_log, m_parser)
  {
    // With a range of 0 to 10 and a value of 5, the normalised value starts at 0.5, which the
    // tests for published values build on.
    m_param.GetInfo().CopyFrom(DataModel::Objects::CParamInfo("p", 2, 0.0f, 10.0f, 5.0f));
    m_param.SetValue(5.0f);
  }
  // Destroys the window's content while the control, meter and state are still alive, since the
  // body of a destructor runs before the members go.
  ~SharedReaders() override { m_window.Destroy(); }

  ISkinModel& Model() { return m_window.GetSkinUI().GetModel(); }
  // Marks an identifier as used, as a link in a skin would. It must come before the reader is
  // called, because the reader publishes only what is used.
  void Use(const char* id) { Model().GetExposure().AddUsedId(id); }
  Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
  {
    Containers::CNamedAttributes attributes;
    for (const auto& value : values)
      attributes.SetValue(value.first, value.second);
    return attributes;
  }

  // Outlive the window, whose model holds wrappers over them.
  DataModel::Objects::CCaptureParam m_param;
  // The control and the meter hold on to m_param, and the state to m_light, so those two must stay
  // declared ahead of their users.
  DataModel::Controls::CParamControl m_control{m_param};
  DataModel::Controls::CParamViewer m_meter{m_param};
  GUI::LightWidgets::CGraphicsLightWidget m_light{nullptr};
  DataModel::GUIWidgets::CPushableWidgetState m_state{m_light};
  CoreUtilities::CMemMessageLog m_log;
  CGUISkinWindow m_window;
  CSkinParser m_parser{&m_log};
  CSkinUIElementsHandler m_builder;
};

TEST_F(SharedReaders, AControlTakesItsFineRatioPublishesItsValueAndJoinsTheSkinsGestures)
{
  DataModel::Controls::CParamControl& control = m_control;
  Use("k.value");
  ASSERT_TRUE(ApplyControlConfigAttributes(
      m_builder, control, Attributes({{"id", "k"}, {"fine_ratio", "4"}, {"positions_count", "11"}}), ""));
  EXPECT_EQ(control.GetFineRatio(), 4);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  ICaptureParam* value = GetParam("k.value", Model().GetObjects());
  ASSERT_NE(value, nullptr);
  // The published value is normalised: 5 in the range 0 to 10 reads 0.5, and writing 1.0 sets the
  // parameter to 10.
  EXPECT_FLOAT_EQ(value->GetValue(), 0.5f);
  value->SetValue(1.0f);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 10.0f);
  // The skin's capture follows the control's gesture once the control's widget is the model's.
  control.Capture();
  EXPECT_FALSE(m_window.GetSkinUI().IsCaptured());
  control.Release();
  // Until this call the gesture does not reach the skin, as the first capture shows. Listing hands
  // over what the builder has gathered for the widget, and from then on the skin sees the
  // control's captures.
  m_builder.ListWidgetHoldings();
  control.Capture();
  EXPECT_TRUE(m_window.GetSkinUI().IsCaptured());
  control.Release();
  EXPECT_FALSE(m_window.GetSkinUI().IsCaptured());
  m_window.GetSkinUI().RemoveCapture(&control);

  // The control still has a ratio of 4 from the first call. A word that is not a number must set
  // it to the default of 10, not keep the 4.
  ASSERT_TRUE(ApplyControlConfigAttributes(m_builder, control, Attributes({{"fine_ratio", "fine"}}), ""));
  EXPECT_EQ(control.GetFineRatio(), 10);
  m_builder.DropWidgetHoldings();
}

// Counts the placeholder connections the skin's release makes.
struct CCountedTarget : Core::TIConnect<IConstCaptureParam>
{
  // Ignores the parameter it is given; the number of calls is all the test needs.
  void Connect(IConstCaptureParam&) override { ++connections; }
  int connections = 0;
};

TEST_F(SharedReaders, ABindingPutsItsPlaceholderBackOnlyIfItsWidgetJoinedTheSkin)
{
  // Dropped as a failed hand-over drops it: the widget is gone, and the release must not reach it.
  CCountedTarget dropped, listed;
  // Both targets are bound in the same way, and the one difference is whether the holdings are
  // dropped or listed afterwards. Each of those calls must come before the next binding, so that
  // it settles one target alone.
  m_builder.GetBindings().ReadOnlyParam(dropped, Attributes({{"param_id", "p"}}));
  m_builder.DropWidgetHoldings();
  m_builder.GetBindings().ReadOnlyParam(listed, Attributes({{"param_id", "p"}}));
  m_builder.ListWidgetHoldings();
  // The release makes the placeholder connection, so the listed target is called once and the
  // dropped one not at all.
  m_window.GetSkinUI().Disconnect();
  EXPECT_EQ(dropped.connections, 0);
  EXPECT_EQ(listed.connections, 1);
}

TEST_F(SharedReaders, AMeterPublishesItsValueReadOnlyAndAPushedStateRangesToTwo)
{
  DataModel::Controls::CParamViewer& meter = m_meter;
  Use("m.value");
  ASSERT_TRUE(ExposeValue(Attributes({{"id", "m"}}), meter, m_builder));
  IConstCaptureParam* value = GetConstParam("m.value", Model().GetObjects());
  ASSERT_NE(value, nullptr);
  // The identifier is found through the read-only lookup but must not be available for writing.
  EXPECT_EQ(GetParam("m.value", Model().GetObjects()), nullptr);
  m_param.SetValue(2.5f);
  // 2.5 in the range 0 to 10 is 0.25. The value was changed after publishing, so the published
  // object has to follow the parameter.
  EXPECT_FLOAT_EQ(value->GetValue(), 0.25f);

  DataModel::GUIWidgets::CPushableWidgetState& state = m_state;
  Use("b.pushed");
  ASSERT_TRUE(ExposePushedState(Attributes({{"id", "b"}}), m_builder, state));
  IConstCaptureParam* pushed = GetConstParam("b.pushed", Model().GetObjects());
  ASSERT_NE(pushed, nullptr);
  EXPECT_FLOAT_EQ(pushed->GetInfo().GetMax(), 2.0f);
  state.SetPushed(true);
  // Being pushed alone gives 1, although the range reaches to 2.
  EXPECT_FLOAT_EQ(pushed->GetValue(), 1.0f);
  // Without an id there is nothing to publish, and that counts as success.
  EXPECT_TRUE(ExposePushedState(Attributes({}), m_builder, state));
}

TEST(StyleWords, PenAndDrawStylesAreExactWords)
{
  // A word in the wrong case, an unknown word and a null pointer all give style 0, so the parser
  // must accept null.
  const std::pair<const char*, int> pens[] = {{"dash", 1}, {"dot", 2},   {"dash_dot", 3}, {"dash_dot_dot", 4},
                                              {"Dash", 0}, {"solid", 0}, {nullptr, 0}};
  for (const auto& pen : pens)
    EXPECT_EQ(ParsePenStyle(pen.first), pen.second) << (pen.first != nullptr ? pen.first : "null");
  // Here the fallback is 2, so "Points" with a capital gives the same result as "solid", and so
  // does a missing attribute in the last check.
  const std::pair<const char*, int> draws[] = {{"points", 0}, {"wireframe", 1}, {"Points", 2}, {"solid", 2}};
  for (const auto& draw : draws)
  {
    Containers::CNamedAttributes attributes;
    attributes.SetValue("draw_style", draw.first);
    EXPECT_EQ(ParseDrawStyle(attributes), draw.second) << draw.first;
  }
  EXPECT_EQ(ParseDrawStyle(Containers::CNamedAttributes()), 2);
}

} // namespace
