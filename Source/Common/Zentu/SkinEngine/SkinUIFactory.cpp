#include "Zentu/SkinEngine/SkinUIFactory.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/DataModel/GUIWidgets/GUIColorScaleViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveGridViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUIGrid.h"
#include "Zentu/DataModel/GUIWidgets/GUISurfaceColorMap.h"
#include "Zentu/DataModel/GUIWidgets/GUIXYCurvesViewer.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/Graphics/SimpleGraphics.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUILayoutAttributes.h"
#include "Zentu/SkinEngine/SkinUILimits.h"
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>

namespace Zentu {
namespace SkinEngine {
namespace {

constexpr const char* kSkinElement = "SKIN";

const char* TextOf(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* value = attributes.GetValue(name);
  return value != nullptr ? value : "";
}

// strtol base 10; false when the text does not begin with a number.
bool ReadInt(const Containers::IConstNamedAttributes& attributes, const char* name, int& value)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return false;
  char* end = nullptr;
  const long read = std::strtol(text, &end, 10);
  if (end == text)
    return false;
  // Kept to what a window or widget can be, whatever the skin says.
  value = static_cast<int>(std::clamp<long>(read, 0, Limits::kMaxPixelExtent));
  return true;
}

// strtol base 10 kept within the pixel bounds; fallback when absent or not a number.
int ReadPixelsOr(const Containers::IConstNamedAttributes& attributes, const char* name, int fallback)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return fallback;
  char* end = nullptr;
  const long read = std::strtol(text, &end, 10);
  if (end == text)
    return fallback;
  return static_cast<int>(std::clamp<long>(read, -Limits::kMaxPixelExtent, Limits::kMaxPixelExtent));
}

// "#RRGGBB": read only when the text holds a '#', the rest after the first character in hexadecimal.
bool ReadColor(const Containers::IConstNamedAttributes& attributes, const char* name, Graphics::CRGBColor& color)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr || std::strchr(text, '#') == nullptr || text[0] == '\0')
    return false;
  const unsigned long rgb = std::strtoul(text + 1, nullptr, 16);
  color =
      Graphics::CRGBColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  return true;
}

bool IsWord(const Containers::IConstNamedAttributes& attributes, const char* name, const char* word)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr && std::strcmp(text, word) == 0;
}

// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4; any other word, or none, solid.
int ReadPenStyle(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  static const char* const kStyles[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
  for (int i = 0; i < 4; ++i)
    if (IsWord(attributes, name, kStyles[i]))
      return i + 1;
  return 0;
}

// A positions count given by the skin; the configuration keeps its own otherwise.
void ReadPositionsCount(const Containers::IConstNamedAttributes& attributes, const char* name,
                        DataModel::Controls::IParamViewerConfig& config)
{
  int count = 0;
  if (ReadInt(attributes, name, count))
    config.SetPositionsCount(count);
}

void ApplyGridAttributes(const Containers::IConstNamedAttributes& attributes,
                         DataModel::GUIWidgets::CGridGraphics& grid)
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

// A decimal number; false when the text does not begin with one.
bool ReadFloat(const Containers::IConstNamedAttributes& attributes, const char* name, float& value)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return false;
  char* end = nullptr;
  const float read = std::strtof(text, &end);
  if (end == text)
    return false;
  value = read;
  return true;
}

} // namespace

CSkinUIFactory::CSkinUIFactory(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser)
  : m_window(window), m_log(log), m_parser(parser)
{
  Reset();
}

CSkinUIFactory::~CSkinUIFactory()
{
  Reset();
}

void CSkinUIFactory::RegisterDirectives()
{
  m_parser.ClearElementHandlers();
  m_parser.RegisterDirectives();
  m_parser.SetRootElementName(kSkinElement);
}

bool CSkinUIFactory::PreParse(const char* path)
{
  m_preParsed = true;
  RegisterDirectives();
  m_log.Log(Core::IMessageLog::kInfo, "Pre-Parsing the model...", 0);
  m_modelFactory->RegisterPreParseHandlers();
  m_parser.AddBeginHandler("CURVE_GRAPH", this, &CSkinUIFactory::OnPrePassCurveGraph);
  m_parser.AddBeginHandler("CURVE_GRID", this, &CSkinUIFactory::OnPrePassCurveGraph);
  m_parser.AddBeginHandler("SURFACE_COLORMAP_2DPLOT", this, &CSkinUIFactory::OnPrePassSurfaceColormap2DPlot);
  m_parser.AddBeginHandler("GRID", this, &CSkinUIFactory::OnPrePassGrid);
  m_parser.AddBeginHandler("XY_CURVES_GRAPH", this, &CSkinUIFactory::OnPrePassXYCurvesGraph);
  m_parser.AddBeginHandler("COLOR_SCALE", this, &CSkinUIFactory::OnPrePassColorScale);
  m_modelFactory->PublishVariables();
  m_preParsed = m_parser.ParseFile(path);
  return m_preParsed;
}

