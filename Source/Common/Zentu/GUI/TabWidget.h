#pragma once
// A tab control over the system "SysTabControl32" class whose pages are widgets: the selected
// page is created on first show (as a child of the tab widget) and shown, the others hidden.

#include "Zentu/GUI/NativeControl.h"

#include <vector>

namespace Zentu {
namespace GUI {

namespace Widgets {

// GUI thread only. Pages added by AddTab are not owned and must outlive the tab widget's use.
class CTabWidget : public CWidget
{
public:
  CTabWidget();
  ~CTabWidget() override;

  void AddTab(char const* title, ICreatableWidget& page);
  void SetCurrentTab(int index);
  // -1 for none.
  int GetSelectedTab();
  void ShowSelectedPage();
  void RemoveAllTabs();
  int GetTabCount() const { return m_count; }

  bool CreateNativeWindow(IWidget& parent) override;
  void DispatchNativeEvent(INativeEvent& event) override;

private:
  struct CPage
  {
    ICreatableWidget* page;
    bool owned;
  };
  ICreatableWidget* PageAt(int index) const;

  int m_count = 0;
  std::vector<CPage> m_pages;
  int m_selected = -1;
};

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
