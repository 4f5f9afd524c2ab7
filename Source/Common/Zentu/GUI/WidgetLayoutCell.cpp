/*
 * Ties layout cells to widgets: ComputeSize settles the cell's size, and Arrange then pushes
 * position, size and visibility to the widget. The light cell holds its children's cells itself,
 * while the native one forwards them to m_inner, which lies at the client origin of an outer group
 * as large as the window. A widget shows only while both its requested visibility and its cell's
 * allow it.
 */
#include "Zentu/GUI/WidgetLayoutCell.h"

namespace Zentu {
namespace GUI {

// CLightWidgetLayoutCell

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget& widget, int hMargin, int vMargin, int spacing,
                                               Layout::ELayoutType type)
  : CGroupLayoutCell(widget.GetSize().x, widget.GetSize().y, hMargin, vMargin, spacing, type),
    m_widget(widget),
    m_requestedVisible(widget.IsVisible())
{
  SetAutoSize(false);
}

CLightWidgetLayoutCell::~CLightWidgetLayoutCell()
{
  // Nothing may reach the widget any more: it can be gone before its cell.
  CLayoutCell::SetLayoutEnabled(false);
}

void CLightWidgetLayoutCell::SetFixedSize(Core::C2DPoint const& size)
{
  m_sizeGiven = true;
  CGroupLayoutCell::SetFixedSize(size);
}

void CLightWidgetLayoutCell::SetWidgetVisible(bool visible)
{
  m_requestedVisible = visible;
  m_widget.SetVisible(visible && IsShown());
}

void CLightWidgetLayoutCell::ComputeSize()
{
  if (!m_sizeGiven)
  {
    // Read once: from now on the layout drives the widget's size.
    m_sizeGiven = true;
    // A size given earlier through SetFixedSize has set the flag, so the widget's own size never
    // overrides it.
    StoreFixedSize(m_widget.GetSize());
  }
  CGroupLayoutCell::ComputeSize();
}

void CLightWidgetLayoutCell::Arrange(Core::C2DPoint const& origin)
{
  m_widget.SetVisible(IsShown() && m_requestedVisible);
  m_widget.SetPosition(origin);
  m_widget.SetSize(GetSize());
  // Child light widgets are placed relative to their parent widget.
  CGroupLayoutCell::Arrange(Core::C2DPoint());
  // The group was arranged at (0, 0) for the children's sake, so the cell's real origin is
  // recorded afterwards.
  SetOrigin(origin);
}

// CWidgetLayoutCell

CWidgetLayoutCell::CWidgetLayoutCell(IWidget& widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type)
  : CGroupLayoutCell(widget.GetSize().x, widget.GetSize().y, 0, 0, 0, Layout::kVertical),
    m_widget(widget),
    m_inner(0, 0, hMargin, vMargin, spacing, type),
    m_requestedVisible(widget.IsVisible())
{
  SetAutoSize(false);
  Core::C2DRectangle const client = widget.GetClientArea();
  Layout::CLayoutOptions options;
  options.SetHPosition(client.x);
  options.SetVPosition(client.y);
  // The qualified call is needed: this class's own AddCell forwards to m_inner and would add the
  // inner group to itself. It is passed as not owned because it is a member.
  CGroupLayoutCell::AddCell(&m_inner, &options, false);
}

CWidgetLayoutCell::~CWidgetLayoutCell()
{
  CLayoutCell::SetLayoutEnabled(false);
  // Taken out without being destroyed, as m_inner is a member and goes with this object.
  CGroupLayoutCell::RemoveCell(&m_inner, false);
}

void CWidgetLayoutCell::RemoveChildCell(Layout::ILayoutCell* cell)
{
  m_inner.RemoveCell(cell, true);
}

void CWidgetLayoutCell::SetWidgetVisible(bool visible)
{
  m_requestedVisible = visible;
  m_widget.SetVisible(visible && IsShown());
}

Layout::ILayoutOptions* CWidgetLayoutCell::AddCell(Layout::ILayoutCell* cell, Layout::ILayoutOptions const* options,
                                                   bool owned)
{
  return m_inner.AddCell(cell, options, owned);
}

void CWidgetLayoutCell::SetInternalAlignment(int hAlign, int vAlign)
{
  m_inner.SetInternalAlignment(hAlign, vAlign);
}

void CWidgetLayoutCell::Clear()
{
  m_inner.Clear();
}

void CWidgetLayoutCell::SetFixedSize(Core::C2DPoint const& size)
{
  m_sizeGiven = true;
  CGroupLayoutCell::SetFixedSize(size);
}

void CWidgetLayoutCell::ComputeSize()
{
  if (!IsDirty())
    return;
  if (!m_sizeGiven)
  {
    m_sizeGiven = true;
    StoreFixedSize(m_widget.GetSize());
  }
  CGroupLayoutCell::ComputeSize();
  // The cell plus the window's right and bottom borders, for the axes that follow content.
  Core::C2DRectangle const client = m_widget.GetClientArea();
  Core::C2DPoint const window = m_widget.GetSize();
  Core::C2DPoint const cell = GetSize();
  // The cell already spans the left and top borders, because m_inner starts at the client origin.
  // With a 200 x 150 window and a client area of 184 x 112 at (8, 30), 8 is added on each axis, so
  // a cell of 308 x 238 becomes 316 x 246.
  Core::C2DPoint const candidate(cell.x + window.x - client.x - client.width,
                                 cell.y + window.y - client.y - client.height);
  SetSize(Core::C2DPoint(IsAutoWidth() ? candidate.x : cell.x, IsAutoHeight() ? candidate.y : cell.y));
  Dirty().ClearDirty();
}

void CWidgetLayoutCell::Arrange(Core::C2DPoint const& origin)
{
  m_widget.SetVisible(IsShown() && m_requestedVisible);
  Core::C2DPoint position = origin;
  if (m_widget.GetHandle() != nullptr && m_reference != nullptr)
    position += m_reference->GetPositionInHost();
  // Child windows are placed in their parent's client area, layout positions in its window.
  if (IWidget* parent = m_widget.GetParentWidget())
  {
    // For example, origin (20, 50) in a parent whose client area starts at (8, 30) becomes (12,
    // 20).
    Core::C2DRectangle const parentClient = parent->GetClientArea();
    position.x -= parentClient.x;
    position.y -= parentClient.y;
  }
  m_widget.SetPosition(position);
  m_widget.SetSize(GetSize());
  // Read after the widget has been resized, since the client size follows from the new window
  // size; the children are then laid out in the space they really have.
  m_inner.SetSize(m_widget.GetClientSize());
  CGroupLayoutCell::Arrange(Core::C2DPoint());
  SetOrigin(origin);
}

} // namespace GUI
} // namespace Zentu
