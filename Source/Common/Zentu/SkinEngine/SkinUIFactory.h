#pragma once

// Loads a skin into a skin window: the pre-pass that learns which identifiers the skin uses,
// then the parse, model elements and SKIN root. Everything runs on the window's thread.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/ModelFactory.h"

#include "Zentu/Layout/GroupLayoutCell.h"

#include <memory>
#include <vector>

namespace Zentu {
namespace Core {
class IMessageLog;
}
namespace GUI {
class CLightWidget;
}

namespace SkinEngine {

class CSkinParser;
class ISkinWindow;

class CSkinUIFactory
{
public:
  // None is owned.
  CSkinUIFactory(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser);
  ~CSkinUIFactory();
  CSkinUIFactory(const CSkinUIFactory&) = delete;
  CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;

  // A successful pre-pass is used by the next Parse only.
  bool PreParse(const char* path);
  bool Parse(const char* path);
  // Back to the state before any load: no queued work, nothing pre-parsed.
  void Reset();

  bool OnBeginSkin(const Containers::IConstNamedAttributes& attributes);
  bool OnEndSkin();
  // A curve drawn over its parameter axis, bound to the curve named by curve_id.
  bool OnBeginCurveGraph(const Containers::IConstNamedAttributes& attributes);
  // Grid lines following the axes of the curve named by curve_id.
  bool OnBeginCurveGrid(const Containers::IConstNamedAttributes& attributes);
  // Grid lines over the ranges of the parameters named by x_param_info_id and y_param_info_id.
  bool OnBeginGrid(const Containers::IConstNamedAttributes& attributes);
  bool OnPrePassGrid(const Containers::IConstNamedAttributes& attributes);
  // A surface named by surface_id drawn as a colour map.
  bool OnBeginSurfaceColormap2DPlot(const Containers::IConstNamedAttributes& attributes);
  bool OnPrePassSurfaceColormap2DPlot(const Containers::IConstNamedAttributes& attributes);
  // Two curves, named by x_curve_id and y_curve_id, plotted against each other.
  bool OnBeginXYCurvesGraph(const Containers::IConstNamedAttributes& attributes);
  bool OnPrePassXYCurvesGraph(const Containers::IConstNamedAttributes& attributes);
  // The colour ramp over the range of the parameter named by param_info_id.
  bool OnBeginColorScale(const Containers::IConstNamedAttributes& attributes);
  bool OnPrePassColorScale(const Containers::IConstNamedAttributes& attributes);
  // Keeps the curve named by curve_id in the model.
  bool OnPrePassCurveGraph(const Containers::IConstNamedAttributes& attributes);
  bool OnEndWidget();
  // ROW, COLUMN, LAYER_STACK and CELL: a group cell in the current group, current until its end.
  bool OnBeginRow(const Containers::IConstNamedAttributes& attributes);
  bool OnBeginColumn(const Containers::IConstNamedAttributes& attributes);
  bool OnBeginLayerStack(const Containers::IConstNamedAttributes& attributes);
  bool OnBeginCell(const Containers::IConstNamedAttributes& attributes);
  bool OnEndLayoutGroup();

  CSkinModelFactory& GetModelFactory() { return *m_modelFactory; }

private:
  void RegisterDirectives();
  void RegisterHandlers();
  // Gives the widget to the skin model and places it in the root with its size.
  // Also places its cell in the current group; false when that or a publication failed.
  bool AddLightWidget(GUI::CLightWidget* widget, const Containers::IConstNamedAttributes& attributes);
  bool BuildLayoutGroup(const Containers::IConstNamedAttributes& attributes, Layout::ELayoutType type);
  // Adds cell (owned) to the current group and makes it the current group.
  bool AddLayoutCell(Layout::CGroupLayoutCell* cell, const Containers::IConstNamedAttributes& attributes);

  ISkinWindow& m_window;
  Core::IMessageLog& m_log;
  CSkinParser& m_parser;
  // Rebuilt by Reset, so no queue of a failed load survives it.
  std::unique_ptr<CSkinModelFactory> m_modelFactory;
  bool m_preParsed = false;
  bool m_hasLightWidgets = false;
  // The window's cell and the open layout elements and widgets; the root is laid out once the
  // widgets are built. The skin model owns the root, so that it lives as long as the properties
  // the model publishes over its cells and goes after them.
  Layout::CGroupLayoutCell* m_rootCell = nullptr;
  std::vector<Layout::IGroupLayoutCell*> m_groups;
};

} // namespace SkinEngine
} // namespace Zentu
