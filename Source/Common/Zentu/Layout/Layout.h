#pragma once
// The layout engine: leaf and group cells that measure and place a tree of rectangles in rows,
// columns, stacks and tables. Knows nothing of windows (widget cells live in the GUI layer).
// Depends on the foundation layer, the 2D size interface of the graphics layer and the dirty
// flag of the data model layer.

#include "Zentu/Layout/GroupLayoutCell.h"
#include "Zentu/Layout/LayoutCell.h"
#include "Zentu/Layout/LayoutOptions.h"
#include "Zentu/Layout/TableLayoutCell.h"
