#pragma once
// Cells of the layout engine: a leaf has a size and receives an origin; a group measures its
// children and places them. Nothing here knows about windows. All of it runs on one thread.

#include "Zentu/DataModel/Dirty.h"
#include "Zentu/Graphics/2DGraphics.h"
#include "Zentu/Layout/LayoutOptions.h"

namespace Zentu {
namespace Layout {

class IGroupLayoutCell;

class ILayoutCell : public virtual Graphics::I2DSize
{
public:
  // Removes every child cell (groups).
  virtual void Clear() = 0;
  // Update at the stored origin.
  virtual void UpdateInPlace() = 0;
  // ComputeSize, then Arrange (origin).
  virtual void Update(Core::C2DPoint const& origin) = 0;
  // Brings the size up to date.
  virtual void ComputeSize() = 0;
  // Stores the origin and places the content.
  virtual void Arrange(Core::C2DPoint const& origin) = 0;
  virtual bool HasParent() const = 0;
  // Stores the parent (not owned), nothing else.
  virtual void SetParent(IGroupLayoutCell* parent) = 0;
  // Removes this cell from its parent without destroying it, then forgets the parent.
  virtual void DetachFromParent() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  // Visible, and every parent shown.
  virtual bool IsShown() const = 0;
  virtual void SetLayoutEnabled(bool enabled) = 0;
  virtual bool IsLayoutEnabled() const = 0;
  // Re-measures and re-arranges, climbing to the parent only while sizes change.
  virtual void Relayout() = 0;
};

class IGroupLayoutCell : public virtual ILayoutCell
{
public:
  // owned: the group deletes the cell. Returns the child's options (they relayout the group
  // when changed), or null when the cell is refused (an owned refused cell is deleted).
  virtual ILayoutOptions* AddCell(ILayoutCell* cell, ILayoutOptions const* options, bool owned) = 0;
  // destroy: delete the cell when the group owns it. False when it is no child.
  virtual bool RemoveCell(ILayoutCell* cell, bool destroy) = 0;
  // Moves the insertion point just after cell (null: to the first child; no child: the end).
  virtual ILayoutCell* FindNextCell(ILayoutCell* cell) = 0;
  // The cell at the insertion point, null at the end.
  virtual ILayoutCell* GetCurrentCell() const = 0;
  // Auto: the group takes its content size; otherwise its fixed size.
  virtual void SetAutoWidth(bool autoWidth) = 0;
  virtual void SetAutoHeight(bool autoHeight) = 0;
  virtual void SetFixedSize(Core::C2DPoint const& size) = 0;
  // Where the block of children sits when the group is larger than its content (EAlign).
  virtual void SetInternalAlignment(int hAlign, int vAlign) = 0;
  virtual void SetInternalHAlign(int align) = 0;
  virtual int GetInternalHAlign() const = 0;
  virtual void SetInternalVAlign(int align) = 0;
  virtual int GetInternalVAlign() const = 0;
  // Margins apply on both sides.
  virtual void SetHMargin(int margin) = 0;
  virtual int GetHMargin() const = 0;
  virtual void SetVMargin(int margin) = 0;
  virtual int GetVMargin() const = 0;
};

// Base of every cell. Built with layout disabled and dirty: nothing is computed until
// SetLayoutEnabled (true) reaches it.
class CLayoutCell : public virtual ILayoutCell
{
public:
  CLayoutCell();
  CLayoutCell(CLayoutCell const&) = delete;
  CLayoutCell& operator=(CLayoutCell const&) = delete;
  ~CLayoutCell() override = default;

  void Clear() override {}
  void UpdateInPlace() override;
  void Update(Core::C2DPoint const& origin) override;
  bool HasParent() const override { return m_parent != nullptr; }
  void SetParent(IGroupLayoutCell* parent) override { m_parent = parent; }
  void DetachFromParent() override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override { return m_visible; }
  bool IsShown() const override;
  void SetLayoutEnabled(bool enabled) override;
  bool IsLayoutEnabled() const override { return m_layoutEnabled; }
  void Relayout() override;

  Core::C2DPoint GetSize() const override { return m_size; }
  Core::IEventProvider& GetSizeEvent() override { return m_sizeEvent; }
  // Stores, marks dirty and notifies, on a change only.
  void SetSize(Core::C2DPoint const& size) override;

  Core::C2DPoint GetOrigin() const { return m_origin; }
  IGroupLayoutCell* GetParent() const { return m_parent; }
  bool IsDirty() const { return m_dirty.IsDirty(); }

protected:
  void SetOrigin(Core::C2DPoint const& origin) { m_origin = origin; }
  Core::CDirty& Dirty() { return m_dirty; }

private:
  Core::CDirty m_dirty;
  Core::C2DPoint m_origin;
  Core::C2DPoint m_size;
  IGroupLayoutCell* m_parent = nullptr;
  Core::CEventProvider m_sizeEvent;
  bool m_layoutEnabled = false;
  bool m_visible = true;
  // Set by SetVisible: the next Relayout goes to the parent even when the size is unchanged.
  bool m_askParent = false;
};

// The largest size or offset a computed share gives: far beyond any screen, yet sums of many of
// them stay within int.
constexpr int kMaxComputedPixels = 1 << 24;
// Float to pixels without undefined behaviour: truncated toward zero, clamped to
// +-kMaxComputedPixels, NaN as 0.
int TruncateToPixels(double value);
// Rounded half away from zero, clamped likewise.
int RoundToPixels(double value);

} // namespace Layout
} // namespace Zentu
