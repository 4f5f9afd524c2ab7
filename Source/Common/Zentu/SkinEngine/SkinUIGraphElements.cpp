/*
 * Turns a skin's graph, grid, colour scale and colour map elements into widgets. AddGraphElements
 * registers a begin handler and a pre-pass handler for each tag: the pre-pass only collects the
 * ids an element refers to, the begin handler does the building. A begin handler creates its
 * widget on the model's missing curve, parameter or surface, binds it to what the attributes name,
 * applies the look and hands it to the builder through Place. Steps report failure in flags joined
 * at the end, so a failed step before Place does not stop the widget from being placed.
 */
#include "Zentu/Core/MessageLog.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/GUIWidgets/GUIColorScaleViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveGridViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUIGrid.h"
#include "Zentu/DataModel/GUIWidgets/GUISurfaceColorMap.h"
#include "Zentu/DataModel/GUIWidgets/GUIXYCurvesViewer.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIBindings.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"

#include <cmath>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;
namespace Widgets = DataModel::GUIWidgets;

// Kinds passed to CParamInfo: the switch kind serves the on/off smoothing, the list kind the other
// published properties.
constexpr int kTypeSwitch = 0;
constexpr int kTypeList = 1;
// Samples per pixel a skin can ask of a curve graph: beyond it the drawing costs without showing more.
constexpr float kMaxCurveSampleRate = 64.0f;
constexpr int kDefaultXYPositions = 1024;

// The result starts as the fallback and ReadColor's return value is ignored, so this relies on
// ReadColor leaving color untouched when the attribute gives none.
Graphics::CRGBColor ColorOr(const Attributes& attributes, const char* name, const Graphics::CRGBColor& fallback)
{
  Graphics::CRGBColor color = fallback;
  ReadColor(attributes, name, color);
  return color;
}

int PenStyle(const Attributes& attributes, const char* name)
{
  // The value is passed on as it is, null when the attribute is absent, so ParsePenStyle alone
  // decides the default style.
  return ParsePenStyle(attributes.GetValue(name));
}

// Smoothing is on unless the skin turns it off: an absent attribute or a word other than "false"
// keeps it.
bool SmoothDrawing(const Attributes& attributes)
{
  return !IsWord(attributes, "anti_alias", "false");
}

// sample_rate: 1 when absent, not a number or not finite; kept within 0..kMaxCurveSampleRate.
float CurveSampleRate(const Attributes& attributes)
{
  float rate = 1.0f;
  // Finiteness is tested before the clamp because a NaN compares false with both bounds and would
  // pass through it. So "100" gives 64 and "-2" gives 0, but an infinite rate gives 1, not 64.
  if (!ReadFloat(attributes, "sample_rate", rate) || !std::isfinite(rate))
    return 1.0f;
  return rate < 0.0f ? 0.0f : (rate > kMaxCurveSampleRate ? kMaxCurveSampleRate : rate);
}

// An empty id counts as no id. The Publish functions below then return true: an element without a
// name has nothing to publish, which is no failure.
const char* Id(const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  return id != nullptr && id[0] != '\0' ? id : nullptr;
}

// "<id>.x_extra_pixels" and "<id>.y_extra_pixels": how far the zoomed drawing overflows the
// widget, read-only, following the drawer's zoom and size.
template <class Drawer>
bool PublishExtraPixels(CSkinUIElementsHandler& builder, const Attributes& attributes, Drawer& drawer)
{
  const char* id = Id(attributes);
  if (id == nullptr)
    return true;
  // The word is both the last part of the property id and the name in the parameter info. The
  // inner lambda captures locals by reference, so it must run within the Publish call and not be
  // stored.
  auto publish = [&](const char* word, float (Drawer::*getter)() const) {
    const Core::CCharString name = MakePropertyId(id, nullptr, word);
    return PublishConstParamProperty(builder.GetModel(), name.GetString(), [&](const char*) {
      const CParamInfo info(word, kTypeList, 0.0f, 2147483648.0f, (drawer.*getter)());
      // The wrapper is built on the drawer's address and its change event, so the drawer has to
      // live as long as the property is in use.
      return DataModel::CreateConstParamWrapper<Drawer>(&drawer, info, getter, &drawer.GetExtraPixelsEvent());
    });
  };
  const bool x = publish("x_extra_pixels", &Drawer::GetXExtraPixels);
  // The call stands before "&& x" so that y is published even when x failed; the other order would
  // skip it.
  return publish("y_extra_pixels", &Drawer::GetYExtraPixels) && x;
}

