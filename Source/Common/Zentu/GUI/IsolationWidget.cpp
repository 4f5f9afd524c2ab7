/*
 * Creates the child windows of two widget kinds through one shared call; they differ only in child
 * clipping and in whether double clicks are wanted.
 */
#include "Zentu/GUI/IsolationWidget.h"

namespace Zentu {
namespace GUI {

bool CIsolationWidget::CreateNativeWindow(IWidget& parent)
{
  return CreateInHandle(parent.GetHandle());
}

bool CIsolationWidget::CreateInHandle(HWND parent)
{
  return CreateChildWindow(parent, /*clipChildren*/ false, /*doubleClicks*/ false, 0);
}

bool CCustomWidget::CreateNativeWindow(IWidget& parent)
{
  return CreateChildWindow(parent.GetHandle(), /*clipChildren*/ true, m_doubleClicks, 0);
}

} // namespace GUI
} // namespace Zentu