bool CSkinUIFactory::Parse(const char* path)
{
  bool ok = m_preParsed || PreParse(path);
  if (ok)
  {
    m_log.Log(Core::IMessageLog::kInfo, "Parsing the skin...", 0);
    RegisterDirectives();
    m_parser.AddBeginHandler(kSkinElement, this, &CSkinUIFactory::OnBeginSkin);
    m_parser.AddEndHandler(kSkinElement, this, &CSkinUIFactory::OnEndSkin);
    m_modelFactory->RegisterParseHandlers();
    RegisterHandlers();
    m_modelFactory->PublishVariables();
    ok = m_parser.ParseFile(path);
  }
  m_preParsed = false;
  if (!ok)
    m_log.Log(Core::IMessageLog::kError, "Fatal error: skin parsing failed", 0);
  return ok;
}

void CSkinUIFactory::RegisterHandlers()
{
  m_parser.AddBeginHandler("CURVE_GRAPH", this, &CSkinUIFactory::OnBeginCurveGraph);
  m_parser.AddEndHandler("CURVE_GRAPH", this, &CSkinUIFactory::OnEndWidget);
  m_parser.AddBeginHandler("CURVE_GRID", this, &CSkinUIFactory::OnBeginCurveGrid);
  m_parser.AddEndHandler("CURVE_GRID", this, &CSkinUIFactory::OnEndWidget);
  m_parser.AddBeginHandler("ROW", this, &CSkinUIFactory::OnBeginRow);
  m_parser.AddBeginHandler("COLUMN", this, &CSkinUIFactory::OnBeginColumn);
  m_parser.AddBeginHandler("LAYER_STACK", this, &CSkinUIFactory::OnBeginLayerStack);
  m_parser.AddBeginHandler("CELL", this, &CSkinUIFactory::OnBeginCell);
  for (const char* name : {"ROW", "COLUMN", "LAYER_STACK", "CELL"})
    m_parser.AddEndHandler(name, this, &CSkinUIFactory::OnEndLayoutGroup);
  m_parser.AddBeginHandler("SURFACE_COLORMAP_2DPLOT", this, &CSkinUIFactory::OnBeginSurfaceColormap2DPlot);
  m_parser.AddEndHandler("SURFACE_COLORMAP_2DPLOT", this, &CSkinUIFactory::OnEndWidget);
  m_parser.AddBeginHandler("GRID", this, &CSkinUIFactory::OnBeginGrid);
  m_parser.AddEndHandler("GRID", this, &CSkinUIFactory::OnEndWidget);
  m_parser.AddBeginHandler("XY_CURVES_GRAPH", this, &CSkinUIFactory::OnBeginXYCurvesGraph);
  m_parser.AddEndHandler("XY_CURVES_GRAPH", this, &CSkinUIFactory::OnEndWidget);
  m_parser.AddBeginHandler("COLOR_SCALE", this, &CSkinUIFactory::OnBeginColorScale);
  m_parser.AddEndHandler("COLOR_SCALE", this, &CSkinUIFactory::OnEndWidget);
}

void CSkinUIFactory::Reset()
{
  m_hasLightWidgets = false;
  m_groups.clear();
  m_rootCell = nullptr;
  m_modelFactory.reset();
  m_modelFactory = std::make_unique<CSkinModelFactory>(nullptr, &m_log, m_parser, m_window.GetSkinUI().GetModel());
  m_preParsed = false;
}