// "<id>.anti_alias": the drawer's smoothing, "Off;On".
template <class Drawer>
bool PublishAntiAlias(CSkinUIElementsHandler& builder, const Attributes& attributes, Drawer& drawer)
{
  const char* id = Id(attributes);
  if (id == nullptr)
    return true;
  const Core::CCharString name = MakePropertyId(id, nullptr, "anti_alias");
  return PublishParamProperty(builder.GetModel(), name.GetString(), [&](const char*) {
    // The range 0 to 1 covers the two texts, with "Off" at 0 and "On" at 1, so the current value
    // has to be given in the same order.
    const CParamInfo info("Anti-Alias", kTypeSwitch, 0.0f, 1.0f, drawer.IsAntiAlias() ? 1.0f : 0.0f, nullptr, nullptr,
                          new DataModel::Objects::CEnumToText("Off;On", 0));
    return DataModel::CreateParamWrapper<Drawer>(&drawer, info, &Drawer::IsAntiAlias, &Drawer::SetAntiAlias);
  });
}

// "<id>.graph_style" ("Dots;Curve") and "<id>.positions_count" of an XY graph.
bool PublishXYGraphProperties(CSkinUIElementsHandler& builder, const Attributes& attributes,
                              Widgets::CXYCurvesGraphics& graphics)
{
  using Graphics = Widgets::CXYCurvesGraphics;
  const char* id = Id(attributes);
  if (id == nullptr)
    return true;
  const Core::CCharString style = MakePropertyId(id, nullptr, "graph_style");
  const bool styled = PublishParamProperty(builder.GetModel(), style.GetString(), [&](const char*) {
    // The text is chosen by the numeric graph style, so "Dots;Curve" has to stay in the order of
    // the style values, and a further style needs both a text and a higher maximum.
    const CParamInfo info("Graph Style", kTypeList, 0.0f, 1.0f, static_cast<float>(graphics.GetGraphStyle()), nullptr,
                          nullptr, new DataModel::Objects::CEnumToText("Dots;Curve", 0));
    return DataModel::CreateParamWrapper<Graphics>(&graphics, info, &Graphics::GetGraphStyle, &Graphics::SetGraphStyle);
  });
  const Core::CCharString count = MakePropertyId(id, nullptr, "positions_count");
  const bool counted = PublishParamProperty(builder.GetModel(), count.GetString(), [&](const char*) {
    const CParamInfo info("Positions Count", kTypeList, 0.0f, 2147483648.0f,
                          static_cast<float>(graphics.GetPositionsCount()));
    return DataModel::CreateParamWrapper<Graphics>(&graphics, info, &Graphics::GetPositionsCount,
                                                   &Graphics::SetPositionsCount);
  });
  // Both properties have been attempted by now; a failure of the first does not hold back the
  // second.
  return styled && counted;
}

// The widget at the size the element gives (the layout decides a dimension it leaves out),
// not taking the mouse.
bool Place(CSkinUIElementsHandler& builder, GUI::CLightWidget* widget, const Attributes& attributes)
{
  // Done for every widget made here; a curve graph with a wheel parameter takes the mouse again
  // after Place returns.
  widget->SetMouseSensitive(false);
  return builder.AddLightWidget(widget, attributes);
}

// Shared by CURVE_GRID and GRID. Colours fall back in a chain: subdiv_color to color, and color to
// the current text colour, while origin_color goes straight to the text colour. With only
// color="red", the main and subdivision lines are red and the origin line keeps the text colour.
void ApplyGridLines(CSkinUIElementsHandler& builder, const Attributes& attributes, Widgets::CGridGraphics& grid)
{
  const Graphics::CRGBColor text = builder.GetCurrentTextColor();
  grid.SetOriginColor(ColorOr(attributes, "origin_color", text));
  grid.SetOriginPenStyle(PenStyle(attributes, "origin_pen_style"));
  const Graphics::CRGBColor color = ColorOr(attributes, "color", text);
  grid.SetColor(color);
  grid.SetPenStyle(PenStyle(attributes, "pen_style"));
  grid.SetSubdivisionColor(ColorOr(attributes, "subdiv_color", color));
  grid.SetSubdivisionPenStyle(PenStyle(attributes, "subdiv_pen_style"));
  // Negative counts are taken as none; the drawer caps large ones.
  int count = 0;
  // A failed read gives 0 whatever count holds, so the x value cannot leak into y:
  // x_subdiv_count="4" without y_subdiv_count gives 4 and 0.
  grid.SetXSubdivisionCount(ReadInt(attributes, "x_subdiv_count", count) ? count : 0);
  grid.SetYSubdivisionCount(ReadInt(attributes, "y_subdiv_count", count) ? count : 0);
}

