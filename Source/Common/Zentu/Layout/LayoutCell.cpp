/*
 * Implements the measure-then-place cycle that cells share. Changes mark the cell dirty, and
 * Relayout either arranges it in place or hands the work to the parent. Layout switched off only
 * defers this: enabling a dirty cell catches up. Two helpers turn computed values into bounded
 * whole pixels.
 */
#include "Zentu/Layout/LayoutCell.h"

#include <cmath>

namespace Zentu {
namespace Layout {

CLayoutCell::CLayoutCell()
{
  m_dirty.SetDirty();
}

void CLayoutCell::UpdateInPlace()
{
  Update(m_origin);
}

void CLayoutCell::Update(Core::C2DPoint const& origin)
{
  ComputeSize();
  Arrange(origin);
}

void CLayoutCell::DetachFromParent()
{
  if (m_parent == nullptr)
    return;
  m_parent->RemoveCell(this, false);
  m_parent = nullptr;
}

void CLayoutCell::SetVisible(bool visible)
{
  if (m_visible == visible)
    return;
  m_visible = visible;
  m_askParent = true;
  Relayout();
}

bool CLayoutCell::IsShown() const
{
  return m_visible && (m_parent == nullptr || m_parent->IsShown());
}

void CLayoutCell::SetLayoutEnabled(bool enabled)
{
  m_layoutEnabled = enabled;
  if (enabled && m_dirty.IsDirty())
    Relayout();
}

void CLayoutCell::Relayout()
{
  m_dirty.SetDirty();
  if (!m_layoutEnabled)
    return;
  Core::C2DPoint const before = m_size;
  ComputeSize();
  // With an unchanged size the siblings need not move, so arranging at the stored origin is
  // enough. Hiding a cell need not change its size, hence the extra flag.
  if ((!m_askParent && m_size == before) || m_parent == nullptr)
    Arrange(m_origin);
  else
    m_parent->Relayout();
  m_askParent = false;
}

void CLayoutCell::SetSize(Core::C2DPoint const& size)
{
  if (size == m_size)
    return;
  m_size = size;
  m_dirty.SetDirty();
  m_sizeEvent.Notify();
}

namespace {

int ClampToPixels(double value)
{
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(kMaxComputedPixels))
    return kMaxComputedPixels;
  if (value <= -static_cast<double>(kMaxComputedPixels))
    return -kMaxComputedPixels;
  return static_cast<int>(value);
}

} // namespace

int TruncateToPixels(double value)
{
  return ClampToPixels(value);
}

int RoundToPixels(double value)
{
  return ClampToPixels(value >= 0.0 ? value + 0.5 : value - 0.5);
}

} // namespace Layout
} // namespace Zentu