bool CSkinUIFactory::OnBeginSkin(const Containers::IConstNamedAttributes& attributes)
{
  m_window.SetAuthor(TextOf(attributes, "author"));
  m_window.SetName(TextOf(attributes, "name"));
  m_window.SetComment(TextOf(attributes, "comment"));
  m_window.SetLanguageVersion(TextOf(attributes, "language_version"));
  m_window.SetEngineVersion("1.8");
  const char* warnings = attributes.GetValue("show_warnings");
  m_window.SetShowWarnings(warnings == nullptr || std::strcmp(warnings, "false") != 0);
  const char* info = attributes.GetValue("show_info");
  m_window.SetShowInfo(info != nullptr && std::strcmp(info, "true") == 0);
  if (const char* priority = attributes.GetValue("refresh_priority"))
    m_window.SetRefreshPriority(std::strcmp(priority, "normal") == 0 ? 1
                                                                     : (std::strcmp(priority, "high") == 0 ? 2 : 0));
  Graphics::CRGBColor background(0, 0, 0);
  ReadColor(attributes, "background_color", background);
  m_window.SetGraphics(new Graphics::CColorDrawer(background));
  const Core::C2DPoint current = m_window.GetSize();
  int width = static_cast<int>(current.x);
  int height = static_cast<int>(current.y);
  const bool hasWidth = ReadInt(attributes, "width", width);
  const bool hasHeight = ReadInt(attributes, "height", height);
  if (hasWidth || hasHeight)
    m_window.SetSize(Core::C2DPoint(width, height));
  float opacity = 1.0f;
  if (ReadOpacityAttribute(attributes, opacity, "window.opacity"))
    m_window.SetSkinOpacity(opacity);
  // The window's cell: its children are laid out from the window's corner.
  bool root = true;
  m_groups.clear();
  ISkinModel& skinModel = m_window.GetSkinUI().GetModel();
  m_rootCell = CreateLayoutGroup(skinModel, attributes, ReadCellLayoutType(attributes), root);
  GiveToModel(skinModel, m_rootCell);
  m_groups.push_back(m_rootCell);
  // Refresh times of the objects already in the model ("model_thread" among them).
  const bool model = m_modelFactory->OnModelElement(attributes) && root;
  return PublishWindowProperties(m_window.GetSkinUI().GetModel(), m_window, opacity) && model;
}

bool CSkinUIFactory::AddLightWidget(GUI::CLightWidget* widget, const Containers::IConstNamedAttributes& attributes)
{
  ISkinUI& skin = m_window.GetSkinUI();
  GiveToModel(skin.GetModel(), widget);
  Core::C2DPoint size = m_window.GetSize();
  int width = 0;
  int height = 0;
  if (ReadInt(attributes, "width", width))
    size.x = width;
  if (ReadInt(attributes, "height", height))
    size.y = height;
  widget->SetSize(size);
  m_window.GetLightRoot().AddChild(widget, false);
  skin.AddLightWidget(widget);
  m_hasLightWidgets = true;
  const int margin = ReadPixelsOr(attributes, "margin", 0);
  auto* cell = new GUI::CLightWidgetLayoutCell(*widget, ReadPixelsOr(attributes, "h_margin", margin),
                                               ReadPixelsOr(attributes, "v_margin", margin),
                                               ReadPixelsOr(attributes, "spacing", 0), ReadCellLayoutType(attributes));
  cell->SetFixedSize(size);
  const bool published = ApplyLayoutTypeAttributes(skin.GetModel(), *cell, attributes);
  if (!AddLayoutCell(cell, attributes) || !published)
    return false;
  return PublishWidgetCellVisible(skin.GetModel(), attributes.GetValue("id"), *cell);
}

bool CSkinUIFactory::AddLayoutCell(Layout::CGroupLayoutCell* cell, const Containers::IConstNamedAttributes& attributes)
{
  bool result = true;
  if (!m_groups.empty() && m_groups.back() != nullptr)
  {
    Layout::ILayoutOptions* options = m_groups.back()->AddCell(cell, nullptr, true);
    result = options != nullptr && ApplyAlignmentAttributes(m_window.GetSkinUI().GetModel(), *options, attributes);
  }
  else
  {
    delete cell; // outside the skin's root nothing would own it
    cell = nullptr;
  }
  m_groups.push_back(cell);
  return result;
}

bool CSkinUIFactory::BuildLayoutGroup(const Containers::IConstNamedAttributes& attributes, Layout::ELayoutType type)
{
  bool ok = true;
  Layout::CGroupLayoutCell* group = CreateLayoutGroup(m_window.GetSkinUI().GetModel(), attributes, type, ok);
  return AddLayoutCell(group, attributes) && ok;
}

