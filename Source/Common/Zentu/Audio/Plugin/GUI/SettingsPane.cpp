/*
 * Builds and takes down what settings pages have in common: the scrolled content, labels, native
 * controls, fonts, layout cells and the links that bind them. Creating the window leads to the
 * derived page's BuildLayout, which can draw on the helpers here. The use-global flag feeds a
 * reversed link, and that link switches the controls registered through FollowUseGlobal. TearDown
 * releases bindings and controls in order of dependence, both when the window is destroyed and
 * from the destructor.
 */
#include "Zentu/Audio/Plugin/GUI/SettingsPane.h"

#include "Zentu/Audio/Plugin/SettingsPaneInfos.h"
#include "Zentu/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Zentu/DataModel/SettingValueWrappers.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/Graphics/SimpleGraphics.h"

#include "Platform/Win32/User32.h"

namespace Zentu::Audio::Plugin {
namespace {

constexpr int kFontSize = 14;
constexpr uint32_t kBold = 700;

GUI::ILightWidget* NewRoot()
{
  return new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::CColorDrawer());
}

// A flag of the dialog's caller as a switch parameter: writes store it, reads follow it.
class CFlagParam : public DataModel::Objects::CCaptureParam
{
public:
  // The qualified base call sets the starting value without going through the override, so
  // construction does not write to the flag.
  explicit CFlagParam(Core::TIValue<bool>& flag) : m_flag(flag)
  {
    GetInfo().CopyFrom(SettingsPaneInfos::MakeUseGlobalSwitchInfo());
    CCaptureParam::SetValue(flag.GetValue() ? 1.0f : 0.0f);
  }
  // Any non-zero value counts as on and is kept as exactly 1: writing 0.3 sets the flag to true
  // and the parameter to 1.0.
  void SetValue(float value) override
  {
    m_flag.SetValue(value != 0.0f);
    CCaptureParam::SetValue(value != 0.0f ? 1.0f : 0.0f);
  }

private:
  Core::TIValue<bool>& m_flag;
};

} // namespace

// The scroll pane is the first base, so it already exists when its events target is fetched. The
// qualified call reaches the pane's own target, not the override, which answers this page.
CSettingsPane::CSettingsPane(Core::TIValue<bool>* useGlobal)
  : CWidgetEventsTarget(CScrollablePane::GetWidgetEventsTarget()), m_useGlobal(useGlobal), m_content(NewRoot(), true)
{
}

CSettingsPane::~CSettingsPane()
{
  // m_content is a member and is destroyed before the scroll pane base, so the pane has to let go
  // of it first.
  SetContent(nullptr);
  TearDown();
}

bool CSettingsPane::OnCreate(const GUI::IWindowCreateEvent& event)
{
  // When the base refuses the creation, BuildLayout is not run and no controls are made.
  if (!CWidgetEventsTarget::OnCreate(event))
    return false;
  return BuildLayout();
}

void CSettingsPane::OnDestroy(const GUI::IEvent& event)
{
  TearDown();
  CWidgetEventsTarget::OnDestroy(event);
}

bool CSettingsPane::ShowContent()
{
  auto* root = dynamic_cast<GUI::LightWidgets::CGraphicsLightWidget*>(&m_content.GetRootWidget());
  // The system colour is read on each call, so a rebuilt page picks up the current one.
  if (auto* fill = root != nullptr ? dynamic_cast<Graphics::CColorDrawer*>(root->GetGraphics()) : nullptr)
    fill->SetColor(Graphics::CRGBColor::FromGDIColor(GetSysColor(COLOR_WINDOW)));
  // Content that is already created is reused, not created a second time.
  if (!m_content.IsCreated() && !m_content.Create(static_cast<GUI::IWidget&>(*this)))
    return false;
  SetContent(&m_content);
  return true;
}

GUI::LightWidgets::CTextLightWidget& CSettingsPane::AddLabel(const char* text, const Graphics::IFont* font)
{
  auto* label = new GUI::LightWidgets::CTextLightWidget(true);
  label->GetText().SetValue(text);
  // The font has to be set before the text is measured, or the label would get the size it has in
  // the default font.
  if (font != nullptr)
    label->GetDrawer().SetFont(*font);
  label->SetSize(label->GetDrawer().Measure(0));
  m_content.GetRootWidget().AddChild(label, true);
  return *label;
}

DataModel::IParamWrapper& CSettingsPane::KeepEnable(Core::IEnable& owner)
{
  m_enableParams.emplace_back(DataModel::CreateEnableParamWrapper(owner, SettingsPaneInfos::MakeUseGlobalSwitchInfo()));
  return *m_enableParams.back();
}

DataModel::Objects::CMultipleCaptureParamLink& CSettingsPane::AddMultiLink()
{
  m_multiLinks.push_back(std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>());
  return *m_multiLinks.back();
}

DataModel::Objects::CCaptureParamLink& CSettingsPane::AddLink(DataModel::Objects::CCaptureParamLink* link)
{
  m_links.emplace_back(link != nullptr ? link : new DataModel::Objects::CCaptureParamLink());
  return *m_links.back();
}

