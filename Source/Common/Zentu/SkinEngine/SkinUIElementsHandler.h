#pragma once

// The skin UI builder: holds the model factory and the nesting state that every element builder
// reads, and installs one begin and one end handler per element in the skin parser. The element
// builders live in one file per family (SkinUIElementFamilies.h); each family adds its elements
// here when the builder is made.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Layout/GroupLayoutCell.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/ModelFactory.h"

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
class CSkinUIElementsHandler;
class ISkinModel;
class ISkinWindow;

// A begin handler: the element's attributes in, false when the element failed (after logging why).
using TElementBuilder = bool (*)(CSkinUIElementsHandler& builder, const Containers::IConstNamedAttributes& attributes);

// What closing an element undoes.
enum class EElementEnd
{
  kNone,     // no end handler
  kWidget,   // a widget: its layout cell
  kGroup,    // a layout group
  kTable,    // a table, then as a group
  kTableRow, // a table row
  kTooltip,  // nothing
  kViewer3D, // a 3D viewer: its 3D parent, then as a widget
  kObject3D, // a 3D object: its 3D parent
  kReplay    // a collection's recorded content
};

struct SElementHandlers
{
  const char* name;
  TElementBuilder begin;
  EElementEnd end;
  // Records the model objects the element uses; null when it uses none.
  TElementBuilder prePass;
};

class CSkinUIElementsHandler
{
public:
  // None is owned.
  CSkinUIElementsHandler(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser);
  ~CSkinUIElementsHandler();
  CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
  CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;

  // A name added again replaces its handlers.
  void AddElement(const SElementHandlers& element);
  // The model elements' handlers, then every element's begin and end handler.
  void RegisterHandlers();
  // The model pre-pass, then the pre-pass handler of every element that has one.
  void RegisterPrePassHandlers();
  // Back to an empty builder: nothing queued, no open element, a fresh model factory.
  void Reset();

  // The SKIN root: its layout cell becomes the bottom of the layout group stack.
  bool BeginRoot(const Containers::IConstNamedAttributes& attributes);
  // Links the model, opens the widgets' window and lays the root out.
  bool BuildWidgets();

  ISkinWindow& GetWindow() { return m_window; }
  ISkinModel& GetModel();
  Core::IMessageLog& GetLog() { return m_log; }
  CSkinParser& GetParser() { return m_parser; }
  CSkinModelFactory& GetModelFactory() { return *m_modelFactory; }

  // In the pre-pass: the model keeps only the objects that something uses. Null is ignored.
  void AddUsedId(const char* id);
  // Calls target.connect(object) in the linking pass, once every model object exists, with the
  // model object (of type TObject) named by id.
  template <class TObject, class TTarget, class TMember>
  void AddObjectLink(TTarget& target, TMember connect, const char* id)
  {
    CSkinModelFactory& factory = GetModelFactory();
    factory.GetObjectLinks().push_back(
        std::make_unique<TConnectByRefCommand<TTarget, TObject>>(&factory.GetLookup(), &target, connect, id));
  }
  // Gives the widget to the skin model and places it in the root with its size, and its cell
  // in the current layout group; false when that or a publication failed.
  bool AddLightWidget(GUI::CLightWidget* widget, const Containers::IConstNamedAttributes& attributes);
  // Adds cell (owned) to the current layout group and makes it the current group.
  bool AddLayoutCell(Layout::CGroupLayoutCell* cell, const Containers::IConstNamedAttributes& attributes);
  // Null outside the skin's root.
  Layout::IGroupLayoutCell* GetCurrentLayoutGroup() const;

  bool OnEndElement(EElementEnd kind);

private:
  bool PopLayoutGroup();

  ISkinWindow& m_window;
  Core::IMessageLog& m_log;
  CSkinParser& m_parser;
  std::vector<SElementHandlers> m_elements;
  // Rebuilt by Reset, so no queue of a failed load survives it.
  std::unique_ptr<CSkinModelFactory> m_modelFactory;
  bool m_hasLightWidgets = false;
  // The window's cell and the open layout elements and widgets; the root is laid out once the
  // widgets are built. The skin model owns the root, so that it lives as long as the properties
  // the model publishes over its cells and goes after them.
  Layout::CGroupLayoutCell* m_rootCell = nullptr;
  std::vector<Layout::IGroupLayoutCell*> m_groups;
};

} // namespace SkinEngine
} // namespace Zentu
