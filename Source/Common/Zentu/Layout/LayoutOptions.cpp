/*
 * Stores one child's placement options and tells listeners when a value changes. Most setters go
 * through Change; the fixed positions make the same test with a flag added. The new value is
 * stored before the event fires, so a listener that lays out again already reads it.
 */
#include "Zentu/Layout/LayoutOptions.h"

namespace Zentu {
namespace Layout {

CLayoutOptions::CLayoutOptions(CLayoutOptions const& other)
  : ILayoutOptions(),
    m_hAlign(other.m_hAlign),
    m_vAlign(other.m_vAlign),
    m_x(other.m_x),
    m_y(other.m_y),
    m_hasX(other.m_hasX),
    m_hasY(other.m_hasY),
    m_relativeWidth(other.m_relativeWidth),
    m_relativeHeight(other.m_relativeHeight),
    m_flex(other.m_flex)
{
}

// Overwrites the values without notifying, so listeners of this object hear nothing of an
// assignment.
CLayoutOptions& CLayoutOptions::operator=(CLayoutOptions const& other)
{
  m_hAlign = other.m_hAlign;
  m_vAlign = other.m_vAlign;
  m_x = other.m_x;
  m_y = other.m_y;
  m_hasX = other.m_hasX;
  m_hasY = other.m_hasY;
  m_relativeWidth = other.m_relativeWidth;
  m_relativeHeight = other.m_relativeHeight;
  m_flex = other.m_flex;
  return *this;
}

template <class T>
void CLayoutOptions::Change(T& field, T value)
{
  if (field == value)
    return;
  field = value;
  m_changeEvent.Notify();
}

void CLayoutOptions::SetVAlign(int align)
{
  Change(m_vAlign, align);
}
void CLayoutOptions::SetHAlign(int align)
{
  Change(m_hAlign, align);
}
void CLayoutOptions::SetRelativeWidth(float fraction)
{
  Change(m_relativeWidth, fraction);
}
void CLayoutOptions::SetRelativeHeight(float fraction)
{
  Change(m_relativeHeight, fraction);
}
void CLayoutOptions::SetFlex(float flex)
{
  Change(m_flex, flex);
}

void CLayoutOptions::SetHPosition(int x)
{
  // The default coordinate is 0, so the flag must be tested too: a first call with 0 sets the flag
  // and notifies, while a second one returns here.
  if (m_hasX && m_x == x)
    return;
  m_x = x;
  m_hasX = true;
  m_changeEvent.Notify();
}

void CLayoutOptions::SetVPosition(int y)
{
  if (m_hasY && m_y == y)
    return;
  m_y = y;
  m_hasY = true;
  m_changeEvent.Notify();
}

int CLayoutOptions::GetHPosition(bool* isSet) const
{
  if (isSet != nullptr)
    *isSet = m_hasX;
  return m_x;
}

int CLayoutOptions::GetVPosition(bool* isSet) const
{
  if (isSet != nullptr)
    *isSet = m_hasY;
  return m_y;
}

} // namespace Layout
} // namespace Zentu