bool CSkinUIFactory::OnBeginRow(const Containers::IConstNamedAttributes& attributes)
{
  return BuildLayoutGroup(attributes, Layout::kHorizontal);
}

bool CSkinUIFactory::OnBeginColumn(const Containers::IConstNamedAttributes& attributes)
{
  return BuildLayoutGroup(attributes, Layout::kVertical);
}

bool CSkinUIFactory::OnBeginLayerStack(const Containers::IConstNamedAttributes& attributes)
{
  return BuildLayoutGroup(attributes, Layout::kStack);
}

bool CSkinUIFactory::OnBeginCell(const Containers::IConstNamedAttributes& attributes)
{
  return BuildLayoutGroup(attributes, ReadCellLayoutType(attributes));
}

bool CSkinUIFactory::OnEndLayoutGroup()
{
  if (m_groups.size() > 1)
    m_groups.pop_back();
  return true;
}

bool CSkinUIFactory::OnBeginCurveGraph(const Containers::IConstNamedAttributes& attributes)
{
  ISkinModel& model = m_window.GetSkinUI().GetModel();
  auto* graph = new DataModel::GUIWidgets::CGUICurveViewer(model.GetMissingCurve());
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
  const bool placed = AddLightWidget(graph, attributes);
  // Bound by the linking pass, once every model object exists.
  using CConnectCurve = TConnectByRefCommand<DataModel::Controls::CCurveViewer, IConstCaptureCurve>;
  m_modelFactory->GetObjectLinks().push_back(
      std::make_unique<CConnectCurve>(&m_modelFactory->GetLookup(), &graph->GetCurveViewer(),
                                      &DataModel::Controls::CCurveViewer::Connect, attributes.GetValue("curve_id")));
  return placed;
}

bool CSkinUIFactory::OnBeginCurveGrid(const Containers::IConstNamedAttributes& attributes)
{
  ISkinModel& model = m_window.GetSkinUI().GetModel();
  auto* grid = new DataModel::GUIWidgets::CGUICurveGridViewer(model.GetMissingCurve());
  DataModel::Controls::CCurveViewer& viewer = grid->GetCurveViewer();
  viewer.SetVertical(IsWord(attributes, "orientation", "vertical"));
  ReadPositionsCount(attributes, "x_positions_count", viewer.GetXConfig());
  ReadPositionsCount(attributes, "y_positions_count", viewer.GetYConfig());
  ApplyGridAttributes(attributes, grid->GetGridGraphics());
  const bool placed = AddLightWidget(grid, attributes);
  using CConnectCurve = TConnectByRefCommand<DataModel::Controls::CCurveViewer, IConstCaptureCurve>;
  m_modelFactory->GetObjectLinks().push_back(
      std::make_unique<CConnectCurve>(&m_modelFactory->GetLookup(), &viewer,
                                      &DataModel::Controls::CCurveViewer::Connect, attributes.GetValue("curve_id")));
  return placed;
}

bool CSkinUIFactory::OnBeginSurfaceColormap2DPlot(const Containers::IConstNamedAttributes& attributes)
{
  ISkinModel& model = m_window.GetSkinUI().GetModel();
  auto* map = new DataModel::GUIWidgets::CGUISurfaceColorMap(model.GetMissingSurface());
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
  const bool placed = AddLightWidget(map, attributes);
  using CConnectSurface = TConnectByRefCommand<DataModel::Controls::CSurfaceViewer, IConstCaptureSurface>;
  m_modelFactory->GetObjectLinks().push_back(std::make_unique<CConnectSurface>(
      &m_modelFactory->GetLookup(), &viewer, &DataModel::Controls::CSurfaceViewer::Connect,
      attributes.GetValue("surface_id")));
  return placed;
}

bool CSkinUIFactory::OnBeginGrid(const Containers::IConstNamedAttributes& attributes)
{
  ISkinModel& model = m_window.GetSkinUI().GetModel();
  const DataModel::Objects::IConstParamInfo& missing = model.GetMissingParam().GetInfo();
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
  const bool placed = AddLightWidget(grid, attributes);
  using CConnectAxis = TConnectByRefCommand<DataModel::GUIWidgets::CGUIGrid, IConstCaptureParam>;
  if (xId != nullptr)
    m_modelFactory->GetObjectLinks().push_back(std::make_unique<CConnectAxis>(
        &m_modelFactory->GetLookup(), grid, &DataModel::GUIWidgets::CGUIGrid::ConnectXParam, xId));
  if (yId != nullptr)
    m_modelFactory->GetObjectLinks().push_back(std::make_unique<CConnectAxis>(
        &m_modelFactory->GetLookup(), grid, &DataModel::GUIWidgets::CGUIGrid::ConnectYParam, yId));
  return placed;
}

