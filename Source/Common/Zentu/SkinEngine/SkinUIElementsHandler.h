#pragma once

// The skin UI builder: holds the model factory and the nesting state that every element builder
// reads, and installs one begin and one end handler per element in the skin parser. The element
// builders live in one file per family (SkinUIElementFamilies.h); each family adds its elements
// here when the builder is made.
//
// Nesting state: stacks of the open layout groups, tables, 3D parents, widget parents (a native
// and a light widget), fonts and text colours; an empty stack yields the field of the default
// state (CHandlerState), which the SKIN root sets and which a collection item starts from. The
// builder records the depth of every stack when an element begins and its end handler brings
// the stacks it closes back to that depth, so a builder that failed half-way never pops what
// encloses it. Window thread only.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Graphics/RGBColor.h"
#include "Zentu/Graphics/SharedFont.h"
#include "Zentu/Layout/GroupLayoutCell.h"
#include "Zentu/Layout/TableLayoutCell.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/SkinUIBindings.h"
#include "Zentu/SkinEngine/SkinUIImageReaders.h"

#include <memory>
#include <utility>
#include <vector>

namespace Zentu {
namespace Core {
class IMessageLog;
}
namespace GUI {
class CLightWidget;
namespace OpenGL {
class I3DObject;
}
class ICreatableWidget;
class ILightWidget;
class IWidget;
} // namespace GUI

namespace SkinEngine {

class CSkinParser;
class CSkinUICollectionItemFactory;
class CSkinUIElementsHandler;
class ISkinModel;
class ISkinUI;
class ISkinWindow;

// A begin handler: the element's attributes in, false when the element failed (after logging why).
using TElementBuilder = bool (*)(CSkinUIElementsHandler& builder, const Containers::IConstNamedAttributes& attributes);

// What closing an element undoes.
enum class EElementEnd
{
  kNone,     // no end handler
  kWidget,   // a widget: its parents, text style and layout cell
  kGroup,    // a layout group: its text style and cell
  kTable,    // a table, then as a group
  kTableRow, // a table row: its text style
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

// The widgets that child elements are added to: a native one, a light one, or both (an adapter
// and its root light widget). Neither is owned.
struct SWidgetParents
{
  GUI::IWidget* native = nullptr;
  GUI::ILightWidget* light = nullptr;
};

// The native windows of a skin are made once the whole tree exists and the model is linked:
// each native widget queues here the command that creates its window.
class ISkinWidgetOpenList
{
public:
  // Appends command (owned) under key; commands run in the order added.
  virtual void PushOpenWidget(const void* key, Core::ICommand* command) = 0;
  // Deletes, unrun, the command of the first entry under key.
  virtual void PopOpenWidget(const void* key) = 0;

protected:
  virtual ~ISkinWidgetOpenList() = default;
};

class CSkinUIElementsHandler : public virtual ISkinWidgetOpenList
{
public:
  // Where a builder starts from: what each empty stack yields. Copies share nothing but the
  // pointers (the font is copied).
  class CHandlerState
  {
  public:
    CHandlerState();
    CHandlerState(const CHandlerState& other);
    CHandlerState& operator=(const CHandlerState& other);
    ~CHandlerState();

    Layout::IGroupLayoutCell* rootGroup = nullptr;
    // The child of the root group before which new cells go when the state was captured (null:
    // at the end); kept for the collection items built there.
    Layout::ILayoutCell* rootGroupInsertionPoint = nullptr;
    Layout::CTableLayoutCell* rootTable = nullptr;
    Layout::ITableLayoutRow* rootTableRow = nullptr;
    SWidgetParents defaultParents;
    SWidgetParents lastClosed;
    GUI::OpenGL::I3DObject* parent3D = nullptr;
    std::unique_ptr<Graphics::CSharedFont> font;
    Graphics::CRGBColor textColor{0, 0, 0};
    bool lightWidgets = true;
  };

  // None is owned.
  CSkinUIElementsHandler(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser);
  // The builder of a collection item: builds into skin, whose objects are also published in the
  // model of parent (the skin that holds the collection). None is owned.
  CSkinUIElementsHandler(ISkinWindow& window, ISkinUI& skin, ISkinUI& parent, Core::IMessageLog& log,
                         CSkinParser& parser);
  ~CSkinUIElementsHandler() override;
  CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
  CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;

