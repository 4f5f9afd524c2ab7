/*
 * Sizes and places child cells in a row, a column or a stack. Layout takes two passes: ComputeSize
 * measures the children and derives the group's size from the content or the fixed size, then
 * Arrange, which relies on that size, adjusts relative and flexible children and gives each child
 * its position. Row and column share one code path that works on a main and a cross axis. Each
 * child's options are the group's own copy, and a change to them triggers a relayout. A cursor
 * into the child list marks where the next added cell goes.
 */
#include "Zentu/Layout/GroupLayoutCell.h"

#include <algorithm>

namespace Zentu {
namespace Layout {

namespace {

CLayoutOptions CopyOptions(ILayoutOptions const* options)
{
  CLayoutOptions copy;
  if (options == nullptr)
    return copy;
  copy.SetHAlign(options->GetHAlign());
  copy.SetVAlign(options->GetVAlign());
  // Positions are copied only when set, because a child with a fixed position is placed
  // differently from one that follows the flow.
  bool isSet = false;
  int const x = options->GetHPosition(&isSet);
  if (isSet)
    copy.SetHPosition(x);
  int const y = options->GetVPosition(&isSet);
  if (isSet)
    copy.SetVPosition(y);
  copy.SetRelativeWidth(options->GetRelativeWidth());
  copy.SetRelativeHeight(options->GetRelativeHeight());
  copy.SetFlex(options->GetFlex());
  return copy;
}

// Position of a child of extent size along one axis of a group of extent whole, by alignment.
int AlignChild(int align, int whole, int size, int margin, int origin)
{
  // Centring ignores the margin. With whole 100, size 30, margin 5 and origin 10, start gives 15,
  // centre 45 and end 75.
  switch (align)
  {
  case kAlignCenter:
    return (whole - size) / 2 + origin;
  case kAlignEnd:
    return whole + origin - margin - size;
  default:
    return margin + origin;
  }
}

Core::C2DPoint Axes(bool horizontal, int main, int cross)
{
  // Turns a main/cross pair back into x/y, the inverse of Main and Cross: main 5 and cross 7 give
  // (5, 7) in a row and (7, 5) in a column.
  return horizontal ? Core::C2DPoint(main, cross) : Core::C2DPoint(cross, main);
}

int Main(bool horizontal, Core::C2DPoint const& point)
{
  return horizontal ? point.x : point.y;
}

int Cross(bool horizontal, Core::C2DPoint const& point)
{
  return horizontal ? point.y : point.x;
}

} // namespace

CLayoutChildEntry::CLayoutChildEntry(ILayoutCell* child, ILayoutOptions const* childOptions, bool owned)
  : cell(child, owned), options(CopyOptions(childOptions))
{
}

Core::C2DPoint MeasureChild(CLayoutChildEntry const& entry, bool measure)
{
  if (!measure)
    return entry.cell->GetSize();
  entry.cell->ComputeSize();
  Core::C2DPoint size = entry.cell->GetSize();
  // A relative dimension derives from the group's size, so counting it here would make the group's
  // size depend on itself.
  if (entry.options.HasRelativeWidth())
    size.x = 0;
  if (entry.options.HasRelativeHeight())
    size.y = 0;
  return size;
}

// CBaseGroupLayoutCell

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int hMargin, int vMargin)
  : m_relayoutCommand(this, &CBaseGroupLayoutCell::Relayout), m_hMargin(hMargin), m_vMargin(vMargin)
{
}

void CBaseGroupLayoutCell::SetAutoSize(bool autoSize)
{
  if (m_autoWidth == autoSize && m_autoHeight == autoSize)
    return;
  m_autoWidth = autoSize;
  m_autoHeight = autoSize;
  Relayout();
}

void CBaseGroupLayoutCell::ComputeSize()
{
  // A clean cell keeps its size, so whatever affects the measurement must mark the cell dirty to
  // have any effect here.
  if (!IsDirty())
    return;
  // The content size is computed even when both dimensions are fixed, since Arrange needs it for
  // free space and alignment.
  ComputeContentSize(true);
  SetSize(
      Core::C2DPoint(m_autoWidth ? m_contentSize.x : m_fixedSize.x, m_autoHeight ? m_contentSize.y : m_fixedSize.y));
  Dirty().ClearDirty();
}

void CBaseGroupLayoutCell::SetAutoWidth(bool autoWidth)
{
  ChangeAndRelayout(m_autoWidth, autoWidth);
}
void CBaseGroupLayoutCell::SetAutoHeight(bool autoHeight)
{
  ChangeAndRelayout(m_autoHeight, autoHeight);
}
void CBaseGroupLayoutCell::SetFixedSize(Core::C2DPoint const& size)
{
  ChangeAndRelayout(m_fixedSize, size);
}
void CBaseGroupLayoutCell::SetInternalHAlign(int align)
{
  ChangeAndRelayout(m_internalHAlign, align);
}
void CBaseGroupLayoutCell::SetInternalVAlign(int align)
{
  ChangeAndRelayout(m_internalVAlign, align);
}
void CBaseGroupLayoutCell::SetHMargin(int margin)
{
  ChangeAndRelayout(m_hMargin, margin);
}
void CBaseGroupLayoutCell::SetVMargin(int margin)
{
  ChangeAndRelayout(m_vMargin, margin);
}

void CBaseGroupLayoutCell::SetInternalAlignment(int hAlign, int vAlign)
{
  // Both values are stored before a single relayout; going through the two separate setters could
  // cause two.
  if (m_internalHAlign == hAlign && m_internalVAlign == vAlign)
    return;
  m_internalHAlign = hAlign;
  m_internalVAlign = vAlign;
  Relayout();
}

int CBaseGroupLayoutCell::AlignBlock(int align, int whole, int content)
{
  if (whole == content)
    return 0;
  switch (align)
  {
  case kAlignCenter:
    // Content larger than the group gives a negative offset: whole 80 and content 100 start the
    // block at -10, so it overflows equally on both sides.
    return (whole - content) / 2;
  case kAlignEnd:
    return whole - content;
  default:
    return 0;
  }
}

// CGroupLayoutCell

CGroupLayoutCell::CGroupLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
  : CBaseGroupLayoutCell(hMargin, vMargin), m_cursor(m_children.end()), m_spacing(spacing), m_type(type)
{
  CBaseGroupLayoutCell::SetFixedSize(Core::C2DPoint(fixedWidth, fixedHeight));
}

CGroupLayoutCell::CGroupLayoutCell(Core::C2DPoint const& fixedSize)
  : CGroupLayoutCell(fixedSize.x, fixedSize.y, 0, 0, 10, kHorizontal)
{
}

CGroupLayoutCell::~CGroupLayoutCell()
{
  // The entries' options hold a reference to this group's command, so it is unregistered before
  // the entries are destroyed.
  for (CLayoutChildEntry& entry : m_children)
    entry.options.GetChangeEvent().RemoveListener(&RelayoutCommand());
  m_children.clear();
}

CLayoutChildList::iterator CGroupLayoutCell::FindEntry(ILayoutCell const* cell)
{
  // Matches by address and returns end() for an unknown cell, so callers must check before
  // dereferencing.
  return std::find_if(m_children.begin(), m_children.end(),
                      [cell](CLayoutChildEntry const& entry) { return entry.cell.Get() == cell; });
}

ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, ILayoutOptions const* options, bool owned)
{
  if (cell == nullptr)
    return nullptr;
  // Inserts before the cursor, which keeps pointing at the same element, so successive adds stay
  // in call order; with the cursor at end() they append.
  auto entry = m_children.emplace(m_cursor, cell, options, owned);
  cell->SetParent(this);
  Relayout();
  entry->options.GetChangeEvent().AddListener(RelayoutCommand());
  // Points into a list node, so it stays valid while other cells are added or removed, but not
  // after this cell is removed or the group is cleared.
  return &entry->options;
}

