/*
 * Lays out cells in a grid whose rows each hold a list of child entries. Edits happen at two
 * cursors: m_rowCursor stands just past the current row, and m_insertion marks a place inside that
 * row. Adding or removing a row or cell updates the counts and then asks for Relayout.
 * ComputeContentSize derives column widths and row heights from the cells; Arrange applies
 * relative sizes and hands out positions, so measuring has to come first.
 */
#include "Zentu/Layout/TableLayoutCell.h"

#include <algorithm>

namespace Zentu {
namespace Layout {

namespace {

// Here start is the leading edge of the column or row. With an extent of 100, a size of 40 and a
// start of 10, center gives 40 and end gives 70. Unknown values act as start.
int AlignInCell(int align, int extent, int size, int start)
{
  switch (align)
  {
  case kAlignCenter:
    return (extent - size) / 2 + start;
  case kAlignEnd:
    return extent + start - size;
  default:
    return start;
  }
}

} // namespace

CTableLayoutCell::CRow::CRow(CTableLayoutCell& table, float relative, int fixed)
  : relativeHeight(relative), fixedHeight(fixed), m_table(table)
{
}

void CTableLayoutCell::CRow::Remove()
{
  m_table.RemoveRow(this);
}

CTableLayoutCell::CTableLayoutCell(int hMargin, int vMargin, int columnSpacing, int rowSpacing)
  : CBaseGroupLayoutCell(hMargin, vMargin),
    m_columnSpacing(columnSpacing),
    m_rowSpacing(rowSpacing),
    m_rowCursor(m_rows.end())
{
}

CTableLayoutCell::~CTableLayoutCell()
{
  // Switched off first so that the Relayout ending Clear does not lay out a table that is being
  // destroyed. Naming the base version leaves the cells unvisited.
  CLayoutCell::SetLayoutEnabled(false);
  Clear();
}

CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow() const
{
  auto cursor = RowList::const_iterator(m_rowCursor);
  return cursor == m_rows.begin() ? nullptr : std::prev(cursor)->get();
}

CTableLayoutCell::RowList::iterator CTableLayoutCell::FindRow(ITableLayoutRow const* row)
{
  return std::find_if(m_rows.begin(), m_rows.end(),
                      [row](std::unique_ptr<CRow> const& entry) { return entry.get() == row; });
}

// Without a current row m_insertion keeps its old, possibly dead value, so it may be read only
// after CurrentRow has been checked.
void CTableLayoutCell::ResetInsertionPoint()
{
  if (CRow* row = CurrentRow())
    m_insertion = row->cells.end();
}

int CTableLayoutCell::LargestCellCount() const
{
  int largest = 0;
  for (auto const& row : m_rows)
    largest = std::max(largest, row->cellCount);
  return largest;
}

void CTableLayoutCell::DestroyRow(CRow& row)
{
  for (CLayoutChildEntry& entry : row.cells)
    entry.options.GetChangeEvent().RemoveListener(&RelayoutCommand());
  row.cells.clear();
}

ITableLayoutRow* CTableLayoutCell::AddRow(float relativeHeight, int fixedHeight)
{
  // Inserting before the cursor and then stepping past the new row keeps repeated calls in call
  // order. With the cursor at the beginning the row goes first.
  auto const row = m_rows.insert(m_rowCursor, std::make_unique<CRow>(*this, relativeHeight, fixedHeight));
  m_rowCursor = std::next(row);
  m_insertion = (*row)->cells.end();
  ++m_rowCount;
  Relayout();
  return row->get();
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
  auto const found = FindRow(row);
  if (found == m_rows.end())
    return;
  std::unique_ptr<CRow> removed = std::move(*found);
  m_rows.erase(found);
  --m_rowCount;
  // Only a row as wide as the table can lower the column count, so other removals skip the scan.
  if (removed->cellCount >= m_columnCount)
    m_columnCount = LargestCellCount();
  DestroyRow(*removed);
  removed.reset();
  // The cursor may have pointed at the erased row, so it moves to the end and the last remaining
  // row becomes current.
  m_rowCursor = m_rows.end();
  ResetInsertionPoint();
  Relayout();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row)
{
  if (row == CurrentRow())
    return;
  if (row == nullptr)
    m_rowCursor = m_rows.begin();
  else
  {
    auto const found = FindRow(row);
    if (found == m_rows.end())
      return;
    m_rowCursor = std::next(found);
  }
  ResetInsertionPoint();
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow() const
{
  return CurrentRow();
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, ILayoutOptions const* options, bool owned)
{
  CRow* const row = CurrentRow();
  if (cell == nullptr || row == nullptr)
  {
    // A refused cell that was handed over would otherwise have no owner.
    if (owned)
      delete cell;
    return nullptr;
  }
  auto const entry = row->cells.emplace(m_insertion, cell, options, owned);
  cell->SetParent(this);
  ++row->cellCount;
  m_columnCount = std::max(m_columnCount, row->cellCount);
  Relayout();
  entry->options.GetChangeEvent().AddListener(RelayoutCommand());
  return &entry->options;
}

bool CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
  for (auto const& row : m_rows)
  {
    auto const entry = std::find_if(row->cells.begin(), row->cells.end(),
                                    [cell](CLayoutChildEntry const& e) { return e.cell.Get() == cell; });
    if (entry == row->cells.end())
      continue;
    entry->options.GetChangeEvent().RemoveListener(&RelayoutCommand());
    if (!destroy)
      entry->cell.Release();
    row->cells.erase(entry);
    // Taken before the decrement: in a table of 3 columns, a row going from 3 cells to 2 would
    // fail the test afterwards and leave the count at 3.
    bool const widest = row->cellCount >= m_columnCount;
    --row->cellCount;
    if (widest)
      m_columnCount = LargestCellCount();
    if (row.get() == CurrentRow())
      m_insertion = row->cells.end();
    Relayout();
    return true;
  }
  return false;
}

ILayoutCell* CTableLayoutCell::FindNextCell(ILayoutCell* cell)
{
  for (auto row = m_rows.begin(); row != m_rows.end(); ++row)
  {
    auto& cells = (*row)->cells;
    auto const entry =
        std::find_if(cells.begin(), cells.end(), [cell](CLayoutChildEntry const& e) { return e.cell.Get() == cell; });
    if (entry == cells.end())
      continue;
    m_rowCursor = std::next(row);
    m_insertion = std::next(entry);
    return GetCurrentCell();
  }
  // Not a cell of this table: append to the last row.
  m_rowCursor = m_rows.end();
  ResetInsertionPoint();
  return nullptr;
}

ILayoutCell* CTableLayoutCell::GetCurrentCell() const
{
  CRow* const row = CurrentRow();
  if (row == nullptr || m_insertion == row->cells.end())
    return nullptr;
  return m_insertion->cell.Get();
}

void CTableLayoutCell::Clear()
{
  for (auto& row : m_rows)
    DestroyRow(*row);
  m_rows.clear();
  // With no rows the end is also the beginning, so there is no current row and AddCell refuses
  // cells until AddRow runs.
  m_rowCursor = m_rows.end();
  m_columnCount = 0;
  m_rowCount = 0;
  m_columnWidths.clear();
  m_rowHeights.clear();
  Relayout();
}

void CTableLayoutCell::SetLayoutEnabled(bool enabled)
{
  CBaseGroupLayoutCell::SetLayoutEnabled(enabled);
  for (auto& row : m_rows)
    for (CLayoutChildEntry& entry : row->cells)
      entry.cell->SetLayoutEnabled(enabled);
}

// A relative row depends on the table's height, so it counts as 0 while measuring and is added by
// a second pass with measure false. Take a fixed row of 30, a natural row whose highest cell is 20
// and a relative row of 0.25, with spacing 4 and margin 5: measuring gives 8 + 10 + 30 + 20 = 68.
// If the table is 110 high, its inner height is 100, the relative row gets 25 and the second pass
// gives 93.
void CTableLayoutCell::ComputeContentSize(bool measure)
{
  if (m_columnCount == 0)
    return;
  m_columnWidths.assign(static_cast<size_t>(m_columnCount), 0);
  // Resized but not zeroed, because the second pass must find the relative heights that
  // ApplyRelativeSizes has just stored here.
  if (m_rowHeights.size() != static_cast<size_t>(m_rowCount))
    m_rowHeights.resize(static_cast<size_t>(m_rowCount));

  size_t i = 0;
  int contentHeight = (m_rowCount - 1) * m_rowSpacing + 2 * GetVMargin();
  for (auto const& row : m_rows)
  {
    int& height = m_rowHeights[i++];
    bool const natural = !row->HasFixedHeight() && !row->HasRelativeHeight();
    if (natural)
      height = 0;
    size_t j = 0;
    for (CLayoutChildEntry const& entry : row->cells)
    {
      // A hidden cell does not advance j, so the next visible cell takes its column. Arrange must
      // count the same way.
      if (!entry.cell->IsVisible() || j >= m_columnWidths.size())
        continue;
      Core::C2DPoint const size = MeasureChild(entry, measure);
      m_columnWidths[j] = std::max(m_columnWidths[j], size.x);
      if (natural)
        height = std::max(height, size.y);
      ++j;
    }
    if (row->HasFixedHeight())
      height = row->fixedHeight;
    else if (measure && row->HasRelativeHeight())
      height = 0;

    if (row->HasFixedHeight() || !row->HasRelativeHeight() || (row->relativeHeight != 0.0f && !measure))
      contentHeight += height;
  }
  int contentWidth = (m_columnCount - 1) * m_columnSpacing + 2 * GetHMargin();
  for (int width : m_columnWidths)
    contentWidth += width;
  SetContentSize(Core::C2DPoint(contentWidth, contentHeight));
}

void CTableLayoutCell::ApplyRelativeSizes()
{
  Core::C2DPoint const size = GetSize();
  float const innerWidth = static_cast<float>(size.x - 2 * GetHMargin());
  float const innerHeight = static_cast<float>(size.y - 2 * GetVMargin());
  bool rowHeightSet = false;
  size_t i = 0;
  for (auto const& row : m_rows)
  {
    int& height = m_rowHeights[i++];
    if (row->HasRelativeHeight() && !row->HasFixedHeight())
    {
      height = TruncateToPixels(innerHeight * row->relativeHeight);
      rowHeightSet = true;
    }
    for (CLayoutChildEntry const& entry : row->cells)
    {
      if (!entry.cell->IsVisible())
        continue;
      Core::C2DPoint const current = entry.cell->GetSize();
      Core::C2DPoint wanted = current;
      // The width is a fraction of the table's inner width, not of the column: 0.5 in a table 220
      // wide with margin 10 gives 100. The height below is a fraction of the row's height, which
      // is why the row is settled first.
      if (entry.options.HasRelativeWidth())
        wanted.x = TruncateToPixels(innerWidth * entry.options.GetRelativeWidth());
      if (entry.options.HasRelativeHeight())
        wanted.y = TruncateToPixels(static_cast<float>(height) * entry.options.GetRelativeHeight());
      if (wanted != current)
        entry.cell->SetSize(wanted);
    }
  }
  if (rowHeightSet)
    ComputeContentSize(false);
}

void CTableLayoutCell::Arrange(Core::C2DPoint const& origin)
{
  SetOrigin(origin);
  // Counts change at once, but the vectors follow only when sizes are computed, for example after
  // rows were added with layout off. Going on would index past their ends.
  if (m_columnWidths.size() != static_cast<size_t>(m_columnCount) ||
      m_rowHeights.size() != static_cast<size_t>(m_rowCount))
    return;
  ApplyRelativeSizes();

  Core::C2DPoint const size = GetSize();
  Core::C2DPoint const content = GetContentSize();
  int y = GetVMargin() + origin.y + AlignBlock(GetInternalVAlign(), size.y, content.y);
  int const x0 = GetHMargin() + origin.x + AlignBlock(GetInternalHAlign(), size.x, content.x);
  size_t i = 0;
  for (auto const& row : m_rows)
  {
    int const height = m_rowHeights[i++];
    int x = x0;
    size_t j = 0;
    for (CLayoutChildEntry const& entry : row->cells)
    {
      if (!entry.cell->IsVisible() || j >= m_columnWidths.size())
      {
        // Hidden cells still get an Arrange call, but x and j stay put, so they leave no gap.
        entry.cell->Arrange(Core::C2DPoint());
        continue;
      }
      int const width = m_columnWidths[j++];
      Core::C2DPoint const cellSize = entry.cell->GetSize();
      entry.cell->Arrange(Core::C2DPoint(AlignInCell(entry.options.GetHAlign(), width, cellSize.x, x),
                                         AlignInCell(entry.options.GetVAlign(), height, cellSize.y, y)));
      x += width + m_columnSpacing;
    }
    y += height + m_rowSpacing;
  }
}

} // namespace Layout
} // namespace Zentu
