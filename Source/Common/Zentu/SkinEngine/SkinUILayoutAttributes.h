#pragma once

// Layout attributes of skin elements: the group cells of ROW, COLUMN, LAYER_STACK and CELL, the
// table cells of TABLE and TABLE_ROW, how a cell sits in its parent (alignment, fixed position,
// relative size, flex) and the group settings (margins, spacing, internal alignment, display),
// with the properties they publish under the element's id. Every size and position read is kept
// within the pixel bounds.

#include "Zentu/Layout/LayoutOptions.h"

namespace Zentu {
namespace Containers {
class IConstNamedAttributes;
}
namespace Core {
class IMessageLog;
}
namespace Layout {
class CGroupLayoutCell;
class CTableLayoutCell;
class IGroupLayoutCell;
} // namespace Layout

namespace SkinEngine {

class ISkinModel;

// layout_type of CELL and of widget cells: "row" horizontal, "layer_stack" stack, else vertical.
Layout::ELayoutType ReadCellLayoutType(const Containers::IConstNamedAttributes& attributes);

// A new group cell (caller owns it) from width, height, margin, h_margin, v_margin and spacing,
// with its layout-type attributes applied; false in ok when a publication failed. Width and
// height set the fixed size and switch the automatic size off in that dimension.
Layout::CGroupLayoutCell* CreateLayoutGroup(ISkinModel& model, const Containers::IConstNamedAttributes& attributes,
                                            Layout::ELayoutType type, bool& ok);

// A new table cell (caller owns it) from margin, h_margin, v_margin, spacing, h_spacing and
// v_spacing, with its group attributes and automatic size from width and height.
Layout::CTableLayoutCell* CreateLayoutTable(ISkinModel& model, const Containers::IConstNamedAttributes& attributes);

// Appends a row to table from height ("30%" relative, "30" fixed); it becomes the current row.
void AddTableRow(Layout::CTableLayoutCell& table, const Containers::IConstNamedAttributes& attributes);

// h_align, v_align, h_position, v_position, width and height in percent, flex; publishes
// "<id>.h_align", ".v_align" and ".flex".
bool ApplyAlignmentAttributes(ISkinModel& model, Layout::ILayoutOptions& options,
                              const Containers::IConstNamedAttributes& attributes);
// internal_h_align, internal_v_align, display; publishes the margins, internal alignments and
// display.
bool ApplyGroupAttributes(ISkinModel& model, Layout::IGroupLayoutCell& group,
                          const Containers::IConstNamedAttributes& attributes);
// The group attributes, then publishes "<id>.layout_type" and ".spacing".
bool ApplyLayoutTypeAttributes(ISkinModel& model, Layout::CGroupLayoutCell& group,
                               const Containers::IConstNamedAttributes& attributes);

} // namespace SkinEngine
} // namespace Zentu