bool CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
  auto const entry = FindEntry(cell);
  bool const found = entry != m_children.end();
  if (found)
  {
    entry->options.GetChangeEvent().RemoveListener(&RelayoutCommand());
    // The entry has to let go of the cell before the erase, so that a caller who passes destroy as
    // false keeps it alive.
    if (!destroy)
      entry->cell.Release();
    m_children.erase(entry);
  }
  // The cursor may have pointed at the erased entry. It is reset even when the cell was not found,
  // so the next AddCell appends.
  m_cursor = m_children.end();
  if (found)
    Relayout();
  return found;
}

ILayoutCell* CGroupLayoutCell::FindNextCell(ILayoutCell* cell)
{
  if (cell == nullptr)
    m_cursor = m_children.begin();
  else if (m_cursor == m_children.end() || m_cursor->cell.Get() != cell)
  {
    auto const entry = FindEntry(cell);
    // An unknown cell leaves the cursor at end(), which must not be advanced.
    m_cursor = entry == m_children.end() ? entry : std::next(entry);
  }
  return GetCurrentCell();
}

ILayoutCell* CGroupLayoutCell::GetCurrentCell() const
{
  return m_cursor == m_children.end() ? nullptr : m_cursor->cell.Get();
}

void CGroupLayoutCell::Clear()
{
  for (CLayoutChildEntry& entry : m_children)
  {
    entry.options.GetChangeEvent().RemoveListener(&RelayoutCommand());
    entry.cell->Clear();
    entry.cell.Reset();
  }
  m_children.clear();
  // The cursor may still refer to an erased node, so it is reset before anything can use it.
  m_cursor = m_children.end();
  Relayout();
}