bool OnBeginCurveGraph(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // The viewer needs a curve from construction on, so it starts on the model's missing one and is
  // bound afterwards.
  auto* graph = new Widgets::CGUICurveViewer(builder.GetModel().GetMissingCurve());
  builder.GetBindings().Curve(graph->GetCurveViewer(), attributes);
  const bool configured = ApplyOrientationAttribute(attributes, builder, graph->GetCurveViewer(), "");
  Widgets::CCurveGraphics& graphics = graph->GetCurveGraphics();
  const Graphics::CRGBColor color = ColorOr(attributes, "color", builder.GetCurrentTextColor());
  graphics.SetColor(color.red, color.green, color.blue);
  graphics.SetPenStyle(PenStyle(attributes, "pen_style"));
  // Only "bargraph" selects bars; an absent or different word draws a line.
  graphics.SetGraphStyle(IsWord(attributes, "graph_style", "bargraph") ? Widgets::CCurveGraphics::GraphStyleBars
                                                                       : Widgets::CCurveGraphics::GraphStyleLine);
  graphics.SetAntiAlias(SmoothDrawing(attributes));
  graphics.SetSampleRate(CurveSampleRate(attributes));
  const bool extra = PublishExtraPixels(builder, attributes, graphics);
  const bool smooth = PublishAntiAlias(builder, attributes, graphics);
  // The wheel's parameter (a zoom the skin links to the axes): only a graph given one takes the
  // mouse (unless the skin says mouse_sensitive="false"), so that the others keep letting clicks
  // through to what lies beneath.
  bool wheel = true;
  const char* wheelId = attributes.GetValue("wheel_param_id");
  // An empty wheel_param_id is treated like an absent one: no binding, no wheel and no mouse.
  const bool wheeled = wheelId != nullptr && *wheelId != '\0';
  if (wheeled)
  {
    // The "wheel_" prefix keeps the wheel's parameter attributes apart from those of the curve on
    // the same element.
    builder.GetBindings().WritableParam(graph->GetWheelControl(), attributes, "wheel_");
    wheel = ApplyControlConfigAttributes(builder, graph->GetWheelControl(), attributes, "wheel_");
  }
  const bool placed = Place(builder, graph, attributes);
  // This has to follow Place, whose SetMouseSensitive(false) would otherwise have the last word.
  // With mouse_sensitive="false" the wheel control is still bound and configured, but the graph
  // stays out of the mouse's way. The click target is set only if the skin window is also a
  // CWidget.
  if (wheeled && !IsWord(attributes, "mouse_sensitive", "false"))
  {
    graph->EnableWheel();
    // A graph that takes the mouse still lets the window's clicks (its menu) through.
    if (auto* window = dynamic_cast<GUI::CWidget*>(&builder.GetWindow()))
      graph->SetClickTarget(&window->GetMouseTarget());
  }
  // The widget has already gone to the builder here, so false tells the caller that some step
  // failed, not that there is no graph.
  return configured && extra && smooth && wheel && placed;
}

