#include "Zentu/DataModel/GUIWidgets/GUIColorScaleViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveGridViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUIGrid.h"
#include "Zentu/DataModel/GUIWidgets/GUISurfaceColorMap.h"
#include "Zentu/DataModel/GUIWidgets/GUIXYCurvesViewer.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;

// A positions count given by the skin; the configuration keeps its own otherwise.
void ReadPositionsCount(const Attributes& attributes, const char* name, DataModel::Controls::IParamViewerConfig& config)
{
  int count = 0;
  if (ReadInt(attributes, name, count))
    config.SetPositionsCount(count);
}

void ApplyGridAttributes(const Attributes& attributes, DataModel::GUIWidgets::CGridGraphics& grid)
{
  Graphics::CRGBColor color(0, 0, 0);
  ReadColor(attributes, "color", color);
  grid.SetColor(color);
  grid.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
  Graphics::CRGBColor origin(0, 0, 0);
  ReadColor(attributes, "origin_color", origin);
  grid.SetOriginColor(origin);
  grid.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
  Graphics::CRGBColor subdivision = color;
  ReadColor(attributes, "subdiv_color", subdivision);
  grid.SetSubdivisionColor(subdivision);
  grid.SetSubdivisionPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
  int count = 0;
  grid.SetXSubdivisionCount(ReadInt(attributes, "x_subdiv_count", count) ? count : 0);
  grid.SetYSubdivisionCount(ReadInt(attributes, "y_subdiv_count", count) ? count : 0);
}

bool OnBeginCurveGraph(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* graph = new DataModel::GUIWidgets::CGUICurveViewer(builder.GetModel().GetMissingCurve());
  DataModel::GUIWidgets::CCurveGraphics& graphics = graph->GetCurveGraphics();
  Graphics::CRGBColor color(0, 0, 0);
  ReadColor(attributes, "color", color);
  graphics.SetColor(color.red, color.green, color.blue);
  graphics.SetGraphStyle(IsWord(attributes, "graph_style", "bargraph")
                             ? DataModel::GUIWidgets::CCurveGraphics::GraphStyleBars
                             : DataModel::GUIWidgets::CCurveGraphics::GraphStyleLine);
  graphics.SetAntiAlias(!IsWord(attributes, "anti_alias", "false"));
  graph->GetCurveViewer().SetVertical(IsWord(attributes, "orientation", "vertical"));
  graph->SetMouseSensitive(false);
  const bool placed = builder.AddLightWidget(graph, attributes);
  builder.AddObjectLink<IConstCaptureCurve>(graph->GetCurveViewer(), &DataModel::Controls::CCurveViewer::Connect,
                                            attributes.GetValue("curve_id"));
  return placed;
}

bool OnBeginCurveGrid(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* grid = new DataModel::GUIWidgets::CGUICurveGridViewer(builder.GetModel().GetMissingCurve());
  DataModel::Controls::CCurveViewer& viewer = grid->GetCurveViewer();
  viewer.SetVertical(IsWord(attributes, "orientation", "vertical"));
  ReadPositionsCount(attributes, "x_positions_count", viewer.GetXConfig());
  ReadPositionsCount(attributes, "y_positions_count", viewer.GetYConfig());
  ApplyGridAttributes(attributes, grid->GetGridGraphics());
  const bool placed = builder.AddLightWidget(grid, attributes);
  builder.AddObjectLink<IConstCaptureCurve>(viewer, &DataModel::Controls::CCurveViewer::Connect,
                                            attributes.GetValue("curve_id"));
  return placed;
}

bool OnBeginSurfaceColormap2DPlot(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* map = new DataModel::GUIWidgets::CGUISurfaceColorMap(builder.GetModel().GetMissingSurface());
  DataModel::Controls::CSurfaceViewer& viewer = map->GetSurfaceViewer();
  ReadPositionsCount(attributes, "x_positions_count", viewer.GetXConfig());
  ReadPositionsCount(attributes, "y_positions_count", viewer.GetYConfig());
  ReadPositionsCount(attributes, "z_positions_count", viewer.GetZConfig());
  DataModel::GUIWidgets::CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
  Graphics::CRGBColor low(0, 0, 0);
  ReadColor(attributes, "low_color", low);
  drawer.SetLowColor(low);
  Graphics::CRGBColor high(255, 255, 255);
  ReadColor(attributes, "high_color", high);
  drawer.SetHighColor(high);
  drawer.SetAntiAlias(!IsWord(attributes, "anti_alias", "false"));
  float rate = 1.0f;
  drawer.SetSampleRate(ReadFloat(attributes, "sample_rate", rate) ? rate : 1.0f);
  const bool placed = builder.AddLightWidget(map, attributes);
  builder.AddObjectLink<IConstCaptureSurface>(viewer, &DataModel::Controls::CSurfaceViewer::Connect,
                                              attributes.GetValue("surface_id"));
  return placed;
}

bool OnBeginGrid(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  const DataModel::Objects::IConstParamInfo& missing = builder.GetModel().GetMissingParam().GetInfo();
  auto* grid = new DataModel::GUIWidgets::CGUIGrid(missing, missing);
  ReadPositionsCount(attributes, "x_positions_count", grid->GetXConfig());
  ReadPositionsCount(attributes, "y_positions_count", grid->GetYConfig());
  DataModel::GUIWidgets::CGridGraphics& lines = grid->GetGridGraphics();
  ApplyGridAttributes(attributes, lines);
  const char* xId = attributes.GetValue("x_param_info_id");
  const char* yId = attributes.GetValue("y_param_info_id");
  // An axis without a parameter has no lines.
  if (xId == nullptr)
    lines.DisableXLines();
  if (yId == nullptr)
    lines.DisableYLines();
  const bool placed = builder.AddLightWidget(grid, attributes);
  if (xId != nullptr)
    builder.AddObjectLink<IConstCaptureParam>(*grid, &DataModel::GUIWidgets::CGUIGrid::ConnectXParam, xId);
  if (yId != nullptr)
    builder.AddObjectLink<IConstCaptureParam>(*grid, &DataModel::GUIWidgets::CGUIGrid::ConnectYParam, yId);
  return placed;
}