  // A name added again replaces its handlers.
  void AddElement(const SElementHandlers& element);
  // The model elements' handlers, then every element's begin and end handler.
  void RegisterHandlers();
  // The model pre-pass, then the pre-pass handler of every element that has one.
  void RegisterPrePassHandlers();
  // Back to an empty builder: no queued window, no open element, a fresh model factory. The
  // default state stays.
  void Reset();

  // The current stack tops as a state: what a collection hands its items.
  CHandlerState CaptureHandlerState() const;
  // Makes state the default one; the root table gets its saved current row back.
  void RestoreHandlerState(const CHandlerState& state);
  const CHandlerState& GetDefaultState() const { return m_defaultState; }

  // Links the model, lays the root out and opens the queued windows; the linking result.
  bool BuildWidgets();
  // Off for the builders of collection items, whose group is laid out by the item factory.
  void SetRootLayoutEnabled(bool enabled) { m_rootLayoutEnabled = enabled; }

  ISkinWindow& GetWindow() { return m_window; }
  ISkinUI& GetSkinUI();
  ISkinModel& GetModel();
  Core::IMessageLog& GetLog() { return m_log; }
  CSkinParser& GetParser() { return m_parser; }
  CSkinModelFactory& GetModelFactory() { return *m_modelFactory; }
  // Images of the skin: found through the parser, loaded from the process-wide cache.
  CImageSource GetImageSource();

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
  // The binding attributes (param_id, curve_id, ...): connected by the linking pass, put back
  // on the placeholder when the skin is released.
  CSkinBindings GetBindings();
  // The same, one binding attribute each (prefix: "", "x_", "y_" or "z_").
  void LookupWritableParam(Core::TIConnect<ICaptureParam>& target, const Containers::IConstNamedAttributes& attributes,
                           const char* prefix = "")
  {
    GetBindings().WritableParam(target, attributes, prefix);
  }
  void LookupReadOnlyParam(Core::TIConnect<IConstCaptureParam>& target,
                           const Containers::IConstNamedAttributes& attributes)
  {
    GetBindings().ReadOnlyParam(target, attributes);
  }
  void LookupCurve(Core::TIConnect<IConstCaptureCurve>& target, const Containers::IConstNamedAttributes& attributes,
                   const char* prefix = "")
  {
    GetBindings().Curve(target, attributes, prefix);
  }
  void LookupSurface(Core::TIConnect<IConstCaptureSurface>& target, const Containers::IConstNamedAttributes& attributes)
  {
    GetBindings().Surface(target, attributes);
  }
  void LookupParamInfo(Core::TIConnect<DataModel::Objects::IConstParamInfo>& target,
                       const Containers::IConstNamedAttributes& attributes, const char* prefix = "")
  {
    GetBindings().ParamInfo(target, attributes, prefix);
  }
  void LookupString(Core::TIConnect<IConstCaptureString>& target, const Containers::IConstNamedAttributes& attributes)
  {
    GetBindings().String(target, attributes);
  }
  void LookupWritableString(Core::TIConnect<ICaptureString>& target,
                            const Containers::IConstNamedAttributes& attributes)
  {
    GetBindings().WritableString(target, attributes);
  }
  void LookupAction(Core::TIConnect<DataModel::Objects::IConstAction>& target,
                    const Containers::IConstNamedAttributes& attributes)
  {
    GetBindings().Action(target, attributes);
  }

  // Places a windowless widget (owned by the skin model from now on) with the size its width
  // and height give, or the default widget size for those it lacks; false when a layout cell or a
  // publication failed. The widget's mouse sensitivity is the default of mouse_sensitive.
  bool AddLightWidget(GUI::CLightWidget* widget, const Containers::IConstNamedAttributes& attributes);
  // The size of the skin's root as the SKIN element gives it.
  void SetDefaultWidgetSize(const Core::C2DPoint& size) { m_defaultWidgetSize = size; }

  // Layout groups. AddLayoutCell adds cell (owned by its group) to the current group and makes
  // it the current group; the root group's children are also registered with the skin UI.
  bool AddLayoutCell(Layout::CBaseGroupLayoutCell* cell, const Containers::IConstNamedAttributes& attributes);
  // Null outside the skin's root.
  Layout::IGroupLayoutCell* GetCurrentLayoutGroup() const;
  void PushLayoutGroup(Layout::IGroupLayoutCell* group) { m_groups.push_back(group); }
  Layout::CTableLayoutCell* GetCurrentTable() const;
  void PushTable(Layout::CTableLayoutCell* table) { m_tables.push_back(table); }