// Draws one curve against another, so binding and orientation are done once per axis on two
// separate viewers.
bool OnBeginXYCurvesGraph(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  ISkinModel& model = builder.GetModel();
  auto* graph = new Widgets::CXYCurvesViewer(model.GetMissingCurve(), model.GetMissingCurve());
  CSkinBindings bindings = builder.GetBindings();
  bindings.Curve(graph->GetXViewer(), attributes, "x_");
  bindings.Curve(graph->GetYViewer(), attributes, "y_");
  // The prefixes differ: the bindings use "x_", as in x_curve_id, while the orientation attributes
  // start with "x_curve." and its dot.
  const bool xConfigured = ApplyOrientationAttribute(attributes, builder, graph->GetXViewer(), "x_curve.");
  const bool yConfigured = ApplyOrientationAttribute(attributes, builder, graph->GetYViewer(), "y_curve.");
  Widgets::CXYCurvesGraphics& graphics = graph->GetXYCurvesGraphics();
  const Graphics::CRGBColor color = ColorOr(attributes, "color", builder.GetCurrentTextColor());
  graphics.SetColor(color.red, color.green, color.blue);
  graphics.SetPenStyle(PenStyle(attributes, "pen_style"));
  // Dots are the default here, unlike CURVE_GRAPH, which defaults to a line; only "curve" joins
  // the positions.
  graphics.SetGraphStyle(IsWord(attributes, "graph_style", "curve") ? Widgets::CXYCurvesGraphics::GraphStyleCurve
                                                                    : Widgets::CXYCurvesGraphics::GraphStyleDots);
  graphics.SetAntiAlias(SmoothDrawing(attributes));
  // Read like a pixel extent, so that a skin cannot ask for billions of points.
  int count = kDefaultXYPositions;
  // The default is named again in the fallback so that the result does not depend on what a failed
  // ReadInt left in count.
  graphics.SetPositionsCount(ReadInt(attributes, "positions_count", count) ? count : kDefaultXYPositions);
  const bool extra = PublishExtraPixels(builder, attributes, graphics);
  const bool smooth = PublishAntiAlias(builder, attributes, graphics);
  // Published after the style and count are set, because the parameter infos take their initial
  // values from the graphics at that moment.
  const bool own = PublishXYGraphProperties(builder, attributes, graphics);
  const bool placed = Place(builder, graph, attributes);
  return xConfigured && yConfigured && extra && smooth && own && placed;
}

// Draws the grid that belongs to a curve: the curve viewer is bound as in CURVE_GRAPH, but the
// look comes from ApplyGridLines and no smoothing property is published.
bool OnBeginCurveGrid(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* grid = new Widgets::CGUICurveGridViewer(builder.GetModel().GetMissingCurve());
  builder.GetBindings().Curve(grid->GetCurveViewer(), attributes);
  const bool configured = ApplyOrientationAttribute(attributes, builder, grid->GetCurveViewer(), "");
  ApplyGridLines(builder, attributes, grid->GetGridGraphics());
  const bool extra = PublishExtraPixels(builder, attributes, grid->GetGridGraphics());
  const bool placed = Place(builder, grid, attributes);
  return configured && extra && placed;
}

bool OnBeginGrid(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // Both axes start on the missing parameter's information, so the grid is complete even when one
  // axis or both are never bound.
  const DataModel::Objects::IConstParamInfo& missing = builder.GetModel().GetMissingParam().GetInfo();
  auto* grid = new Widgets::CGUIGrid(missing, missing);
  Widgets::CGridGraphics& lines = grid->GetGridGraphics();
  // An axis without a parameter has no lines; its configuration is not read.
  const char* xId = attributes.GetValue("x_param_info_id");
  if (xId != nullptr)
  {
    // Each axis is bound and configured with its own prefix, so "x_" and "y_" attributes can share
    // one element.
    builder.GetBindings().ConfigParamInfo(grid->GetXConfig(), attributes, "x_");
    ApplyViewerConfigAttributes(builder, grid->GetXConfig(), attributes, "x_");
  }
  else
    lines.DisableXLines();
  const char* yId = attributes.GetValue("y_param_info_id");
  if (yId != nullptr)
  {
    builder.GetBindings().ConfigParamInfo(grid->GetYConfig(), attributes, "y_");
    ApplyViewerConfigAttributes(builder, grid->GetYConfig(), attributes, "y_");
  }
  else
    lines.DisableYLines();
  // Only a warning: the grid is still built and placed, with the lines of both axes disabled.
  if (xId == nullptr && yId == nullptr)
    builder.GetLog().Log(Core::IMessageLog::kWarning, "GRID, not connected to any parameter information (x or y)", 0);
  ApplyGridLines(builder, attributes, lines);
  const bool extra = PublishExtraPixels(builder, attributes, lines);
  const bool placed = Place(builder, grid, attributes);
  return extra && placed;
}