void CGroupLayoutCell::SetLayoutEnabled(bool enabled)
{
  for (CLayoutChildEntry& entry : m_children)
    entry.cell->SetLayoutEnabled(enabled);
  CBaseGroupLayoutCell::SetLayoutEnabled(enabled);
}

void CGroupLayoutCell::ComputeContentSize(bool measure)
{
  // Each type other than kStack is laid out linearly, and of those only kHorizontal runs along x.
  if (m_type == kStack)
    ComputeStackContentSize(measure);
  else
    ComputeLinearContentSize(measure, m_type == kHorizontal);
}

void CGroupLayoutCell::ComputeLinearContentSize(bool measure, bool horizontal)
{
  int const mainMargin = horizontal ? GetHMargin() : GetVMargin();
  int const crossMargin = horizontal ? GetVMargin() : GetHMargin();
  // Example for a row with margin 5, spacing 10 and widths 30 and 40: run goes 5, 45, 95, loses
  // the trailing spacing to become 85 and ends at 90 with the closing margin. Without visible
  // children it is just the two margins, and cross stays 0.
  int run = mainMargin;
  int cross = 0;
  bool any = false;
  for (CLayoutChildEntry const& entry : m_children)
  {
    if (!entry.cell->IsVisible())
      continue;
    Core::C2DPoint const size = MeasureChild(entry, measure);
    bool hasMainFixed = false;
    bool hasCrossFixed = false;
    // The flags swap roles with the direction: x is the main position in a row but the cross
    // position in a column.
    int const x = entry.options.GetHPosition(horizontal ? &hasMainFixed : &hasCrossFixed);
    int const y = entry.options.GetVPosition(horizontal ? &hasCrossFixed : &hasMainFixed);
    Core::C2DPoint const fixed(x, y);
    // A fixed main position replaces the running one, so later children continue after it:
    // position 100 and size 40 with spacing 10 move run to 150.
    run = (hasMainFixed ? Main(horizontal, fixed) : run) + Main(horizontal, size) + m_spacing;
    // A fixed cross position takes the place of the leading margin, leaving only the trailing one:
    // with margin 5, size 30 at position 20 needs 55, while an unpositioned child needs 40.
    int const extent = hasCrossFixed ? Cross(horizontal, fixed) + Cross(horizontal, size) + crossMargin
                                     : Cross(horizontal, size) + 2 * crossMargin;
    cross = std::max(cross, extent);
    any = true;
  }
  if (any)
    run -= m_spacing;
  run += mainMargin;
  SetContentSize(Axes(horizontal, run, cross));
}

