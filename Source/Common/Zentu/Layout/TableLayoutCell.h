#pragma once
// A group cell that arranges its cells in rows and columns: cells join the current row, the
// i-th visible cell of every row belongs to column i, a column is as wide as its widest cell and
// a row as high as its highest cell unless the row has a fixed or relative height.

#include "Zentu/Layout/GroupLayoutCell.h"

#include <list>
#include <memory>
#include <vector>

namespace Zentu {
namespace Layout {

class ITableLayoutRow
{
public:
  // Asks the owning table to remove (and destroy) this row.
  virtual void Remove() = 0;
  virtual ~ITableLayoutRow() = default;
};

class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
  // One row; owned by its table.
  class CRow : public virtual ITableLayoutRow
  {
  public:
    CRow(CTableLayoutCell& table, float relativeHeight, int fixedHeight);
    void Remove() override;

    bool HasFixedHeight() const { return fixedHeight >= 0; }
    bool HasRelativeHeight() const { return relativeHeight >= 0.0f; }

    CLayoutChildList cells;
    float relativeHeight;
    int fixedHeight;
    int cellCount = 0;

  private:
    CTableLayoutCell& m_table;
  };

  CTableLayoutCell(int hMargin, int vMargin, int columnSpacing, int rowSpacing);
  ~CTableLayoutCell() override;

  // relativeHeight >= 0: a fraction of the table's inner height; fixedHeight >= 0 wins over it.
  // The new row goes in at the row cursor and becomes the current row.
  ITableLayoutRow* AddRow(float relativeHeight = -1.0f, int fixedHeight = -1);
  virtual void RemoveRow(ITableLayoutRow* row);
  // Null: no current row (the next AddRow goes first).
  virtual void SetCurrentRow(ITableLayoutRow* row);
  virtual ITableLayoutRow* GetCurrentRow() const;

  // Adds to the current row; null without one.
  ILayoutOptions* AddCell(ILayoutCell* cell, ILayoutOptions const* options, bool owned) override;
  bool RemoveCell(ILayoutCell* cell, bool destroy) override;
  ILayoutCell* FindNextCell(ILayoutCell* cell) override;
  ILayoutCell* GetCurrentCell() const override;
  void Clear() override;
  void SetLayoutEnabled(bool enabled) override;
  void Arrange(Core::C2DPoint const& origin) override;
  void ComputeContentSize(bool measure) override;

  int GetColumnCount() const { return m_columnCount; }
  int GetRowCount() const { return m_rowCount; }
  int GetColumnSpacing() const { return m_columnSpacing; }
  int GetRowSpacing() const { return m_rowSpacing; }

private:
  using RowList = std::list<std::unique_ptr<CRow>>;

  CRow* CurrentRow() const;
  RowList::iterator FindRow(ITableLayoutRow const* row);
  void DestroyRow(CRow& row);
  int LargestCellCount() const;
  // Sets the insertion point at the end of the current row.
  void ResetInsertionPoint();
  void ApplyRelativeSizes();

  int m_columnSpacing;
  int m_rowSpacing;
  int m_columnCount = 0;
  int m_rowCount = 0;
  std::vector<int> m_columnWidths;
  std::vector<int> m_rowHeights;
  RowList m_rows;
  CLayoutChildList::iterator m_insertion;
  RowList::iterator m_rowCursor;
};

} // namespace Layout
} // namespace Zentu