// Shows the colour range of one parameter, running from black to white unless low_color or
// high_color says otherwise. It publishes no properties, so an id on the element adds none here.
bool OnBeginColorScale(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* scale = new Widgets::CGUIColorScaleViewer(builder.GetModel().GetMissingParam().GetInfo());
  builder.GetBindings().ConfigParamInfo(scale->GetConfig(), attributes);
  const bool configured = ApplyViewerConfigAttributes(builder, scale->GetConfig(), attributes, "");
  Widgets::CColorScaleGraphics& graphics = scale->GetColorScaleGraphics();
  const Graphics::CRGBColor low = ColorOr(attributes, "low_color", Graphics::CRGBColor(0, 0, 0));
  graphics.SetLowColor(low.red, low.green, low.blue);
  const Graphics::CRGBColor high = ColorOr(attributes, "high_color", Graphics::CRGBColor(255, 255, 255));
  graphics.SetHighColor(high.red, high.green, high.blue);
  // Without the word "vertical" the graphics keep the orientation they were constructed with.
  if (IsWord(attributes, "orientation", "vertical"))
    graphics.SetVertical();
  const bool placed = Place(builder, scale, attributes);
  return configured && placed;
}

// Plots a surface as colours between low_color and high_color, with the same black and white
// defaults as COLOR_SCALE, so that a scale beside the map matches it without further attributes.
bool OnBeginSurfaceColormap2DPlot(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* map = new Widgets::CGUISurfaceColorMap(builder.GetModel().GetMissingSurface());
  builder.GetBindings().Surface(map->GetSurfaceViewer(), attributes);
  const bool configured = ApplyXYZConfigAttributes(map->GetSurfaceViewer(), builder, attributes);
  Widgets::CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
  drawer.SetLowColor(ColorOr(attributes, "low_color", Graphics::CRGBColor(0, 0, 0)));
  drawer.SetHighColor(ColorOr(attributes, "high_color", Graphics::CRGBColor(255, 255, 255)));
  drawer.SetAntiAlias(SmoothDrawing(attributes));
  // The drawer keeps the rate within what it can sample.
  float rate = 1.0f;
  // Only NaN and infinite rates are replaced by 1 here; a negative or very large one goes on to
  // the drawer, unlike in CurveSampleRate.
  drawer.SetSampleRate(ReadFloat(attributes, "sample_rate", rate) && std::isfinite(rate) ? rate : 1.0f);
  const bool extra = PublishExtraPixels(builder, attributes, drawer);
  const bool placed = Place(builder, map, attributes);
  return configured && extra && placed;
}

// The names are template arguments so that each instance is a plain function with the signature
// the element table takes. An absent attribute is passed to AddUsedId as well, as null.
template <const char* const* TNames, int TCount>
bool OnPrePassIds(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  for (int i = 0; i < TCount; ++i)
    builder.AddUsedId(attributes.GetValue(TNames[i]));
  return true;
}

// These lists stand at namespace scope because a template argument must point to an object with
// static storage. An id attribute that a begin handler binds belongs in its element's list, or the
// pre-pass will not record it.
const char* const kCurveIds[] = {"curve_id"};
// Separate from kCurveIds because CURVE_GRAPH also refers to the wheel's parameter, which
// CURVE_GRID does not have.
const char* const kCurveGraphIds[] = {"curve_id", "wheel_param_id"};
const char* const kXYCurveIds[] = {"x_curve_id", "y_curve_id"};
const char* const kParamInfoIds[] = {"param_info_id"};
const char* const kGridIds[] = {"x_param_info_id", "y_param_info_id", "z_param_info_id"};
const char* const kSurfaceIds[] = {"surface_id"};

} // namespace

void AddGraphElements(CSkinUIElementsHandler& builder)
{
  // The number after each list must equal its length: a smaller one leaves ids unrecorded, a
  // larger one reads past the end of the array.
  builder.AddElement({"CURVE_GRAPH", &OnBeginCurveGraph, EElementEnd::kWidget, &OnPrePassIds<kCurveGraphIds, 2>});
  builder.AddElement({"CURVE_GRID", &OnBeginCurveGrid, EElementEnd::kWidget, &OnPrePassIds<kCurveIds, 1>});
  builder.AddElement(
      {"SURFACE_COLORMAP_2DPLOT", &OnBeginSurfaceColormap2DPlot, EElementEnd::kWidget, &OnPrePassIds<kSurfaceIds, 1>});
  builder.AddElement({"GRID", &OnBeginGrid, EElementEnd::kWidget, &OnPrePassIds<kGridIds, 3>});
  builder.AddElement({"XY_CURVES_GRAPH", &OnBeginXYCurvesGraph, EElementEnd::kWidget, &OnPrePassIds<kXYCurveIds, 2>});
  builder.AddElement({"COLOR_SCALE", &OnBeginColorScale, EElementEnd::kWidget, &OnPrePassIds<kParamInfoIds, 1>});
}

} // namespace SkinEngine
} // namespace Zentu
