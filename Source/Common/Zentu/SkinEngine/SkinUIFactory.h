#pragma once

// Loads a skin into a skin window: the pre-pass that learns which identifiers the skin uses,
// then the parse, model elements and SKIN root. Everything runs on the window's thread.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/ModelFactory.h"

#include <memory>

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
  // Keeps the curve named by curve_id in the model.
  bool OnPrePassCurveGraph(const Containers::IConstNamedAttributes& attributes);
  bool OnEndWidget();

  CSkinModelFactory& GetModelFactory() { return *m_modelFactory; }

private:
  void RegisterDirectives();
  void RegisterHandlers();
  // Gives the widget to the skin model and places it in the root with its size.
  void AddLightWidget(GUI::CLightWidget* widget, const Containers::IConstNamedAttributes& attributes);

  ISkinWindow& m_window;
  Core::IMessageLog& m_log;
  CSkinParser& m_parser;
  // Rebuilt by Reset, so no queue of a failed load survives it.
  std::unique_ptr<CSkinModelFactory> m_modelFactory;
  bool m_preParsed = false;
  bool m_hasLightWidgets = false;
};

} // namespace SkinEngine
} // namespace Zentu