bool CSkinUIFactory::OnBeginXYCurvesGraph(const Containers::IConstNamedAttributes& attributes)
{
  ISkinModel& model = m_window.GetSkinUI().GetModel();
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
  const bool placed = AddLightWidget(graph, attributes);
  using CConnectCurve = TConnectByRefCommand<DataModel::Controls::CCurveViewer, IConstCaptureCurve>;
  m_modelFactory->GetObjectLinks().push_back(
      std::make_unique<CConnectCurve>(&m_modelFactory->GetLookup(), &xViewer,
                                      &DataModel::Controls::CCurveViewer::Connect, attributes.GetValue("x_curve_id")));
  m_modelFactory->GetObjectLinks().push_back(
      std::make_unique<CConnectCurve>(&m_modelFactory->GetLookup(), &yViewer,
                                      &DataModel::Controls::CCurveViewer::Connect, attributes.GetValue("y_curve_id")));
  return placed;
}

bool CSkinUIFactory::OnBeginColorScale(const Containers::IConstNamedAttributes& attributes)
{
  ISkinModel& model = m_window.GetSkinUI().GetModel();
  auto* scale = new DataModel::GUIWidgets::CGUIColorScaleViewer(model.GetMissingParam().GetInfo());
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
  const bool placed = AddLightWidget(scale, attributes);
  using CConnectParam = TConnectByRefCommand<DataModel::GUIWidgets::CGUIColorScaleViewer, IConstCaptureParam>;
  m_modelFactory->GetObjectLinks().push_back(std::make_unique<CConnectParam>(
      &m_modelFactory->GetLookup(), scale, &DataModel::GUIWidgets::CGUIColorScaleViewer::ConnectParam,
      attributes.GetValue("param_info_id")));
  return placed;
}

bool CSkinUIFactory::OnPrePassXYCurvesGraph(const Containers::IConstNamedAttributes& attributes)
{
  for (const char* name : {"x_curve_id", "y_curve_id"})
    if (const char* id = attributes.GetValue(name))
      m_modelFactory->GetExposure().AddUsedId(id);
  return true;
}

bool CSkinUIFactory::OnPrePassColorScale(const Containers::IConstNamedAttributes& attributes)
{
  if (const char* id = attributes.GetValue("param_info_id"))
    m_modelFactory->GetExposure().AddUsedId(id);
  return true;
}

bool CSkinUIFactory::OnPrePassGrid(const Containers::IConstNamedAttributes& attributes)
{
  for (const char* name : {"x_param_info_id", "y_param_info_id", "z_param_info_id"})
    if (const char* id = attributes.GetValue(name))
      m_modelFactory->GetExposure().AddUsedId(id);
  return true;
}

bool CSkinUIFactory::OnPrePassSurfaceColormap2DPlot(const Containers::IConstNamedAttributes& attributes)
{
  if (const char* id = attributes.GetValue("surface_id"))
    m_modelFactory->GetExposure().AddUsedId(id);
  return true;
}

bool CSkinUIFactory::OnPrePassCurveGraph(const Containers::IConstNamedAttributes& attributes)
{
  // The model keeps only the objects that something uses.
  if (const char* id = attributes.GetValue("curve_id"))
    m_modelFactory->GetExposure().AddUsedId(id);
  return true;
}

bool CSkinUIFactory::OnEndWidget()
{
  return OnEndLayoutGroup();
}

bool CSkinUIFactory::OnEndSkin()
{
  const bool linked = m_modelFactory->LinkObjects();
  m_log.Log(Core::IMessageLog::kInfo, "Building widgets...", 0);
  if (m_hasLightWidgets && !m_window.OpenLightRoot())
  {
    m_log.Log(Core::IMessageLog::kError, "The window of the skin's widgets could not be created.", 0);
    return false;
  }
  if (m_rootCell)
  {
    m_rootCell->SetLayoutEnabled(true);
    m_rootCell->Update(Core::C2DPoint(0, 0));
  }
  return linked;
}

} // namespace SkinEngine
} // namespace Zentu
