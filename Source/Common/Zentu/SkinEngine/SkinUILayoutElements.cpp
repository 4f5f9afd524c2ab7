#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUILayoutAttributes.h"

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;

bool BuildLayoutGroup(CSkinUIElementsHandler& builder, const Attributes& attributes, Layout::ELayoutType type)
{
  bool ok = true;
  Layout::CGroupLayoutCell* group = CreateLayoutGroup(builder.GetModel(), attributes, type, ok);
  return builder.AddLayoutCell(group, attributes) && ok;
}

bool OnBeginRow(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return BuildLayoutGroup(builder, attributes, Layout::kHorizontal);
}

bool OnBeginColumn(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return BuildLayoutGroup(builder, attributes, Layout::kVertical);
}

bool OnBeginLayerStack(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return BuildLayoutGroup(builder, attributes, Layout::kStack);
}

bool OnBeginCell(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return BuildLayoutGroup(builder, attributes, ReadCellLayoutType(attributes));
}

} // namespace

void AddLayoutElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"ROW", &OnBeginRow, EElementEnd::kGroup, nullptr});
  builder.AddElement({"COLUMN", &OnBeginColumn, EElementEnd::kGroup, nullptr});
  builder.AddElement({"LAYER_STACK", &OnBeginLayerStack, EElementEnd::kGroup, nullptr});
  builder.AddElement({"CELL", &OnBeginCell, EElementEnd::kGroup, nullptr});
}

} // namespace SkinEngine
} // namespace Zentu