void CGroupLayoutCell::ComputeStackContentSize(bool measure)
{
  int const mh = GetHMargin();
  int const mv = GetVMargin();
  Core::C2DPoint content;
  for (CLayoutChildEntry const& entry : m_children)
  {
    if (!entry.cell->IsVisible())
      continue;
    Core::C2DPoint const size = MeasureChild(entry, measure);
    bool hasX = false;
    bool hasY = false;
    int const x = entry.options.GetHPosition(&hasX);
    int const y = entry.options.GetVPosition(&hasY);
    // The children overlap, so the largest need wins rather than the sum. With margin 5, a child
    // of width 40 needs 50, or 65 when fixed at x 20.
    content.x = std::max(content.x, hasX ? x + mh + size.x : size.x + 2 * mh);
    content.y = std::max(content.y, hasY ? y + size.y + mv : size.y + 2 * mv);
  }
  SetContentSize(content);
}

void CGroupLayoutCell::Arrange(Core::C2DPoint const& origin)
{
  SetOrigin(origin);
  // Relative sizes come before flex because they use up free space. The content is recomputed with
  // measure false, since measuring again would count relative dimensions as 0 and could undo the
  // sizes just set.
  if (ApplyRelativeSizes())
    ComputeContentSize(false);
  if (ApplyFlex())
    ComputeContentSize(false);
  if (m_type == kStack)
    PlaceStack(origin);
  else
    PlaceLinear(origin, m_type == kHorizontal);
}

bool CGroupLayoutCell::ApplyRelativeSizes()
{
  Core::C2DPoint const size = GetSize();
  // Shares refer to the whole inner area, without deducting spacing or siblings: in a group 210
  // wide with margin 5, a relative width of 0.5 gives 100.
  float const innerWidth = static_cast<float>(size.x - 2 * GetHMargin());
  float const innerHeight = static_cast<float>(size.y - 2 * GetVMargin());
  bool changed = false;
  for (CLayoutChildEntry& entry : m_children)
  {
    if (!entry.cell->IsVisible())
      continue;
    Core::C2DPoint const current = entry.cell->GetSize();
    Core::C2DPoint wanted = current;
    if (entry.options.HasRelativeWidth())
      wanted.x = TruncateToPixels(innerWidth * entry.options.GetRelativeWidth());
    if (entry.options.HasRelativeHeight())
      wanted.y = TruncateToPixels(innerHeight * entry.options.GetRelativeHeight());
    if (wanted != current)
    {
      entry.cell->SetSize(wanted);
      changed = true;
    }
  }
  return changed;
}

