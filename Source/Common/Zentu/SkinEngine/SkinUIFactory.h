#pragma once

// Loads a skin into a skin window: the pre-pass that learns which identifiers the skin uses,
// then the parse, model elements and SKIN root. Everything runs on the window's thread.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Graphics/2DGraphics.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <memory>

namespace Zentu {
namespace Core {
class IMessageLog;
}

namespace GUI {
class CWidgetLayoutCell;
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
  // The window's background: an image (with a size of its own unless tiled) or a colour.
  struct SBackground
  {
    std::unique_ptr<Graphics::I2DGraphics> graphics;
    bool hasNaturalSize = false;
    Core::C2DPoint naturalSize;
  };

  void RegisterDirectives();
  void ApplyWindowTexts(const Containers::IConstNamedAttributes& attributes);
  SBackground MakeBackground(const Containers::IConstNamedAttributes& attributes);
  SWidgetSize ReadRootSize(const Containers::IConstNamedAttributes& attributes, const SBackground& background);
  // The skin's content in a root light widget hosted by an adapter inside the window.
  bool BeginLightRoot(const Containers::IConstNamedAttributes& attributes, SBackground& background,
                      const SWidgetSize& size);
  // The skin's content directly in the window, which draws the background itself.
  bool BeginNativeRoot(const Containers::IConstNamedAttributes& attributes, SBackground& background,
                       const SWidgetSize& size);

  ISkinWindow& m_window;
  Core::IMessageLog& m_log;
  CSkinParser& m_parser;
  bool m_preParsed = false;
  // Whether the content went into a root light widget's adapter.
  bool m_rootAdapter = false;
  // The window's layout cell: the root of the skin's layout (owned by the skin model).
  GUI::CWidgetLayoutCell* m_windowCell = nullptr;
  CSkinUIElementsHandler m_builder;
};

} // namespace SkinEngine
} // namespace Zentu
