/*
 * Stores the view's rectangle and counts every call, even one that changes nothing.
 */
#include "Platform/RTAS/CustomView.h"

void CCustomView::SetViewRect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right)
{
  m_rect.top = top;
  m_rect.left = left;
  m_rect.bottom = bottom;
  m_rect.right = right;
  ++m_rectChanges;
}