bool OnBeginXYCurvesGraph(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  ISkinModel& model = builder.GetModel();
  auto* graph = new DataModel::GUIWidgets::CXYCurvesViewer(model.GetMissingCurve(), model.GetMissingCurve());
  DataModel::Controls::CCurveViewer& xViewer = graph->GetXViewer();
  DataModel::Controls::CCurveViewer& yViewer = graph->GetYViewer();
  ReadPositionsCount(attributes, "x_curve.x_positions_count", xViewer.GetXConfig());
  ReadPositionsCount(attributes, "x_curve.y_positions_count", xViewer.GetYConfig());
  ReadPositionsCount(attributes, "y_curve.x_positions_count", yViewer.GetXConfig());
  ReadPositionsCount(attributes, "y_curve.y_positions_count", yViewer.GetYConfig());
  const bool vertical = IsWord(attributes, "orientation", "vertical");
  xViewer.SetVertical(vertical);
  yViewer.SetVertical(vertical);
  DataModel::GUIWidgets::CXYCurvesGraphics& graphics = graph->GetXYCurvesGraphics();
  Graphics::CRGBColor color(0, 0, 0);
  ReadColor(attributes, "color", color);
  graphics.SetColor(color.red, color.green, color.blue);
  graphics.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
  graphics.SetGraphStyle(IsWord(attributes, "graph_style", "curve")
                             ? DataModel::GUIWidgets::CXYCurvesGraphics::GraphStyleCurve
                             : DataModel::GUIWidgets::CXYCurvesGraphics::GraphStyleDots);
  graphics.SetAntiAlias(!IsWord(attributes, "anti_alias", "false"));
  // Read like a pixel extent, so a skin cannot ask for billions of points.
  int count = 1024;
  graphics.SetPositionsCount(ReadInt(attributes, "positions_count", count) ? count : 1024);
  graph->SetMouseSensitive(false);
  const bool placed = builder.AddLightWidget(graph, attributes);
  builder.AddObjectLink<IConstCaptureCurve>(xViewer, &DataModel::Controls::CCurveViewer::Connect,
                                            attributes.GetValue("x_curve_id"));
  builder.AddObjectLink<IConstCaptureCurve>(yViewer, &DataModel::Controls::CCurveViewer::Connect,
                                            attributes.GetValue("y_curve_id"));
  return placed;
}

bool OnBeginColorScale(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* scale = new DataModel::GUIWidgets::CGUIColorScaleViewer(builder.GetModel().GetMissingParam().GetInfo());
  ReadPositionsCount(attributes, "positions_count", scale->GetConfig());
  DataModel::GUIWidgets::CColorScaleGraphics& graphics = scale->GetColorScaleGraphics();
  Graphics::CRGBColor low(0, 0, 0);
  ReadColor(attributes, "low_color", low);
  graphics.SetLowColor(low.red, low.green, low.blue);
  Graphics::CRGBColor high(255, 255, 255);
  ReadColor(attributes, "high_color", high);
  graphics.SetHighColor(high.red, high.green, high.blue);
  if (IsWord(attributes, "orientation", "vertical"))
    graphics.SetVertical();
  scale->SetMouseSensitive(false);
  const bool placed = builder.AddLightWidget(scale, attributes);
  builder.AddObjectLink<IConstCaptureParam>(*scale, &DataModel::GUIWidgets::CGUIColorScaleViewer::ConnectParam,
                                            attributes.GetValue("param_info_id"));
  return placed;
}

template <const char* const* TNames, int TCount>
bool OnPrePassIds(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  for (int i = 0; i < TCount; ++i)
    builder.AddUsedId(attributes.GetValue(TNames[i]));
  return true;
}

const char* const kCurveIds[] = {"curve_id"};
const char* const kXYCurveIds[] = {"x_curve_id", "y_curve_id"};
const char* const kParamInfoIds[] = {"param_info_id"};
const char* const kGridIds[] = {"x_param_info_id", "y_param_info_id", "z_param_info_id"};
const char* const kSurfaceIds[] = {"surface_id"};

} // namespace

void AddGraphElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"CURVE_GRAPH", &OnBeginCurveGraph, EElementEnd::kWidget, &OnPrePassIds<kCurveIds, 1>});
  builder.AddElement({"CURVE_GRID", &OnBeginCurveGrid, EElementEnd::kWidget, &OnPrePassIds<kCurveIds, 1>});
  builder.AddElement(
      {"SURFACE_COLORMAP_2DPLOT", &OnBeginSurfaceColormap2DPlot, EElementEnd::kWidget, &OnPrePassIds<kSurfaceIds, 1>});
  builder.AddElement({"GRID", &OnBeginGrid, EElementEnd::kWidget, &OnPrePassIds<kGridIds, 3>});
  builder.AddElement({"XY_CURVES_GRAPH", &OnBeginXYCurvesGraph, EElementEnd::kWidget, &OnPrePassIds<kXYCurveIds, 2>});
  builder.AddElement({"COLOR_SCALE", &OnBeginColorScale, EElementEnd::kWidget, &OnPrePassIds<kParamInfoIds, 1>});
}

} // namespace SkinEngine
} // namespace Zentu
