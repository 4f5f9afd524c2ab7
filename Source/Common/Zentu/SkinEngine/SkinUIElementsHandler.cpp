#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUILayoutAttributes.h"
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"

#include <cstring>

namespace Zentu {
namespace SkinEngine {
namespace {

class CBuilderBeginCommand : public virtual CSkinParser::IBeginCommand
{
public:
  CBuilderBeginCommand(CSkinUIElementsHandler& builder, TElementBuilder begin) : m_builder(builder), m_begin(begin) {}
  bool Execute(const Containers::IConstNamedAttributes& attributes) override { return m_begin(m_builder, attributes); }

private:
  CSkinUIElementsHandler& m_builder;
  TElementBuilder m_begin;
};

class CBuilderEndCommand : public virtual CSkinParser::IEndCommand
{
public:
  CBuilderEndCommand(CSkinUIElementsHandler& builder, EElementEnd kind) : m_builder(builder), m_kind(kind) {}
  bool Execute() override { return m_builder.OnEndElement(m_kind); }

private:
  CSkinUIElementsHandler& m_builder;
  EElementEnd m_kind;
};

} // namespace

CSkinUIElementsHandler::CSkinUIElementsHandler(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser)
  : m_window(window), m_log(log), m_parser(parser)
{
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

CSkinUIElementsHandler::~CSkinUIElementsHandler() = default;

void CSkinUIElementsHandler::AddElement(const SElementHandlers& element)
{
  for (SElementHandlers& known : m_elements)
    if (std::strcmp(known.name, element.name) == 0)
    {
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
    m_parser.SetBeginElementHandler(element.name, new CBuilderBeginCommand(*this, element.begin));
    if (element.end != EElementEnd::kNone)
      m_parser.SetEndElementHandler(element.name, new CBuilderEndCommand(*this, element.end));
  }
}

void CSkinUIElementsHandler::RegisterPrePassHandlers()
{
  m_modelFactory->RegisterPreParseHandlers();
  for (const SElementHandlers& element : m_elements)
    if (element.prePass != nullptr)
      m_parser.SetBeginElementHandler(element.name, new CBuilderBeginCommand(*this, element.prePass));
}

void CSkinUIElementsHandler::Reset()
{
  m_hasLightWidgets = false;
  m_groups.clear();
  m_rootCell = nullptr;
  m_modelFactory.reset();
  m_modelFactory = std::make_unique<CSkinModelFactory>(nullptr, &m_log, m_parser, GetModel());
}

ISkinModel& CSkinUIElementsHandler::GetModel()
{
  return m_window.GetSkinUI().GetModel();
}

void CSkinUIElementsHandler::AddUsedId(const char* id)
{
  if (id != nullptr)
    m_modelFactory->GetExposure().AddUsedId(id);
}

bool CSkinUIElementsHandler::BeginRoot(const Containers::IConstNamedAttributes& attributes)
{
  // The window's cell: its children are laid out from the window's corner.
  bool ok = true;
  m_groups.clear();
  m_rootCell = CreateLayoutGroup(GetModel(), attributes, ReadCellLayoutType(attributes), ok);
  GiveToModel(GetModel(), m_rootCell);
  m_groups.push_back(m_rootCell);
  return ok;
}

bool CSkinUIElementsHandler::AddLightWidget(GUI::CLightWidget* widget,
                                            const Containers::IConstNamedAttributes& attributes)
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

bool CSkinUIElementsHandler::AddLayoutCell(Layout::CGroupLayoutCell* cell,
                                           const Containers::IConstNamedAttributes& attributes)
{
  bool result = true;
  if (Layout::IGroupLayoutCell* group = GetCurrentLayoutGroup())
  {
    Layout::ILayoutOptions* options = group->AddCell(cell, nullptr, true);
    result = options != nullptr && ApplyAlignmentAttributes(GetModel(), *options, attributes);
  }
  else
  {
    delete cell; // outside the skin's root nothing would own it
    cell = nullptr;
  }
  m_groups.push_back(cell);
  return result;
}

Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetCurrentLayoutGroup() const
{
  return m_groups.empty() ? nullptr : m_groups.back();
}

bool CSkinUIElementsHandler::PopLayoutGroup()
{
  if (m_groups.size() > 1)
    m_groups.pop_back();
  return true;
}

bool CSkinUIElementsHandler::OnEndElement(EElementEnd kind)
{
  switch (kind)
  {
  case EElementEnd::kWidget:
  case EElementEnd::kGroup:
  case EElementEnd::kTable:
  case EElementEnd::kViewer3D:
    return PopLayoutGroup();
  case EElementEnd::kNone:
  case EElementEnd::kTableRow:
  case EElementEnd::kTooltip:
  case EElementEnd::kObject3D:
  case EElementEnd::kReplay:
    break;
  }
  return true;
}

bool CSkinUIElementsHandler::BuildWidgets()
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