GUI::Widgets::CCheckBoxBase* CSettingsPane::BuildUseGlobal(Layout::CGroupLayoutCell& root, const char* label)
{
  m_useGlobalLink = &AddMultiLink();
  m_useGlobalLink->SetEnabled(true);
  // Reversed, so a set flag (1) reaches the targets as 0 and disables them, while a cleared one
  // enables them.
  m_useGlobalLink->SetReversed(true);
  // The link stays in place without a flag, as GetUseGlobalLink dereferences it; only its source,
  // the check box and the row are left out.
  if (m_useGlobal == nullptr)
    return nullptr;
  auto& flag = Keep(new CFlagParam(*m_useGlobal));
  m_useGlobalLink->AddSource(&flag);
  auto& box = AddControl(new DataModel::GUIWidgets::CGUISysParamCheckBox(flag), 13, 13);
  Layout::CGroupLayoutCell* row = NewGroup(Layout::kHorizontal, 0, 0, 5);
  Add(*row, CellOf(box));
  Add(*row, CellOf(AddLabel(label)));
  Add(root, row, Layout::kAlignStart);
  return &box;
}

void CSettingsPane::FollowUseGlobal(Core::IEnable& widget)
{
  // The link is null until BuildUseGlobal has run, so a page must call that first; an earlier call
  // here has no effect.
  if (m_useGlobal == nullptr || m_useGlobalLink == nullptr)
    return;
  m_useGlobalLink->AddTarget(&KeepEnable(widget));
}

Layout::CGroupLayoutCell* CSettingsPane::NewGroup(Layout::ELayoutType type, int hMargin, int vMargin, int spacing)
{
  return new Layout::CGroupLayoutCell(0, 0, hMargin, vMargin, spacing, type);
}

Layout::ILayoutCell* CSettingsPane::CellOf(GUI::IWidget& widget)
{
  return new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::kVertical);
}

Layout::ILayoutCell* CSettingsPane::CellOf(GUI::ILightWidget& widget)
{
  return new GUI::CLightWidgetLayoutCell(widget, 0, 0, 0, Layout::kHorizontal);
}

Layout::ILayoutCell* CSettingsPane::Blank(int width, int height)
{
  auto* cell = new Layout::CGroupLayoutCell(width, height, 0, 0, 0, Layout::kHorizontal);
  // With automatic sizing off, the empty group keeps the width and height it was given.
  cell->SetAutoSize(false);
  return cell;
}

void CSettingsPane::Add(Layout::IGroupLayoutCell& group, Layout::ILayoutCell* cell, int hAlign)
{
  Layout::CLayoutOptions options;
  options.SetHAlign(hAlign);
  group.AddCell(cell, &options, true);
}

void CSettingsPane::Place(Layout::ILayoutCell& root, bool scrollBars)
{
  // ComputeSize comes first, since the content and its root take their size from its result.
  root.ComputeSize();
  root.Update(Core::C2DPoint(0, 0));
  m_content.SetSize(root.GetSize());
  m_content.GetRootWidget().SetSize(root.GetSize());
  if (scrollBars)
  {
    ShowHorizontalScrollBar();
    ShowVerticalScrollBar();
  }
}

const Graphics::IFont& CSettingsPane::NormalFont()
{
  if (m_normalFont == nullptr)
  {
    // A short-lived label supplies the default font, which is cloned because the probe is gone at
    // the end of this block.
    GUI::LightWidgets::CTextLightWidget probe(true);
    m_normalFont.reset(probe.GetDrawer().GetFont().Clone());
    m_normalFont->SetHeight(kFontSize);
  }
  return *m_normalFont;
}

const Graphics::IFont& CSettingsPane::BoldFont()
{
  if (m_boldFont == nullptr)
  {
    // The clone brings the height along, so only the weight changes; BoldItalicFont builds on this
    // one in the same way.
    m_boldFont.reset(NormalFont().Clone());
    m_boldFont->SetWeight(kBold);
  }
  return *m_boldFont;
}

const Graphics::IFont& CSettingsPane::BoldItalicFont()
{
  if (m_boldItalicFont == nullptr)
  {
    m_boldItalicFont.reset(BoldFont().Clone());
    m_boldItalicFont->SetItalic(true);
  }
  return *m_boldItalicFont;
}

// May run twice, from OnDestroy and then from the destructor; the second run finds the lists
// empty.
void CSettingsPane::TearDown()
{
  // No link may outlive what it drives, no enable wrapper the control or link it watches.
  for (auto& link : m_links)
    link->Disconnect();
  for (auto& link : m_multiLinks)
    link->Disconnect();
  // Popped from the back so that the last one made goes first; vector's clear promises no such
  // order.
  while (!m_enableParams.empty())
    m_enableParams.pop_back();
  m_links.clear();
  m_multiLinks.clear();
  m_useGlobalLink = nullptr;
  while (!m_widgets.empty())
    m_widgets.pop_back();
  m_content.GetRootWidget().RemoveAllChildren();
  // Parameters go last, because controls were built on them, such as the check box over its
  // CFlagParam.
  while (!m_params.empty())
    m_params.pop_back();
}

} // namespace Zentu::Audio::Plugin
