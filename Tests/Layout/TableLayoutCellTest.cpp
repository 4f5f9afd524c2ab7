/*
 * Lays out small tables of fixed-size leaf cells and checks the resulting sizes, origins, column
 * counts and current row against numbers worked out by hand. A test adds a row, fills it through
 * AddLeaf, which appends to the table's current row, and then enables layout. Enabling it is
 * enough to get sizes and origins; Update additionally places the table at a given origin. The
 * four constructor arguments act as horizontal margin, vertical margin, column spacing and row
 * spacing, in that order.
 */
#include "Zentu/Layout/TableLayoutCell.h"
#include "Layout/LeafCell.h"

#include <gtest/gtest.h>

using Zentu::Core::C2DPoint;
using namespace Zentu::Layout;
using Testing::CLeafCell;

namespace {

// Needs a current row, so call AddRow first: without one the table refuses the cell and deletes
// it. The returned pointer is for looking at the leaf, since passing true hands its ownership to
// the table.
CLeafCell* AddLeaf(CTableLayoutCell& table, int width, int height, int hAlign = kAlignStart, int vAlign = kAlignStart,
                   ILayoutOptions** options = nullptr)
{
  auto* leaf = new CLeafCell(width, height);
  CLayoutOptions wanted;
  wanted.SetHAlign(hAlign);
  wanted.SetVAlign(vAlign);
  ILayoutOptions* added = table.AddCell(leaf, &wanted, true);
  if (options != nullptr)
    *options = added;
  return leaf;
}

} // namespace

TEST(TableLayoutCell, ColumnsTakeTheirWidestCellAndRowsTheirHighest)
{
  // Margins 4 and 3, spacings 2 and 1: the width is 4 + 15 + 2 + 20 + 2 + 7 + 4 = 54 and the
  // height 3 + 8 + 1 + 6 + 3 = 21.
  CTableLayoutCell table(4, 3, 2, 1);
  table.AddRow();
  CLeafCell* a = AddLeaf(table, 10, 5);
  CLeafCell* b = AddLeaf(table, 20, 8, kAlignEnd, kAlignEnd);
  table.AddRow();
  CLeafCell* c = AddLeaf(table, 15, 4, kAlignCenter, kAlignCenter);
  CLeafCell* d = AddLeaf(table, 5, 6);
  CLeafCell* e = AddLeaf(table, 7, 2);
  table.SetLayoutEnabled(true);
  table.Update(C2DPoint(100, 200));

  EXPECT_EQ(table.GetColumnCount(), 3);
  EXPECT_EQ(table.GetRowCount(), 2);
  // Columns 15, 20, 7; rows 8, 6.
  EXPECT_EQ(table.GetSize(), C2DPoint(2 * 2 + 2 * 4 + 15 + 20 + 7, 1 + 2 * 3 + 8 + 6));
  EXPECT_EQ(a->GetOrigin(), C2DPoint(104, 203));
  // End alignment shifts nothing here, as this cell is itself the widest of its column and the
  // highest of its row.
  EXPECT_EQ(b->GetOrigin(), C2DPoint(104 + 15 + 2, 203));
  // The last 1 is the centring: (6 - 4) / 2 in a row 6 high. Horizontally the cell fills its
  // column of 15.
  EXPECT_EQ(c->GetOrigin(), C2DPoint(104, 203 + 8 + 1 + 1));
  EXPECT_EQ(d->GetOrigin(), C2DPoint(121, 212));
  EXPECT_EQ(e->GetOrigin(), C2DPoint(121 + 20 + 2, 212));
}

TEST(TableLayoutCell, FixedRowHeightWinsOverItsCells)
{
  CTableLayoutCell table(0, 0, 0, 0);
  // The fixed height of 20 also wins over the relative height of 0.9.
  table.AddRow(0.9f, 20);
  CLeafCell* centred = AddLeaf(table, 10, 7, kAlignStart, kAlignCenter);
  AddLeaf(table, 10, 50);
  table.SetLayoutEnabled(true);
  EXPECT_EQ(table.GetSize().y, 20);
  // Integer division: 13 / 2 places the cell at 6.
  EXPECT_EQ(centred->GetOrigin().y, (20 - 7) / 2);
}

