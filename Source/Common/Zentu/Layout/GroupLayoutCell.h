#pragma once
// Group cells: a row, a column or a stack of child cells with margins, spacing, per-child
// alignment, fixed positions, sizes relative to the group and flexible shares of free space.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/Layout/LayoutCell.h"

#include <list>

namespace Zentu {
namespace Layout {

// One child of a group or table row: the cell (owned or not) and its own copy of the options.
struct CLayoutChildEntry
{
  CLayoutChildEntry(ILayoutCell* child, ILayoutOptions const* childOptions, bool owned);

  Core::TOwnership<ILayoutCell> cell;
  CLayoutOptions options;
};

using CLayoutChildList = std::list<CLayoutChildEntry>;

// The size a group counts for a child. measure: the child computes its size first and a
// relative dimension counts as 0; otherwise the current size is read unchanged.
Core::C2DPoint MeasureChild(CLayoutChildEntry const& entry, bool measure);

// What groups and tables share: margins, fixed size, internal alignment, auto size and the
// content size their concrete class computes.
class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
  CBaseGroupLayoutCell(int hMargin, int vMargin);
  ~CBaseGroupLayoutCell() override = default;

  // Sets both auto flags; relayouts when either changed.
  virtual void SetAutoSize(bool autoSize);
  // Writes the content size. measure: see MeasureChild.
  virtual void ComputeContentSize(bool measure) = 0;

  void ComputeSize() override;

  void SetAutoWidth(bool autoWidth) override;
  void SetAutoHeight(bool autoHeight) override;
  void SetFixedSize(Core::C2DPoint const& size) override;
  void SetInternalAlignment(int hAlign, int vAlign) override;
  void SetInternalHAlign(int align) override;
  int GetInternalHAlign() const override { return m_internalHAlign; }
  void SetInternalVAlign(int align) override;
  int GetInternalVAlign() const override { return m_internalVAlign; }
  void SetHMargin(int margin) override;
  int GetHMargin() const override { return m_hMargin; }
  void SetVMargin(int margin) override;
  int GetVMargin() const override { return m_vMargin; }

  bool IsAutoWidth() const { return m_autoWidth; }
  bool IsAutoHeight() const { return m_autoHeight; }
  Core::C2DPoint GetFixedSize() const { return m_fixedSize; }
  Core::C2DPoint GetContentSize() const { return m_contentSize; }

protected:
  // Listener of every child's option changes.
  Core::ICommand& RelayoutCommand() { return m_relayoutCommand; }
  void SetContentSize(Core::C2DPoint const& size) { m_contentSize = size; }
  // Without a relayout: for cells that take their fixed size while computing their size.
  void StoreFixedSize(Core::C2DPoint const& size) { m_fixedSize = size; }
  // Stores a new value and relayouts, on a change only.
  template <class T>
  void ChangeAndRelayout(T& field, T value)
  {
    if (field == value)
      return;
    field = value;
    Relayout();
  }
  // Offset of a block of extent content inside extent whole, by internal alignment.
  static int AlignBlock(int align, int whole, int content);

private:
  Core::TCommand<CBaseGroupLayoutCell> m_relayoutCommand;
  int m_hMargin;
  int m_vMargin;
  Core::C2DPoint m_fixedSize;
  int m_internalHAlign = kAlignStart;
  int m_internalVAlign = kAlignStart;
  bool m_autoWidth = true;
  bool m_autoHeight = true;
  Core::C2DPoint m_contentSize;
};

class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
  CGroupLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int spacing, ELayoutType type);
  // A horizontal group with margins 0 and spacing 10.
  explicit CGroupLayoutCell(Core::C2DPoint const& fixedSize);
  // Deletes the owned children; the others forget this parent.
  ~CGroupLayoutCell() override;

  ILayoutOptions* AddCell(ILayoutCell* cell, ILayoutOptions const* options, bool owned) override;
  bool RemoveCell(ILayoutCell* cell, bool destroy) override;
  ILayoutCell* FindNextCell(ILayoutCell* cell) override;
  ILayoutCell* GetCurrentCell() const override;
  void Clear() override;
  void SetLayoutEnabled(bool enabled) override;
  void Arrange(Core::C2DPoint const& origin) override;
  void ComputeContentSize(bool measure) override;

  ELayoutType GetLayoutType() const { return m_type; }
  void SetLayoutType(ELayoutType type) { ChangeAndRelayout(m_type, type); }
  int GetSpacing() const { return m_spacing; }
  void SetSpacing(int spacing) { ChangeAndRelayout(m_spacing, spacing); }
  int GetCellCount() const { return static_cast<int>(m_children.size()); }

private:
  // The size groups count for a child along both axes.
  void ComputeLinearContentSize(bool measure, bool horizontal);
  void ComputeStackContentSize(bool measure);
  // Relative sizes, then flexible shares; true when a child changed size.
  bool ApplyRelativeSizes();
  bool ApplyFlex();
  void PlaceLinear(Core::C2DPoint const& origin, bool horizontal);
  void PlaceStack(Core::C2DPoint const& origin);
  CLayoutChildList::iterator FindEntry(ILayoutCell const* cell);

  CLayoutChildList m_children;
  CLayoutChildList::iterator m_cursor;
  int m_spacing;
  ELayoutType m_type;
};

} // namespace Layout
} // namespace Zentu