bool CGroupLayoutCell::ApplyFlex()
{
  if (m_type == kStack)
    return false;
  bool const horizontal = m_type == kHorizontal;
  float total = 0.0f;
  for (CLayoutChildEntry const& entry : m_children)
    if (entry.cell->IsVisible())
      total += entry.options.GetFlex();
  // Free space is negative when the content is larger than the group; flexible children then
  // shrink in proportion to their flex.
  int const free = Main(horizontal, GetSize()) - Main(horizontal, GetContentSize());
  // Also guards the division by total below.
  if (total == 0.0f || free == 0)
    return false;
  float const unit = static_cast<float>(free) / total;
  float carry = 0.0f;
  bool changed = false;
  for (CLayoutChildEntry& entry : m_children)
  {
    float const flex = entry.options.GetFlex();
    if (!entry.cell->IsVisible() || flex == 0.0f)
      continue;
    // The rounding remainder passes to the next child so that the pixels add up. With 10 free,
    // three children of flex 1 and rounding to nearest, the shares 3.33, 3.67 and 3.0 become 3, 4
    // and 3.
    float const share = flex * unit + carry;
    int const pixels = RoundToPixels(share);
    carry = share - static_cast<float>(pixels);
    // Carry is already updated here, so a share too small for a pixel still counts towards the
    // next child.
    if (pixels == 0)
      continue;
    Core::C2DPoint size = entry.cell->GetSize();
    (horizontal ? size.x : size.y) += pixels;
    entry.cell->SetSize(size);
    changed = true;
  }
  return changed;
}

void CGroupLayoutCell::PlaceLinear(Core::C2DPoint const& origin, bool horizontal)
{
  Core::C2DPoint const size = GetSize();
  Core::C2DPoint const content = GetContentSize();
  int const mainMargin = horizontal ? GetHMargin() : GetVMargin();
  int const crossMargin = horizontal ? GetVMargin() : GetHMargin();
  int const blockAlign = horizontal ? GetInternalHAlign() : GetInternalVAlign();
  // With origin 100, margin 5, width 200 and content 90, centring adds 55 and the first child
  // starts at 160.
  int run =
      mainMargin + Main(horizontal, origin) + AlignBlock(blockAlign, Main(horizontal, size), Main(horizontal, content));
  for (CLayoutChildEntry& entry : m_children)
  {
    if (!entry.cell->IsVisible())
    {
      // Hidden children are still arranged, but take no space and leave run untouched.
      entry.cell->Arrange(Core::C2DPoint());
      continue;
    }
    Core::C2DPoint const childSize = entry.cell->GetSize();
    bool hasMainFixed = false;
    bool hasCrossFixed = false;
    int const x = entry.options.GetHPosition(horizontal ? &hasMainFixed : &hasCrossFixed);
    int const y = entry.options.GetVPosition(horizontal ? &hasCrossFixed : &hasMainFixed);
    Core::C2DPoint const fixed(x, y);
    // Fixed positions count from the group's origin; neither the margin nor the block alignment
    // shifts them.
    int const main = hasMainFixed ? Main(horizontal, fixed) + Main(horizontal, origin) : run;
    int const crossAlign = horizontal ? entry.options.GetVAlign() : entry.options.GetHAlign();
    int const cross = hasCrossFixed ? Cross(horizontal, fixed) + Cross(horizontal, origin)
                                    : AlignChild(crossAlign, Cross(horizontal, size), Cross(horizontal, childSize),
                                                 crossMargin, Cross(horizontal, origin));
    entry.cell->Arrange(Axes(horizontal, main, cross));
    run = main + Main(horizontal, childSize) + m_spacing;
  }
}

void CGroupLayoutCell::PlaceStack(Core::C2DPoint const& origin)
{
  Core::C2DPoint const size = GetSize();
  // Unlike in PlaceLinear, hidden children go through the same placement, which is harmless to the
  // others because no running position is shared.
  for (CLayoutChildEntry& entry : m_children)
  {
    Core::C2DPoint const childSize = entry.cell->GetSize();
    bool hasX = false;
    bool hasY = false;
    int const x = entry.options.GetHPosition(&hasX);
    int const y = entry.options.GetVPosition(&hasY);
    Core::C2DPoint const at(
        hasX ? x + origin.x : AlignChild(entry.options.GetHAlign(), size.x, childSize.x, GetHMargin(), origin.x),
        hasY ? y + origin.y : AlignChild(entry.options.GetVAlign(), size.y, childSize.y, GetVMargin(), origin.y));
    entry.cell->Arrange(at);
  }
}

} // namespace Layout
} // namespace Zentu
