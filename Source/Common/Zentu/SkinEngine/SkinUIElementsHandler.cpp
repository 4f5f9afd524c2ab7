/*
 * Builds a skin's widgets from the parser's element events, keeping stacks of the layout groups,
 * tables, parents and text styles that nested elements inherit. The families fill a table of
 * elements, which is registered with the parser either as a pre-pass that records used identifiers
 * or as the commands that build. A begin command saves the stack depths in a frame, and the
 * matching end cuts the stacks back to them. Where a stack is empty, the saved default state
 * answers instead, which lets a second builder carry on from a captured place. BuildWidgets comes
 * last: it links the objects, updates the layout and opens the queued windows.
 */
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/Graphics/FontManager.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUICollectionItemFactory.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUILayoutAttributes.h"
#include "Zentu/SkinEngine/SkinUIOpenCommands.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <cstring>
#include <string>

namespace Zentu {
namespace SkinEngine {
namespace {

// Puts the fixed steps around an element's begin function: check the sizes, save the frame, build,
// then pass the widget's captures and disconnect commands on to the skin.
class CBuilderBeginCommand : public virtual CSkinParser::IBeginCommand
{
public:
  // Without an end kind (pre-pass handlers, elements without an end) nothing is recorded. With
  // an element name, sizes beyond the bounds refuse the element before anything is built.
  CBuilderBeginCommand(CSkinUIElementsHandler& builder, TElementBuilder begin, EElementEnd end,
                       const char* element = nullptr)
    : m_builder(builder), m_begin(begin), m_end(end), m_element(element)
  {
  }
  bool Execute(const Containers::IConstNamedAttributes& attributes) override
  {
    // Checked before the frame is saved, so a refused element leaves the stacks as they were.
    if (m_element != nullptr && !CheckSizeLimits(m_builder.GetParser(), m_element, attributes, false))
      return false;
    // Must precede the begin function: what that pushes then lies above the saved depths, and the
    // element's own font and colour are already current when it reads them.
    if (m_end != EElementEnd::kNone)
      m_builder.OnBeginElement(m_end, attributes);
    bool built = false;
    try
    {
      built = m_begin(m_builder, attributes);
    }
    catch (...)
    {
      // The collected captures and commands may name a widget that went with the exception. Left
      // in place, they would be listed with the next element.
      m_builder.DropWidgetHoldings();
      throw;
    }
    // Elements that give their objects to the model themselves leave their holdings here.
    m_builder.ListWidgetHoldings();
    // A false result does not drop the holdings, since an element can report a bad attribute and
    // still have built its widget.
    return built;
  }

private:
  CSkinUIElementsHandler& m_builder;
  TElementBuilder m_begin;
  EElementEnd m_end;
  // Kept as a pointer, not copied: the name must outlive the command. Null switches the size check
  // off.
  const char* m_element;
};

// Whether an element of this kind has a text style of its own.
bool HasTextStyle(EElementEnd kind)
{
  // These are the kinds for which OnBeginElement pushes a font and a colour. OnEndElement must cut
  // both stacks back for the same kinds, so a change here needs one there.
  return kind == EElementEnd::kWidget || kind == EElementEnd::kGroup || kind == EElementEnd::kTable ||
         kind == EElementEnd::kTableRow || kind == EElementEnd::kViewer3D;
}

class CBuilderEndCommand : public virtual CSkinParser::IEndCommand
{
public:
  CBuilderEndCommand(CSkinUIElementsHandler& builder, EElementEnd kind) : m_builder(builder), m_kind(kind) {}
  bool Execute() override { return m_builder.OnEndElement(m_kind); }

private:
  CSkinUIElementsHandler& m_builder;
  EElementEnd m_kind;
};

// Makes a separate font object, so that attributes applied to one element's font do not change the
// font of the elements around it or of a saved state. Null stays null.
std::unique_ptr<Graphics::CSharedFont> CopyFont(const Graphics::CSharedFont* font)
{
  if (font == nullptr)
    return nullptr;
  return std::make_unique<Graphics::CSharedFont>(*font, Graphics::CFontManager::Instance());
}

// The default font: the process's GUI font, weight 400, not underlined.
std::unique_ptr<Graphics::CSharedFont> DefaultFont()
{
  auto font = std::make_unique<Graphics::CSharedFont>(Graphics::GetDefaultFont(), Graphics::CFontManager::Instance());
  font->SetWeight(400);
  font->SetUnderline(false);
  return font;
}

// The pre-pass of an element: the identifiers its binding attributes name, each when present.
class CRecordIdsCommand : public virtual CSkinParser::IBeginCommand
{
public:
  CRecordIdsCommand(CSkinUIElementsHandler& builder, const char* const* names) : m_builder(builder), m_names(names) {}
  bool Execute(const Containers::IConstNamedAttributes& attributes) override
  {
    // The list ends at its null entry; a list without one would be read past its end. Absent
    // attributes give null, which AddUsedId skips.
    for (const char* const* name = m_names; *name != nullptr; ++name)
      m_builder.AddUsedId(attributes.GetValue(*name));
    return true;
  }

private:
  CSkinUIElementsHandler& m_builder;
  const char* const* m_names;
};

// A 3D view records the six properties of its viewpoint when it keeps them across loads.
bool OnPrePassView3D(CSkinUIElementsHandler& builder, const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("id");
  const char* persistent = attributes.GetValue("persistent_viewpoint");
  // Nothing is recorded without a non-empty id or unless the attribute is exactly "true"; that is
  // no error, so the result is still true.
  if (id == nullptr || id[0] == '\0' || persistent == nullptr || std::strcmp(persistent, "true") != 0)
    return true;
  for (const char* axis : {"tx", "ty", "tz", "rx", "ry", "rz"})
  {
    // With the id "cam" the six names run from "cam.transform.tx" to "cam.transform.rz".
    const std::string full = std::string(id) + ".transform." + axis;
    builder.AddUsedId(full.c_str());
  }
  return true;
}

// Pairs an element name with the null-terminated list of attributes whose values are recorded as
// identifiers.
struct SPrePassEntry
{
  const char* element;
  const char* const* names;
};

// The closing nullptr in each of these lists is what stops the loop in CRecordIdsCommand.
const char* const kStringIds[] = {"string_id", nullptr};
const char* const kParamIds[] = {"param_id", nullptr};
const char* const kPadIds[] = {"x_param_id", "y_param_id", "z_param_id", nullptr};
const char* const kZoomPadIds[] = {
    "x_param_id",        "y_param_id", "x_zoom_param_id", "y_zoom_param_id", "x_offset_param_id",
    "y_offset_param_id", nullptr};
const char* const kParamInfoIds[] = {"param_info_id", nullptr};
const char* const kAxisInfoIds[] = {"x_param_info_id", "y_param_info_id", "z_param_info_id", nullptr};
const char* const kCurveIds[] = {"curve_id", nullptr};
const char* const kCurveGraphIds[] = {"curve_id", "wheel_param_id", nullptr};
const char* const kXYCurveIds[] = {"x_curve_id", "y_curve_id", nullptr};
const char* const kSurfaceIds[] = {"surface_id", nullptr};
const char* const kActionIds[] = {"action_id", "action", nullptr};

// What each element binding model objects records in the pre-pass.
const SPrePassEntry kPrePassTable[] = {
    {"TEXT", kStringIds},
    {"TEXT_FIELD", kStringIds},
    {"TEXT_EDIT_BOX", kStringIds},
    {"TOOLTIP", kStringIds},
    {"IMAGE_PARAM_BUTTON", kParamIds},
    {"IMAGE_PARAM_TOGGLE_SWITCH", kParamIds},
    {"INVISIBLE_PARAM_TOGGLE_SWITCH", kParamIds},
    {"IMAGE_PARAM_SLIDER", kParamIds},
    {"IMAGE_PARAM_METER", kParamIds},
    {"IMAGE_PARAM_LINEAR_METER", kParamIds},
    {"IMAGE_PARAM_KNOB", kParamIds},
    {"IMAGE_PARAM_MENU_BUTTON", kParamIds},
    {"INVISIBLE_PARAM_MENU_BUTTON", kParamIds},
    {"PARAM_TEXT", kParamIds},
    {"PARAM_TEXT_EDIT_BOX", kParamIds},
    {"INVISIBLE_PARAM_BUTTON", kParamIds},
    {"PARAM_TEXT_CONTROL", kParamIds},
    {"PARAM_TOOLTIP", kParamIds},
    {"XYZ_PARAM_SCRATCH_PAD", kPadIds},
    {"XYZ_IMAGE_PARAM_JOYSTICK", kPadIds},
    {"XY_PARAM_PAD", kPadIds},
    {"XY_ZOOM_SELECT_PAD", kZoomPadIds},
    {"COLOR_SCALE", kParamInfoIds},
    {"RULER", kParamInfoIds},
    {"GRID", kAxisInfoIds},
    {"GRID_3D", kAxisInfoIds},
    {"CURVE_GRAPH", kCurveGraphIds},
    {"CURVE_GRID", kCurveIds},
    {"CURVE_XSCALE", kCurveIds},
    {"CURVE_YSCALE", kCurveIds},
    {"XY_CURVES_GRAPH", kXYCurveIds},
    {"XY_CURVES_3D", kXYCurveIds},
    {"SURFACE_COLORMAP_2DPLOT", kSurfaceIds},
    {"COLOR_SURFACE_3D", kSurfaceIds},
    {"IMAGE_ACTION_BUTTON", kActionIds},
    {"INVISIBLE_ACTION_BUTTON", kActionIds},
};

template <class T>
void Truncate(std::vector<T>& stack, std::size_t depth)
{
  // Only shortens. Five entries and depth 3 leave three; two entries and depth 3 stay two, where a
  // plain resize would add an empty entry that the getters then return as the current one.
  if (stack.size() > depth)
    stack.resize(depth);
}

} // namespace

// ---- CHandlerState

CSkinUIElementsHandler::CHandlerState::CHandlerState() : font(DefaultFont()) {}

// Written out because the font is owned and needs a copy of its own; the group, table, row and
// parent pointers go on naming the same objects. A new member has to be added here, in the
// assignment below and, if it follows the nesting, in CaptureHandlerState.
CSkinUIElementsHandler::CHandlerState::CHandlerState(const CHandlerState& other)
  : rootGroup(other.rootGroup),
    rootGroupInsertionPoint(other.rootGroupInsertionPoint),
    rootTable(other.rootTable),
    rootTableRow(other.rootTableRow),
    defaultParents(other.defaultParents),
    lastClosed(other.lastClosed),
    parent3D(other.parent3D),
    font(CopyFont(other.font.get())),
    textColor(other.textColor),
    lightWidgets(other.lightWidgets)
{
}

CSkinUIElementsHandler::CHandlerState& CSkinUIElementsHandler::CHandlerState::operator=(const CHandlerState& other)
{
  if (this != &other)
  {
    rootGroup = other.rootGroup;
    rootGroupInsertionPoint = other.rootGroupInsertionPoint;
    rootTable = other.rootTable;
    rootTableRow = other.rootTableRow;
    defaultParents = other.defaultParents;
    lastClosed = other.lastClosed;
    parent3D = other.parent3D;
    font = CopyFont(other.font.get());
    textColor = other.textColor;
    lightWidgets = other.lightWidgets;
  }
  return *this;
}

CSkinUIElementsHandler::CHandlerState::~CHandlerState() = default;

// ---- builder

CSkinUIElementsHandler::CSkinUIElementsHandler(ISkinWindow& window, ISkinUI& skin, ISkinUI& parent,
                                               Core::IMessageLog& log, CSkinParser& parser)
  : CSkinUIElementsHandler(window, log, parser)
{
  // The other constructor has already made a model factory, but before these two pointers were
  // set. The second Reset makes it again for this skin's model and the parent's.
  m_skin = &skin;
  m_parentSkin = &parent;
  Reset();
}

CSkinUIElementsHandler::CSkinUIElementsHandler(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser)
  : m_window(window), m_log(log), m_parser(parser)
{
  // The families only add to the element table; nothing reaches the parser until one of the two
  // register functions is called. If two families add the same name, the later call here wins.
  AddLayoutElements(*this);
  AddTextElements(*this);
  AddKnobElements(*this);
  AddButtonElements(*this);
  AddEditElements(*this);
  AddPadElements(*this);
  AddGraphElements(*this);
  Add3DElements(*this);
  AddCollectionElements(*this);
  Reset();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler()
{
  // What Reset does but make a new model factory: a destructor allocates nothing.
  m_openList.clear();
  ClearStacks();
  m_modelFactory.reset();
  m_collectionItems.clear();
}

void CSkinUIElementsHandler::AddElement(const SElementHandlers& element)
{
  for (SElementHandlers& known : m_elements)
    if (std::strcmp(known.name, element.name) == 0)
    {
      // The known entry is overwritten in place, so a name occurs once in the table and is
      // registered once.
      known = element;
      return;
    }
  m_elements.push_back(element);
}

void CSkinUIElementsHandler::RegisterHandlers()
{
  m_modelFactory->RegisterParseHandlers();
  for (const SElementHandlers& element : m_elements)
  {
    m_parser.SetBeginElementHandler(element.name,
                                    new CBuilderBeginCommand(*this, element.begin, element.end, element.name));
    // Matches the begin command, which saves no frame for kNone. An end command for such an
    // element would take the frame of the element around it.
    if (element.end != EElementEnd::kNone)
      m_parser.SetEndElementHandler(element.name, new CBuilderEndCommand(*this, element.end));
  }
}

void CSkinUIElementsHandler::RegisterPrePassHandlers()
{
  m_modelFactory->RegisterPreParseHandlers();
  // Goes first so that the registrations below can replace it. TEXT_EDIT_BOX, for instance, gets
  // the string list here and then its family's own function.
  for (const SPrePassEntry& entry : kPrePassTable)
    m_parser.SetBeginElementHandler(entry.element, new CRecordIdsCommand(*this, entry.names));
  // The pre-pass uses kNone throughout: it saves no frames and registers no end commands of its
  // own.
  m_parser.SetBeginElementHandler("VIEW_3D", new CBuilderBeginCommand(*this, &OnPrePassView3D, EElementEnd::kNone));
  // A family's own pre-pass replaces the table's.
  for (const SElementHandlers& element : m_elements)
    if (element.prePass != nullptr)
      m_parser.SetBeginElementHandler(element.name,
                                      new CBuilderBeginCommand(*this, element.prePass, EElementEnd::kNone));
}

// Drops the parents without going through PopWidgetParents, so m_lastClosed keeps its value; Reset
// sets it separately.
void CSkinUIElementsHandler::ClearStacks()
{
  m_groups.clear();
  m_tables.clear();
  m_parents.clear();
  m_parents3D.clear();
  m_fonts.clear();
  m_colors.clear();
  m_frames.clear();
}

// Makes the builder ready for another load. The default state is kept, so a restored starting
// place survives, and the stacks are empty again so that it applies.
void CSkinUIElementsHandler::Reset()
{
  m_openList.clear();
  // Whatever a failed load still held names widgets that went with it.
  DropWidgetHoldings();
  ClearStacks();
  m_lastClosed = m_defaultState.lastClosed;
  // The old factory goes before the new one is made, so that two never stand on the same parser
  // and model at once.
  m_modelFactory.reset();
  m_collectionItems.clear();
  m_modelFactory = std::make_unique<CSkinModelFactory>(m_parentSkin != nullptr ? &m_parentSkin->GetModel() : nullptr,
                                                       &m_log, m_parser, GetModel());
}

// Flattens the tops of the stacks into one state, with a font copy of its own. A builder that
// restores it has empty stacks and falls back on these values, as if it stood inside the same
// elements.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::CaptureHandlerState() const
{
  CHandlerState state;
  state.rootGroup = GetCurrentLayoutGroup();
  // The insertion point and the table's row are read at this moment, since both move on as further
  // cells and rows are added.
  if (state.rootGroup != nullptr)
    state.rootGroupInsertionPoint = state.rootGroup->GetCurrentCell();
  state.rootTable = GetCurrentTable();
  if (state.rootTable != nullptr)
    state.rootTableRow = state.rootTable->GetCurrentRow();
  state.defaultParents = {GetCurrentNativeParent(), GetCurrentLightParent()};
  state.lastClosed = m_lastClosed;
  state.parent3D = GetCurrent3DParent();
  state.font = CopyFont(m_fonts.empty() ? m_defaultState.font.get() : m_fonts.back().get());
  state.textColor = GetCurrentTextColor();
  state.lightWidgets = m_defaultState.lightWidgets;
  return state;
}

void CSkinUIElementsHandler::RestoreHandlerState(const CHandlerState& state)
{
  // Only the defaults change, and they answer only while a stack is empty, so restore before the
  // first element begins. The table's row is set back here; the group's insertion point is merely
  // stored.
  m_defaultState = state;
  if (state.rootTable != nullptr)
    state.rootTable->SetCurrentRow(state.rootTableRow);
  m_lastClosed = state.lastClosed;
}

ISkinUI& CSkinUIElementsHandler::GetSkinUI()
{
  // Without a skin of its own the builder fills the window's skin.
  return m_skin != nullptr ? *m_skin : m_window.GetSkinUI();
}

ISkinModel& CSkinUIElementsHandler::GetModel()
{
  return GetSkinUI().GetModel();
}

CImageSource CSkinUIElementsHandler::GetImageSource()
{
  return CImageSource{m_parser, GUI::CResourcesManager::GetInstance().GetGraphics()};
}

CSkinBindings CSkinUIElementsHandler::GetBindings()
{
  // Made anew for each call around the current model factory. Reset replaces that factory, so a
  // result must not be kept across one.
  return CSkinBindings(*m_modelFactory, GetSkinUI(), m_widgetDisconnects);
}

void CSkinUIElementsHandler::AddUsedId(const char* id)
{
  if (id != nullptr)
    m_modelFactory->GetExposure().AddUsedId(id);
}

void CSkinUIElementsHandler::ListWidgetHoldings()
{
  // Both lists are taken out first. If a listing throws, the members are already empty and the
  // next element does not inherit the remains.
  auto captures = std::move(m_widgetCaptures);
  m_widgetCaptures.clear();
  auto disconnects = std::move(m_widgetDisconnects);
  m_widgetDisconnects.clear();
  ISkinUI& skin = GetSkinUI();
  for (auto& command : disconnects)
  {
    // Given up only once the skin holds it: a listing short of memory must not leak it.
    skin.AddDisconnectCommand(command.get());
    command.release();
  }
  for (Core::IConstCapture* capture : captures)
    skin.AddCapture(capture);
}

void CSkinUIElementsHandler::DropWidgetHoldings()
{
  // The commands are deleted without being run, and the captures, which are not owned, are just
  // forgotten.
  m_widgetCaptures.clear();
  m_widgetDisconnects.clear();
}

bool CSkinUIElementsHandler::AddLightWidget(GUI::CLightWidget* widget,
                                            const Containers::IConstNamedAttributes& attributes)
{
  SWidgetSize size = ReadWidgetSize(attributes);
  // Each open dimension is filled by itself: with a default size of 50 by 20, an element giving
  // only width 80 becomes 80 by 20. Clearing both flags then makes the size fixed.
  const Core::C2DPoint own = m_defaultWidgetSize;
  if (size.widthUnset)
    size.width = static_cast<int>(own.x);
  if (size.heightUnset)
    size.height = static_cast<int>(own.y);
  size.widthUnset = size.heightUnset = false;
  return CreateWidgetContainer(*this, attributes, widget, widget->IsMouseSensitive(), size);
}

bool CSkinUIElementsHandler::AddLayoutCell(Layout::CBaseGroupLayoutCell* cell,
                                           const Containers::IConstNamedAttributes& attributes)
{
  Layout::IGroupLayoutCell* group = GetCurrentLayoutGroup();
  // The current group may itself be a table, which takes cells only while it has a current row.
  auto* table = dynamic_cast<Layout::CTableLayoutCell*>(group);
  if (table != nullptr && table->GetCurrentRow() == nullptr)
  {
    // The table would refuse and delete the cell while what was published over it stays.
    m_log.Log(Core::IMessageLog::kError, "A cell inside a TABLE element must be inside a TABLE_ROW element.", 0);
    GiveToModel(GetModel(), cell);
    // Pushed although the element fails, so that its children go into this cell and not into the
    // table, and the element's end finds the stack as usual.
    m_groups.push_back(cell);
    return false;
  }
  if (group == nullptr)
  {
    // Outside the skin's root nothing would own it: the model does, so it lives as long as
    // what it publishes.
    GiveToModel(GetModel(), cell);
    m_groups.push_back(cell);
    return true;
  }
  Layout::ILayoutOptions* options = group->AddCell(cell, nullptr, true);
  m_groups.push_back(cell);
  // Only cells directly in the root group are listed as root cells; nested ones are reached
  // through their parent cell.
  if (group == m_defaultState.rootGroup)
    GetSkinUI().AddRootCell(cell);
  return options != nullptr && ApplyAlignmentAttributes(GetModel(), *options, attributes);
}

Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetCurrentLayoutGroup() const
{
  // The rule the other getters share: the top of the stack, or the default state when the stack is
  // empty.
  return m_groups.empty() ? m_defaultState.rootGroup : m_groups.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const
{
  return m_tables.empty() ? m_defaultState.rootTable : m_tables.back();
}

void CSkinUIElementsHandler::PushWidgetParents(GUI::IWidget* native, GUI::ILightWidget* light)
{
  // Both pointers are pushed as one entry, and the getters look at the top entry alone. A null
  // given here therefore hides the parent below instead of falling through to it.
  m_parents.push_back({native, light});
}

void CSkinUIElementsHandler::PopWidgetParents()
{
  if (m_parents.empty())
  {
    // With nothing left to pop, the default parents count as the ones last closed.
    m_lastClosed = m_defaultState.defaultParents;
    return;
  }
  m_lastClosed = m_parents.back();
  m_parents.pop_back();
}

void CSkinUIElementsHandler::PopParentsTo(std::size_t depth)
{
  // Pops one by one, not by Truncate, because m_lastClosed has to follow. Going from depth 3 to 1
  // leaves in it the entry that stood at index 1, the outermost one closed.
  while (m_parents.size() > depth)
    PopWidgetParents();
}

GUI::IWidget* CSkinUIElementsHandler::GetCurrentNativeParent() const
{
  return m_parents.empty() ? m_defaultState.defaultParents.native : m_parents.back().native;
}

GUI::ILightWidget* CSkinUIElementsHandler::GetCurrentLightParent() const
{
  return m_parents.empty() ? m_defaultState.defaultParents.light : m_parents.back().light;
}

GUI::OpenGL::I3DObject* CSkinUIElementsHandler::GetCurrent3DParent() const
{
  return m_parents3D.empty() ? m_defaultState.parent3D : m_parents3D.back();
}

void CSkinUIElementsHandler::PushTextStyle(const Containers::IConstNamedAttributes& attributes)
{
  // Starts from a copy of the current font and colour, so an element that gives only a colour
  // keeps the surrounding font. Both stacks grow by one entry together.
  std::unique_ptr<Graphics::CSharedFont> font = CopyFont(&GetCurrentFont());
  ApplyFontAttributes(*font, attributes);
  const Graphics::CRGBColor color = ReadTextColor(attributes, GetCurrentTextColor());
  m_fonts.push_back(std::move(font));
  m_colors.push_back(color);
}

Graphics::CSharedFont& CSkinUIElementsHandler::GetCurrentFont()
{
  // The reference is good only until the element that owns the style ends or the default state is
  // replaced; keep a copy for anything longer. The default font must not be null.
  return m_fonts.empty() ? *m_defaultState.font : *m_fonts.back();
}

Graphics::CRGBColor CSkinUIElementsHandler::GetCurrentTextColor() const
{
  return m_colors.empty() ? m_defaultState.textColor : m_colors.back();
}

void CSkinUIElementsHandler::QueueOpenWidget(GUI::ICreatableWidget& widget)
{
  GUI::ILightWidget* light = GetCurrentLightParent();
  GUI::IWidget* native = GetCurrentNativeParent();
  // With neither kind of parent nothing is queued, and the widget is not opened by BuildWidgets.
  if (light == nullptr && native == nullptr)
    return;
  // A light parent takes precedence and the native one is then passed as null. The command refers
  // to the widget, which must live until BuildWidgets runs or be taken out with PopOpenWidget; its
  // address is the key for that.
  PushOpenWidget(&widget,
                 new TOpenWidgetCommand<>(widget, light, light != nullptr ? nullptr : native, m_lastClosed.native));
}

void CSkinUIElementsHandler::QueueOpenWindow(GUI::ICreatableWidget& window)
{
  GUI::ILightWidget* light = GetCurrentLightParent();
  GUI::IWidget* native = GetCurrentNativeParent();
  if (light == nullptr && native == nullptr)
    return;
  PushOpenWidget(&window, new TOpenWindowCommand<>(window, light, light != nullptr ? nullptr : native));
}

void CSkinUIElementsHandler::PushOpenWidget(const void* key, Core::ICommand* command)
{
  // With a target set, the entry goes to that list and this builder's own stays empty, so a
  // collection item's windows open in turn with those of the skin being built.
  if (m_openTarget != nullptr)
    return m_openTarget->PushOpenWidget(key, command);
  // The command is owned by the temporary pointer before the list grows, so it is deleted and not
  // leaked if growing fails.
  m_openList.emplace_back(key, std::unique_ptr<Core::ICommand>(command));
}

void CSkinUIElementsHandler::PopOpenWidget(const void* key)
{
  if (m_openTarget != nullptr)
    return m_openTarget->PopOpenWidget(key);
  // Removes the first entry with this key and deletes its command unrun. An unknown key changes
  // nothing.
  for (auto it = m_openList.begin(); it != m_openList.end(); ++it)
    if (it->first == key)
    {
      m_openList.erase(it);
      return;
    }
}

void CSkinUIElementsHandler::OnBeginElement(EElementEnd kind, const Containers::IConstNamedAttributes& attributes)
{
  // The depths are taken before the style is pushed, so that the end removes it: with two fonts
  // here, the element works with three and its end cuts back to two. The values must stay in the
  // order of the frame's members.
  m_frames.push_back(
      {m_groups.size(), m_tables.size(), m_parents.size(), m_parents3D.size(), m_fonts.size(), m_colors.size()});
  if (HasTextStyle(kind))
    PushTextStyle(attributes);
}

void CSkinUIElementsHandler::CloseRoot()
{
  // The parents are popped singly so that m_lastClosed ends as the outermost one; the other stacks
  // have nothing to remember and are simply cleared.
  PopParentsTo(0);
  m_fonts.clear();
  m_colors.clear();
  m_groups.clear();
  m_tables.clear();
  m_parents3D.clear();
  m_frames.clear();
}

void CSkinUIElementsHandler::PopElementStyle(const SElementFrame& frame)
{
  Truncate(m_fonts, frame.fonts);
  Truncate(m_colors, frame.colors);
  Truncate(m_groups, frame.groups);
}

bool CSkinUIElementsHandler::OnEndElement(EElementEnd kind)
{
  // An end without a saved frame is ignored and does not count as an error.
  if (m_frames.empty())
    return true;
  // Copied, because the entry is gone after pop_back.
  const SElementFrame frame = m_frames.back();
  m_frames.pop_back();
  switch (kind)
  {
  // A 3D view is a widget as well: after its 3D parents it also gives up its widget parents,
  // groups and style.
  case EElementEnd::kViewer3D:
    Truncate(m_parents3D, frame.parents3D);
    [[fallthrough]];
  case EElementEnd::kWidget:
    PopParentsTo(frame.parents);
    PopElementStyle(frame);
    break;
  case EElementEnd::kTable:
    Truncate(m_tables, frame.tables);
    [[fallthrough]];
  case EElementEnd::kGroup:
    PopElementStyle(frame);
    break;
  // The table stays open after a row, so just the row's font and colour go.
  case EElementEnd::kTableRow:
    Truncate(m_fonts, frame.fonts);
    Truncate(m_colors, frame.colors);
    break;
  // No style was pushed for this kind, so the font and colour stacks need no cut.
  case EElementEnd::kObject3D:
    Truncate(m_parents3D, frame.parents3D);
    break;
  // The one kind whose end can fail; its frame has already been taken off by then.
  case EElementEnd::kReplay:
    return EndRecordedCollection(*this);
  case EElementEnd::kNone:
  case EElementEnd::kTooltip:
    break;
  }
  return true;
}

bool CSkinUIElementsHandler::BuildWidgets()
{
  // The result is returned only at the end: a failed link does not keep the layout from being
  // updated or the windows from being opened.
  const bool linked = m_modelFactory->LinkObjects();
  if (Layout::IGroupLayoutCell* root = m_defaultState.rootGroup)
  {
    // The layout is switched and updated before the queued windows are opened below.
    root->SetLayoutEnabled(m_rootLayoutEnabled);
    if (m_rootLayoutEnabled)
      root->UpdateInPlace();
  }
  m_log.Log(Core::IMessageLog::kInfo, "Building widgets...", 0);
  // Parents were queued before their children: every parent window exists when a child's is made.
  std::vector<TOpenEntry> open;
  // The list is moved out before it is walked, so a command that queues another widget adds to the
  // emptied member and does not disturb this loop.
  open.swap(m_openList);
  for (TOpenEntry& entry : open)
    entry.second->Execute();
  // Items made from now on open their windows themselves.
  for (CSkinUICollectionItemFactory* items : m_collectionItems)
    items->SetOpenList(nullptr);
  // The factories are not owned here; forgetting them keeps a later call from reaching one that
  // has since gone.
  m_collectionItems.clear();
  return linked;
}

} // namespace SkinEngine
} // namespace Zentu