  // What the widget being built leaves with its skin (its gesture sources and the commands that
  // put its bindings' placeholders back), listed once the widget is the model's: until then a
  // failed hand-over deletes it with them. An element's handler lists what is left when it
  // returns, and drops it when it throws.
  void AddWidgetCapture(Core::IConstCapture* capture) { m_widgetCaptures.push_back(capture); }
  void ListWidgetHoldings();
  void DropWidgetHoldings();

  // Widget parents.
  void PushWidgetParents(GUI::IWidget* native, GUI::ILightWidget* light);
  void PopWidgetParents();
  GUI::IWidget* GetCurrentNativeParent() const;
  GUI::ILightWidget* GetCurrentLightParent() const;
  const SWidgetParents& GetLastClosedParents() const { return m_lastClosed; }
  GUI::OpenGL::I3DObject* GetCurrent3DParent() const;
  void Push3DParent(GUI::OpenGL::I3DObject* parent) { m_parents3D.push_back(parent); }

  // Text style: the current font and colour with the element's font_* and text_color applied.
  void PushTextStyle(const Containers::IConstNamedAttributes& attributes);
  Graphics::CSharedFont& GetCurrentFont();
  Graphics::CRGBColor GetCurrentTextColor() const;

  // Queues the window of widget, to be made in the current light parent's host (or the current
  // native parent) above the last closed native widget; nothing without a parent.
  void QueueOpenWidget(GUI::ICreatableWidget& widget);
  // The same for a window owned by the current parent (a tooltip).
  void QueueOpenWindow(GUI::ICreatableWidget& window);
  // ISkinWidgetOpenList
  void PushOpenWidget(const void* key, Core::ICommand* command) override;
  void PopOpenWidget(const void* key) override;
  // Where queued windows go instead of this builder's own list (null: its own): a collection
  // item built while its skin is built opens its windows with the skin's.
  void SetOpenList(ISkinWidgetOpenList* list) { m_openTarget = list; }
  // The item factories of the collections this builder read (not owned): they use this
  // builder's open list until the widgets are built.
  void AddCollectionItems(CSkinUICollectionItemFactory* items) { m_collectionItems.push_back(items); }
  // The skin that holds this item's collection; null for a skin window's builder.
  ISkinUI* GetParentSkinUI() const { return m_parentSkin; }

  // Begin and end of every element: the stack depths recorded at the begin are restored by the
  // end for the stacks its kind closes. The begin also pushes the element's text style for the
  // kinds that have one (widgets, layout groups, tables, rows), so builders only read it.
  void OnBeginElement(EElementEnd kind, const Containers::IConstNamedAttributes& attributes);
  bool OnEndElement(EElementEnd kind);
  // The end of the SKIN root: every stack emptied.
  void CloseRoot();

private:
  // Stack depths when an element began.
  struct SElementFrame
  {
    std::size_t groups;
    std::size_t tables;
    std::size_t parents;
    std::size_t parents3D;
    std::size_t fonts;
    std::size_t colors;
  };
  using TOpenEntry = std::pair<const void*, std::unique_ptr<Core::ICommand>>;

  void PopElementStyle(const SElementFrame& frame);
  void PopParentsTo(std::size_t depth);
  void ClearStacks();

  ISkinWindow& m_window;
  Core::IMessageLog& m_log;
  CSkinParser& m_parser;
  std::vector<SElementHandlers> m_elements;
  // Rebuilt by Reset, so no queue of a failed load survives it.
  std::unique_ptr<CSkinModelFactory> m_modelFactory;
  CHandlerState m_defaultState;
  std::vector<Layout::IGroupLayoutCell*> m_groups;
  std::vector<Layout::CTableLayoutCell*> m_tables;
  std::vector<SWidgetParents> m_parents;
  std::vector<GUI::OpenGL::I3DObject*> m_parents3D;
  std::vector<std::unique_ptr<Graphics::CSharedFont>> m_fonts;
  std::vector<Graphics::CRGBColor> m_colors;
  std::vector<SElementFrame> m_frames;
  SWidgetParents m_lastClosed;
  std::vector<Core::IConstCapture*> m_widgetCaptures;
  CHeldCommands m_widgetDisconnects;
  std::vector<TOpenEntry> m_openList;
  bool m_rootLayoutEnabled = true;
  Core::C2DPoint m_defaultWidgetSize;
  ISkinUI* m_skin = nullptr;
  ISkinUI* m_parentSkin = nullptr;
  ISkinWidgetOpenList* m_openTarget = nullptr;
  std::vector<CSkinUICollectionItemFactory*> m_collectionItems;
};

} // namespace SkinEngine
} // namespace Zentu
