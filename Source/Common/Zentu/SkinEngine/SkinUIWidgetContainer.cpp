#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/LightWidgetAdapter.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUILayoutAttributes.h"
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"

namespace Zentu {
namespace SkinEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

struct SCellShape
{
  int hMargin;
  int vMargin;
  int spacing;
  Layout::ELayoutType type;
};

SCellShape ReadCellShape(const Attributes& attributes)
{
  const int margin = ReadPixelsOr(attributes, "margin", 0);
  return {ReadPixelsOr(attributes, "h_margin", margin), ReadPixelsOr(attributes, "v_margin", margin),
          ReadPixelsOr(attributes, "spacing", 0), ReadCellLayoutType(attributes)};
}

// Automatic in the unset dimensions; the given size fixed when asked for.
template <class Cell>
void ApplyCellSize(Cell& cell, const SWidgetSize& size)
{
  cell.SetAutoWidth(size.widthUnset);
  cell.SetAutoHeight(size.heightUnset);
  if ((!size.widthUnset || !size.heightUnset) && size.apply)
    cell.SetFixedSize(Core::C2DPoint(size.width, size.height));
}

// Steps 4 and 5 of both widget cells: the layout-type attributes, the cell in the current group
// and "<id>.visible". The cell, or null when something failed.
template <class Cell>
Cell* FinishWidgetCell(CSkinUIElementsHandler& builder, Cell* cell, const Attributes& attributes)
{
  const bool published = ApplyLayoutTypeAttributes(builder.GetModel(), *cell, attributes);
  const bool added = builder.AddLayoutCell(cell, attributes);
  if (!published || !added)
    return nullptr;
  return PublishWidgetCellVisible(builder.GetModel(), attributes.GetValue("id"), *cell) ? cell : nullptr;
}

// An adapter whose root light widget also takes the size the layout gives the adapter.
class CSkinWidgetAdapter : public GUI::CLightWidgetAdapter
{
public:
  using GUI::CLightWidgetAdapter::CLightWidgetAdapter;

  void SetSize(Core::C2DPoint const& size) override
  {
    GUI::CLightWidgetAdapter::SetSize(size);
    // The root's size comes back here through the adapter's size following.
    if (!m_resizing)
    {
      m_resizing = true;
      GetRootWidget().SetSize(size);
      m_resizing = false;
    }
  }

private:
  bool m_resizing = false;
};

bool HostsLightChild(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return builder.GetCurrentLightParent() != nullptr && builder.GetDefaultState().lightWidgets &&
         !IsWord(attributes, "system_widget", "true");
}

} // namespace

SWidgetSize ReadWidgetSize(const Attributes& attributes)
{
  SWidgetSize size;
  size.widthUnset = !ReadInt(attributes, "width", size.width);
  size.heightUnset = !ReadInt(attributes, "height", size.height);
  return size;
}

GUI::CWidgetLayoutCell* CreateWidgetLayoutCell(CSkinUIElementsHandler& builder, GUI::IWidget& widget,
                                               const Attributes& attributes, const SWidgetSize& size)
{
  const SCellShape shape = ReadCellShape(attributes);
  auto* cell = new GUI::CWidgetLayoutCell(widget, shape.hMargin, shape.vMargin, shape.spacing, shape.type);
  ApplyCellSize(*cell, size);
  return FinishWidgetCell(builder, cell, attributes);
}

GUI::CLightWidgetLayoutCell* CreateLightWidgetLayoutCell(CSkinUIElementsHandler& builder, GUI::ILightWidget& widget,
                                                         const Attributes& attributes, const SWidgetSize& size)
{
  const SCellShape shape = ReadCellShape(attributes);
  auto* cell = new GUI::CLightWidgetLayoutCell(widget, shape.hMargin, shape.vMargin, shape.spacing, shape.type);
  ApplyCellSize(*cell, size);
  return FinishWidgetCell(builder, cell, attributes);
}

bool PlaceNativeWidget(CSkinUIElementsHandler& builder, GUI::ICreatableWidget& widget, const Attributes& attributes,
                       const SWidgetSize& size)
{
  SWidgetSize applied = size;
  applied.apply = true;
  GUI::CWidgetLayoutCell* cell = CreateWidgetLayoutCell(builder, widget, attributes, applied);
  if (cell != nullptr)
    cell->SetReferenceWidget(builder.GetCurrentLightParent());
  builder.QueueOpenWidget(widget);
  builder.GetSkinUI().AddNativeWidget(&widget);
  builder.PushWidgetParents(&widget, nullptr);
  return cell != nullptr;
}

bool PlaceAdaptedWidget(CSkinUIElementsHandler& builder, GUI::CLightWidgetAdapter& adapter,
                        const Attributes& attributes, const SWidgetSize& size)
{
  GUI::CWidgetLayoutCell* cell = CreateWidgetLayoutCell(builder, adapter, attributes, size);
  if (cell != nullptr)
    cell->SetReferenceWidget(builder.GetCurrentLightParent());
  builder.QueueOpenWidget(adapter);
  builder.PushWidgetParents(&adapter, &adapter.GetRootWidget());
  return cell != nullptr;
}

namespace {

// The widget's gestures and placeholder commands are listed with the skin only once the model
// owns it: a failed hand-over deletes it, and what it throws drops them with the element.
template <class T>
void HandOver(CSkinUIElementsHandler& builder, T* object)
{
  GiveToModel(builder.GetModel(), object);
  builder.ListWidgetHoldings();
}

} // namespace

bool CreateWidgetContainer(CSkinUIElementsHandler& builder, const Attributes& attributes, GUI::CLightWidget* widget,
                           bool mouseSensitive, const SWidgetSize& size)
{
  ISkinUI& skin = builder.GetSkinUI();
  bool common = true;
  bool placed = true;
  if (HostsLightChild(builder, attributes))
  {
    // The model deletes the widget, after the properties it publishes over it.
    HandOver(builder, widget);
    common = ApplyWidgetCommonAttributes(builder.GetModel(), builder.GetParser(), *widget, attributes);
    placed = CreateLightWidgetLayoutCell(builder, *widget, attributes, size) != nullptr;
    // Listed with the skin before it is a child: the skin takes its light widgets from their
    // parents before the model deletes them, also when the listing ran short of memory.
    skin.AddLightWidget(widget);
    builder.GetCurrentLightParent()->AddChild(widget, false);
    builder.PushWidgetParents(nullptr, widget);
  }
  else
  {
    auto* adapter = new CSkinWidgetAdapter(widget, true);
    HandOver(builder, adapter);
    skin.AddNativeWidget(adapter);
    common = ApplyNativeWidgetCommonAttributes(builder.GetModel(), builder.GetParser(), *adapter, attributes,
                                               skin.GetRefreshPriority());
    placed = PlaceAdaptedWidget(builder, *adapter, attributes, size);
  }
  widget->SetMouseSensitive(mouseSensitive ? !IsWord(attributes, "mouse_sensitive", "false")
                                           : IsWord(attributes, "mouse_sensitive", "true"));
  return common && placed;
}

bool PlaceClickArea(CSkinUIElementsHandler& builder, GUI::CLightWidget* widget, const Attributes& attributes)
{
  SWidgetSize size = ReadWidgetSize(attributes);
  if (size.widthUnset)
    size.width = 0;
  if (size.heightUnset)
    size.height = 0;
  return CreateWidgetContainer(builder, attributes, widget, true, size);
}

} // namespace SkinEngine
} // namespace Zentu
