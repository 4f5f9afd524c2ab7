/*
 * Keeps a list of pages beside the native tab control and shows the page whose index the control
 * reports as selected. AddTab, SetCurrentTab and the control's own notifications all end in
 * ShowSelectedPage, which creates a page the first time it is needed. Once the window exists, the
 * control's selection overrides m_selected.
 */
#include "Zentu/GUI/TabWidget.h"

namespace Zentu {
namespace GUI {
namespace Widgets {

CTabWidget::CTabWidget()
{
  m_width = 200;
  m_height = 200;
}

CTabWidget::~CTabWidget()
{
  RemoveAllTabs();
}

// Null for an index out of range, which covers the -1 of no selection.
ICreatableWidget* CTabWidget::PageAt(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_pages.size()))
    return nullptr;
  return m_pages[static_cast<size_t>(index)].page;
}

void CTabWidget::AddTab(char const* title, ICreatableWidget& page)
{
  if (m_handle != nullptr)
  {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>(title != nullptr ? title : "");
    item.iImage = -1;
    SendMessageA(m_handle, TCM_INSERTITEMA, static_cast<WPARAM>(m_count), reinterpret_cast<LPARAM>(&item));
  }
  m_pages.push_back(CPage{&page, false});
  // m_count is raised below, so here it is still the new page's index.
  if (GetSelectedTab() == m_count)
    ShowSelectedPage();
  else
    page.SetVisible(false);
  ++m_count;
}

void CTabWidget::SetCurrentTab(int index)
{
  m_selected = index;
  if (m_handle != nullptr)
  {
    // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so the old page is hidden here.
    auto const previous = static_cast<int>(SendMessageA(m_handle, TCM_SETCURSEL, static_cast<WPARAM>(index), 0));
    if (previous != -1 && previous != index)
      if (ICreatableWidget* page = PageAt(previous))
        page->SetVisible(false);
  }
  ShowSelectedPage();
}

int CTabWidget::GetSelectedTab()
{
  if (m_handle != nullptr)
    m_selected = static_cast<int>(SendMessageA(m_handle, TCM_GETCURSEL, 0, 0));
  return m_selected;
}

void CTabWidget::ShowSelectedPage()
{
  ICreatableWidget* const page = PageAt(GetSelectedTab());
  if (page == nullptr)
    return;
  // Without a native window there is no parent to create the page in; it is just marked visible.
  if (!page->IsCreated() && m_handle != nullptr)
    page->Create(static_cast<IWidget&>(*this));
  page->SetVisible(true);
}

void CTabWidget::RemoveAllTabs()
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, TCM_DELETEALLITEMS, 0, 0);
  m_count = 0;
  for (CPage const& page : m_pages)
    if (page.owned)
      delete page.page;
  m_pages.clear();
}

bool CTabWidget::CreateNativeWindow(IWidget& parent)
{
  InitCommonControls();
  if (!CreateSystemControl(*this, 0, "SysTabControl32", "", WS_CHILD | WS_TABSTOP, parent))
    return false;
  SetCurrentTab(m_selected);
  return true;
}

void CTabWidget::DispatchNativeEvent(INativeEvent& event)
{
  if (event.GetMessage() == kReflectedMessage + WM_NOTIFY && event.GetLParam() != 0)
  {
    UINT const code = reinterpret_cast<NMHDR const*>(event.GetLParam())->code;
    // The control still reports the old tab at this point, so the page being left is hidden. The
    // result 0 allows the change.
    if (code == TCN_SELCHANGING)
    {
      if (ICreatableWidget* page = PageAt(GetSelectedTab()))
        page->SetVisible(false);
      event.SetResult(0);
      return;
    }
    if (code == TCN_SELCHANGE)
    {
      ShowSelectedPage();
      event.SetResult(0);
      return;
    }
  }
  CWidget::DispatchNativeEvent(event);
}

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
