#pragma once

// What the settings dialog's pages share: a scrolled content (a light widget host whose root
// fills itself with the window colour), labels on that root, native controls and the data
// model objects that bind them (parameter wrappers, links), all built when the page's window is
// created and torn down when it is destroyed, so that a new window rebuilds the page from the
// current settings. Window thread only; the objects a page edits are borrowed and must outlive
// its window.

#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"
#include "Zentu/GUI/Button.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidgetAdapter.h"
#include "Zentu/GUI/ScrollablePane.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/Graphics/Font.h"
#include "Zentu/Layout/GroupLayoutCell.h"

#include <memory>
#include <vector>

namespace Zentu::Audio::Plugin {

class CSettingsPane : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
  // useGlobal (borrowed, may be null): while it is set the page's controls that follow it are
  // disabled.
  explicit CSettingsPane(Core::TIValue<bool>* useGlobal);
  ~CSettingsPane() override;
  CSettingsPane(const CSettingsPane&) = delete;
  CSettingsPane& operator=(const CSettingsPane&) = delete;

  GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
  // Creation builds the page; destruction tears it down.
  bool OnCreate(const GUI::IWindowCreateEvent& event) override;
  void OnDestroy(const GUI::IEvent& event) override;

  // The native controls of the page, in the order it built them (none while it has no window).
  int GetControlCount() const { return static_cast<int>(m_widgets.size()); }
  GUI::CWidget& GetControl(int index) const { return *m_widgets[static_cast<std::size_t>(index)]; }

  // The link that drives the enabled state of the controls that follow the use-global flag.
  DataModel::Objects::CMultipleCaptureParamLink& GetUseGlobalLink() { return *m_useGlobalLink; }

protected:
  virtual bool BuildLayout() = 0;

  // Creates the content in the pane and makes it the scrolled content.
  bool ShowContent();
  GUI::CLightWidgetAdapter& GetContent() { return m_content; }
  // A label on the content's root, owned by the root; font null keeps the default font.
  GUI::LightWidgets::CTextLightWidget& AddLabel(const char* text, const Graphics::IFont* font = nullptr);
  // A native control created as a child of the content at the given size, owned by the page.
  template <class Widget>
  Widget& AddControl(Widget* widget, int width, int height)
  {
    m_widgets.emplace_back(widget);
    widget->SetSize(Core::C2DPoint(width, height));
    widget->Create(static_cast<GUI::IWidget&>(m_content));
    return *widget;
  }
  // A parameter object (or any object the bindings need) owned by the page.
  template <class Param>
  Param& Keep(Param* param)
  {
    m_params.emplace_back(std::shared_ptr<Param>(param));
    return *param;
  }
  // A wrapper over the enabled state of a control or a link of the page: it goes before them.
  DataModel::IParamWrapper& KeepEnable(Core::IEnable& owner);
  DataModel::Objects::CMultipleCaptureParamLink& AddMultiLink();
  // Owns the link given, or a plain one when null.
  DataModel::Objects::CCaptureParamLink& AddLink(DataModel::Objects::CCaptureParamLink* link = nullptr);

  // The use-global link's source, a switch over the flag, and the "Use global setting" row
  // (check box and label) when the flag exists; the link is built in any case. Answers the
  // check box, null without the flag.
  GUI::Widgets::CCheckBoxBase* BuildUseGlobal(Layout::CGroupLayoutCell& root, const char* label);
  bool HasUseGlobal() const { return m_useGlobal != nullptr; }
  // The widget's enabled state follows the use-global flag (disabled while it is set).
  void FollowUseGlobal(Core::IEnable& widget);

  // Cells for the layout; owned by the group they are added to.
  static Layout::CGroupLayoutCell* NewGroup(Layout::ELayoutType type, int hMargin, int vMargin, int spacing);
  static Layout::ILayoutCell* CellOf(GUI::IWidget& widget);
  static Layout::ILayoutCell* CellOf(GUI::ILightWidget& widget);
  static Layout::ILayoutCell* Blank(int width, int height);
  static void Add(Layout::IGroupLayoutCell& group, Layout::ILayoutCell* cell, int hAlign = Layout::kAlignCenter);
  // Lays root out at the content's origin and gives the content root's size.
  void Place(Layout::ILayoutCell& root, bool scrollBars);

  // Normal and bold fonts of size 14 from the default font; "All Parameters " is bold italic.
  const Graphics::IFont& NormalFont();
  const Graphics::IFont& BoldFont();
  const Graphics::IFont& BoldItalicFont();

  void TearDown();

private:
  Core::TIValue<bool>* m_useGlobal;
  GUI::CLightWidgetAdapter m_content;
  std::vector<std::unique_ptr<GUI::CWidget>> m_widgets;
  // Deleted in reverse order of creation, each as its own type.
  std::vector<std::shared_ptr<void>> m_params;
  std::vector<std::unique_ptr<DataModel::IParamWrapper>> m_enableParams;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamLink>> m_links;
  std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> m_multiLinks;
  DataModel::Objects::CMultipleCaptureParamLink* m_useGlobalLink = nullptr;
  std::unique_ptr<Graphics::IFont> m_normalFont;
  std::unique_ptr<Graphics::IFont> m_boldFont;
  std::unique_ptr<Graphics::IFont> m_boldItalicFont;
};

} // namespace Zentu::Audio::Plugin
