#pragma once

// Loads a skin into a skin window: the pre-pass that learns which identifiers the skin uses,
// then the parse, model elements and SKIN root. Everything runs on the window's thread.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

namespace Zentu {
namespace Core {
class IMessageLog;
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

  CSkinModelFactory& GetModelFactory() { return m_builder.GetModelFactory(); }
  CSkinUIElementsHandler& GetBuilder() { return m_builder; }

private:
  void RegisterDirectives();

  ISkinWindow& m_window;
  Core::IMessageLog& m_log;
  CSkinParser& m_parser;
  bool m_preParsed = false;
  CSkinUIElementsHandler m_builder;
};

} // namespace SkinEngine
} // namespace Zentu
