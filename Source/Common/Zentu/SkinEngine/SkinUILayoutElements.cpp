/*
 * Handles the tags that arrange a skin: rows, columns, layer stacks, cells, tables and table rows.
 * The four group tags share BuildLayoutGroup and differ only in the layout type they pass. A table
 * is made the builder's current table, and the table rows that follow are appended to whichever
 * table is current at that point.
 */
#include "Zentu/Core/MessageLog.h"
#include "Zentu/SkinEngine/SkinUIData.h"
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
  // AddLayoutCell stands on the left so that it runs even when ok is false; otherwise the new
  // group would be left without an owner.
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

// The one group tag that lets the skin choose its direction, through layout_type.
bool OnBeginCell(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return BuildLayoutGroup(builder, attributes, ReadCellLayoutType(attributes));
}

// The table is the current table until its end; its rows take the cells of the elements inside.
bool OnBeginTable(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  Layout::CTableLayoutCell* table = CreateLayoutTable(builder.GetModel(), attributes);
  // Pushed whether or not adding the cell succeeds, so rows inside still find their table.
  builder.PushTable(table);
  return builder.AddLayoutCell(table, attributes);
}

bool OnBeginTableRow(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  Layout::CTableLayoutCell* table = builder.GetCurrentTable();
  if (table == nullptr)
  {
    builder.GetLog().Log(Core::IMessageLog::kError, "Cannot TABLE_ROW element outside a TABLE element.", 0);
    return false;
  }
  AddTableRow(*table, attributes);
  // Rows of the root table are also recorded in the skin UI. This has to follow AddTableRow, which
  // makes the new row the current one.
  if (table == builder.GetDefaultState().rootTable)
    builder.GetSkinUI().AddRootTableRow(table->GetCurrentRow());
  return true;
}

} // namespace

// No tag here has a pre-pass handler, as none of them reads a parameter id.
void AddLayoutElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"ROW", &OnBeginRow, EElementEnd::kGroup, nullptr});
  builder.AddElement({"COLUMN", &OnBeginColumn, EElementEnd::kGroup, nullptr});
  builder.AddElement({"LAYER_STACK", &OnBeginLayerStack, EElementEnd::kGroup, nullptr});
  builder.AddElement({"CELL", &OnBeginCell, EElementEnd::kGroup, nullptr});
  builder.AddElement({"TABLE", &OnBeginTable, EElementEnd::kTable, nullptr});
  builder.AddElement({"TABLE_ROW", &OnBeginTableRow, EElementEnd::kTableRow, nullptr});
}

} // namespace SkinEngine
} // namespace Zentu