TEST(TableLayoutCell, RelativeRowHeightAndRelativeCellHeight)
{
  CTableLayoutCell table(0, 5, 0, 0);
  // Relative heights share what the margins leave: 210 - 2 * 5 = 200, so the row gets 100 and the
  // cell half of that, 50, whatever its natural 999.
  table.SetFixedSize(C2DPoint(100, 210));
  table.SetAutoSize(false);
  table.AddRow(0.5f);
  ILayoutOptions* options = nullptr;
  CLeafCell* half = AddLeaf(table, 10, 999, kAlignStart, kAlignStart, &options);
  options->SetRelativeHeight(0.5f);
  table.AddRow();
  CLeafCell* below = AddLeaf(table, 10, 10);
  table.SetLayoutEnabled(true);

  EXPECT_EQ(half->GetSize(), C2DPoint(10, 50));
  EXPECT_EQ(half->GetOrigin().y, 5);
  EXPECT_EQ(below->GetOrigin().y, 5 + 100);
}

TEST(TableLayoutCell, InvisibleCellTakesNoColumn)
{
  CTableLayoutCell table(0, 0, 1, 0);
  table.AddRow();
  AddLeaf(table, 10, 1);
  AddLeaf(table, 20, 1);
  table.AddRow();
  CLeafCell* hidden = AddLeaf(table, 30, 1);
  CLeafCell* shown = AddLeaf(table, 5, 1);
  table.SetLayoutEnabled(true);
  // The second row's remaining cell moves up to column 0. Were the hidden 30 still counted, the
  // width would be 30 + 1 + 20 = 51 instead of 31.
  hidden->SetVisible(false);

  EXPECT_EQ(hidden->GetOrigin(), C2DPoint(0, 0));
  EXPECT_EQ(shown->GetOrigin(), C2DPoint(0, 1));
  EXPECT_EQ(table.GetSize().x, 10 + 1 + 20);
}

TEST(TableLayoutCell, EmptyTableKeepsItsPreviousContentSize)
{
  CTableLayoutCell table(2, 2, 0, 0);
  table.SetLayoutEnabled(true);
  // Margins add nothing before there has been any content; with the first cell the size becomes 2
  // + 10 + 2 = 14.
  EXPECT_EQ(table.GetSize(), C2DPoint(0, 0));
  table.AddRow();
  AddLeaf(table, 10, 10);
  EXPECT_EQ(table.GetSize(), C2DPoint(14, 14));
  table.Clear();
  EXPECT_EQ(table.GetColumnCount(), 0);
  EXPECT_EQ(table.GetSize(), C2DPoint(14, 14));
  // An empty table still takes a new origin.
  table.Update(C2DPoint(3, 3));
  EXPECT_EQ(table.GetOrigin(), C2DPoint(3, 3));
}

TEST(TableLayoutCell, RowsAndCursors)
{
  CTableLayoutCell table(0, 0, 0, 0);
  bool refusedDestroyed = false;
  // There is no row yet, so the cell is refused.
  EXPECT_EQ(table.AddCell(new CLeafCell(1, 1, &refusedDestroyed), nullptr, true), nullptr);
  EXPECT_TRUE(refusedDestroyed) << "a refused owned cell is not leaked";

  ITableLayoutRow* first = table.AddRow();
  CLeafCell* a = AddLeaf(table, 1, 1);
  ITableLayoutRow* second = table.AddRow();
  AddLeaf(table, 1, 1);
  AddLeaf(table, 1, 1);
  CLeafCell* last = AddLeaf(table, 1, 1);
  EXPECT_EQ(table.GetColumnCount(), 3);
  EXPECT_EQ(table.GetCurrentRow(), second);

  // Insert before the first row, then make it current by a cell.
  table.SetCurrentRow(nullptr);
  EXPECT_EQ(table.GetCurrentRow(), nullptr);
  // With no current row, the new row goes in front of the others; its fixed height of 3 pushes the
  // row of a down to y = 3.
  ITableLayoutRow* zeroth = table.AddRow(-1.0f, 3);
  EXPECT_EQ(table.GetCurrentRow(), zeroth);
  // Nothing follows a in its row, yet the search makes that row current, so the next leaf lands
  // beside a.
  EXPECT_EQ(table.FindNextCell(a), nullptr);
  EXPECT_EQ(table.GetCurrentRow(), first);
  CLeafCell* afterA = AddLeaf(table, 1, 1);
  table.SetLayoutEnabled(true);
  EXPECT_EQ(a->GetOrigin(), C2DPoint(0, 3));
  EXPECT_EQ(afterA->GetOrigin(), C2DPoint(1, 3));

  // The widest row loses a cell: the column count follows.
  EXPECT_TRUE(table.RemoveCell(last, true));
  EXPECT_EQ(table.GetColumnCount(), 2);

  // Removing the current row leaves the last row current.
  table.SetCurrentRow(first);
  first->Remove();
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetCurrentRow(), second);
  second->Remove();
  // The row left over holds no cells, hence no columns.
  EXPECT_EQ(table.GetCurrentRow(), zeroth);
  EXPECT_EQ(table.GetColumnCount(), 0);
}
