/*
 * Walks a widget's child windows by asking Windows for the neighbour of the current one, so it
 * follows the z-order as it is at each step.
 */
#include "Zentu/GUI/WidgetIterator.h"

#include "Zentu/GUI/WidgetAdapter.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

void CWidgetIterator::MoveTo(HWND window)
{
  m_current = window != nullptr ? WidgetFromHandle(window) : nullptr;
}

void CWidgetIterator::First()
{
  MoveTo(m_parent.GetHandle() != nullptr ? GetWindow(m_parent.GetHandle(), GW_CHILD) : nullptr);
}

void CWidgetIterator::Next()
{
  if (m_current != nullptr)
    MoveTo(GetWindow(m_current->GetHandle(), GW_HWNDNEXT));
}

void CWidgetIterator::Last()
{
  First();
  // GW_HWNDLAST is asked of a sibling, hence the start at the first child.
  if (m_current != nullptr)
    MoveTo(GetWindow(m_current->GetHandle(), GW_HWNDLAST));
}

void CWidgetIterator::Previous()
{
  if (m_current != nullptr)
    MoveTo(GetWindow(m_current->GetHandle(), GW_HWNDPREV));
}

} // namespace GUI
} // namespace Zentu
